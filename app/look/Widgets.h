#pragma once

#include <QLabel>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

namespace Plenwick {

// Text from data, safe in rich-text places: a tooltip that shows the text literally (on one line
// up to about 360 px, wrapped past that), and a button or menu text whose "&" is not a mnemonic.
QString plainTip(const QString &text);
QString menuText(const QString &text);
// A label that shows its text as it stands (never as rich text).
QLabel *plainLabel(const QString &text, QWidget *parent = nullptr);
// Keeps a decoration out of the accessibility tree (shown to assistive tools as invisible).
// Call it before the widget is first shown.
void hideFromAccessibility(QWidget *widget);

// A plain-text label that shows at most `lines` lines and ends in an ellipsis when cut.
class CappedLabel : public QWidget {
    Q_OBJECT
public:
    explicit CappedLabel(int lines, QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }
    void setMaximumLines(int lines);
    void setColor(const QColor &color); // invalid: the palette's text colour
    // A colour asked for at each paint, so it follows the look (e.g. &Palette::secondary).
    void setColor(std::function<QColor()> color);
    void setAlignment(Qt::Alignment alignment);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The lines at a width, kept for the last few widths asked: layouts ask for the height of
    // every row of a list again, at a few widths, whenever any label in the page changes.
    const QStringList &linesAt(int width) const;
    void forgetLines() const;

    QString m_text;
    int m_lines;
    struct LinesAt {
        int width = -1;
        QStringList lines;
    };
    mutable std::array<LinesAt, 4> m_linesAt;
    mutable int m_nextLines = 0;
    mutable QFont m_linesFont; // what m_linesAt were laid out in
    QColor m_color;
    std::function<QColor()> m_colorOf;
    Qt::Alignment m_alignment = Qt::AlignLeading | Qt::AlignVCenter;
};

// The lines `text` takes at `width` in `font`, at most maxLines of them (no cap below 1), the
// last ending in an ellipsis when text was cut.
QStringList cappedLines(const QString &text, const QFont &font, qreal width, int maxLines);

// A small window that points at its anchor with an arrow: closed by Esc or a click outside, and
// reporting its closing once (closed()) each time it was popped up. It adds no padding around
// its content, and stays until its anchor goes (connect closed() to deleteLater to drop it).
class Popover : public QWidget {
    Q_OBJECT
public:
    enum class Edge { bottom, top, trailing, leading }; // where the popover stands next to its anchor
    explicit Popover(QWidget *anchor, Edge edge = Edge::bottom);
    // The content; the popover takes ownership.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    void popup();

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void finish();
    void place();
    QPainterPath bubble() const;
    QPointer<QWidget> m_anchor;
    Edge m_edge;
    Edge m_side = Edge::bottom; // where it stands now, after flipping to fit the screen
    double m_arrowAt = 0;       // the arrow's tip along the popover's edge that faces the anchor
    QWidget *m_content = nullptr;
    bool m_finished = true;
};

} // namespace Plenwick
