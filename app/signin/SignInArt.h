#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

namespace Plenwick {

// The decorative left panel of the sign-in sheet: a violet-to-blue gradient, a warm ring cut off
// by the panel's right edge, the tagline at the top and the product name at the bottom. Its
// colours follow the look; it is read out as one element.
class SignInArt : public QWidget {
    Q_OBJECT
public:
    explicit SignInArt(QWidget *parent = nullptr);

    static inline const QString tagline = QStringLiteral("Plan your day.\nSee where it went.");
    static inline const QString product = QStringLiteral("Plenwick");
    // Gold, orange and pink: the ring's arc, and the sheet's primary buttons.
    static const QList<QColor> &warmColors();

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace Plenwick
