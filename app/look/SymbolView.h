#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace Plenwick {

// One symbol drawn at a size in a colour that is resolved each time it paints, so it follows a
// change of look. Hidden from accessibility and transparent for the mouse: it is a picture inside
// a control that speaks for it.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(const QString &symbol, int px, std::function<QColor()> color, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    void setColor(std::function<QColor()> color);
    // A short grow-and-settle of the symbol, to mark a change; nothing with motion off.
    void bounce();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    int m_px;
    std::function<QColor()> m_color;
    double m_scale = 1;
    QPointer<QVariantAnimation> m_bounce;
};

} // namespace Plenwick
