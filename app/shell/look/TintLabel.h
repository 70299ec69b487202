#pragma once

#include <QColor>
#include <QLabel>

#include <functional>

namespace Plenwick {

// A plain-text label drawn in a palette colour that is resolved each time it paints, so it follows
// a change of look (Palette::danger(), Palette::accent(), ...).
class TintLabel : public QLabel {
    Q_OBJECT
public:
    explicit TintLabel(std::function<QColor()> color, QWidget *parent = nullptr);
    TintLabel(const QString &text, std::function<QColor()> color, QWidget *parent = nullptr);
    void setColor(std::function<QColor()> color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<QColor()> m_color;
};

} // namespace Plenwick
