#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace Plenwick {

// A filled, rounded button for the one action a screen invites: white text on a palette colour
// that is resolved each time it paints.
class ProminentButton : public QAbstractButton {
    Q_OBJECT
public:
    ProminentButton(const QString &text, std::function<QColor()> fill, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<QColor()> m_fill;
};

// What a screen shows when it has nothing to show: a large symbol, a title, a description and
// at most one prominent button, centred in whatever space it is given. Texts are plain.
class ContentUnavailable : public QWidget {
    Q_OBJECT
public:
    ContentUnavailable(const QString &symbol, const QString &title, const QString &description,
                       QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    QString title() const;
    QString description() const;
    // The button below the description, made on first call; later calls only change its text.
    ProminentButton *setButton(const QString &text, std::function<QColor()> fill);
    ProminentButton *button() const { return m_button; }

private:
    QString m_symbol;
    QLabel *m_title;
    QLabel *m_description;
    ProminentButton *m_button = nullptr;
};

} // namespace Plenwick
