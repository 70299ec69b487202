#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class QLayout;

namespace Plenwick {

// Empties a layout that is being refilled: its widgets are hidden at once and deleted later (a
// refill may start inside one of their own handlers), nested layouts and spacers go.
void clearLayout(QLayout *layout);

// A flat button drawn as one symbol at `px` in a colour resolved at each paint; the whole
// rectangle takes the click.
class SymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    SymbolButton(const QString &symbol, int px, std::function<QColor()> color, QWidget *parent = nullptr);
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol, std::function<QColor()> color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    int m_px;
    std::function<QColor()> m_color;
};

// A plain text button with a leading symbol, in the look's secondary colour (primary while the
// pointer is over it).
class PlainSymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    PlainSymbolButton(const QString &symbol, const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_symbol;
    bool m_hover = false;
};

// A one-pixel line in the look's hairline colour, across or down its parent's layout.
class Hairline : public QWidget {
    Q_OBJECT
public:
    Hairline(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A capsule of `height` filled with the hairline colour, with the accent over its leading part:
// done × width ÷ max(total, 1).
class ProgressCapsule : public QWidget {
    Q_OBJECT
public:
    ProgressCapsule(int height, qint64 done, qint64 total, QWidget *parent = nullptr);
    double fraction() const;
    QSize sizeHint() const override { return {120, m_height}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_height;
    qint64 m_done;
    qint64 m_total;
};

} // namespace Plenwick
