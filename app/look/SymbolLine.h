#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

namespace Plenwick {

class SymbolView;
class TintLabel;

// A symbol followed by a plain text, both in one palette colour resolved each time they paint
// (a status line such as "15:30 to 16:00 is free" with its tick). The text wraps.
class SymbolLine : public QWidget {
    Q_OBJECT
public:
    explicit SymbolLine(QWidget *parent = nullptr);

    void set(const QString &symbol, const QString &text, std::function<QColor()> color);
    QString symbol() const;
    QString text() const;

private:
    SymbolView *m_symbol = nullptr;
    TintLabel *m_label = nullptr;
};

} // namespace Plenwick
