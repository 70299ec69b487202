#pragma once

#include <QColor>
#include <QLabel>
#include <QMargins>

#include <array>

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
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<QColor()> m_color;
    // The last heights asked for, with what they were measured with.
    struct Measured {
        int width = -1;
        QString text;
        QFont font;
        QMargins margins;
        int indent = 0;
        int margin = 0;
        Qt::Alignment alignment;
        bool wrap = false;
        Qt::TextFormat format = Qt::PlainText;
        int height = 0;
        bool operator==(const Measured &o) const
        {
            return width == o.width && text == o.text && font == o.font && margins == o.margins && indent == o.indent
                && margin == o.margin && alignment == o.alignment && wrap == o.wrap && format == o.format;
        }
    };
    mutable std::array<Measured, 2> m_measured;
    mutable std::size_t m_nextMeasured = 0;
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
