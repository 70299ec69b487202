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

// A title meant for one line: at its font's size where the width allows, smaller (down to minPx)
// where it does not, and wrapped only below that.
class FitLabel : public TintLabel {
    Q_OBJECT
public:
    FitLabel(const QString &text, const QFont &font, int minPx, std::function<QColor()> color, QWidget *parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QFont fitted(int width) const;
    QFont m_font;
    int m_minPx;
};

} // namespace Plenwick
