#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

namespace Plenwick {

class TintLabel;

// A symbol followed by a plain text, both in one palette colour resolved each time they paint
// (a status line such as "15:30 to 16:00 is free" with its tick). The text wraps.
class SymbolLine : public QWidget {
    Q_OBJECT
public:
    explicit SymbolLine(std::function<QColor()> color, QWidget *parent = nullptr);

    void set(const QString &symbol, const QString &text, std::function<QColor()> color);
    QString symbol() const { return m_symbol; }
    QString text() const;
    QColor color() const { return m_color ? m_color() : QColor(); }

protected:
    void changeEvent(QEvent *event) override;

private:
    void fitIcon();
    friend class SymbolLineIcon;
    QString m_symbol;
    std::function<QColor()> m_color;
    QWidget *m_icon = nullptr;
    TintLabel *m_label = nullptr;
};

} // namespace Plenwick
