// The rings card, the comparison tiles and the highlights.
#include "app/reports/ReportCards.h"

#include "app/look/Fonts.h"
#include "app/look/Palette.h"

#include <QPainter>

namespace Plenwick {

RingsView::RingsView(ReportPage &page, QWidget *parent) : QWidget(parent), m_page(page)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The 170 px ring stack with 8 px above and below it.
    setFixedHeight(186);
}

void RingsView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto rings = m_page.rings();
    const double reveal = m_page.state().reveal();
    const QColor accent = Palette::accent();
    // Three concentric rings, 15 px wide, the first outermost, each starting at the top.
    const QRectF stack(8, 8, 170, 170);
    for (int i = 0; i < rings.size(); ++i) {
        // The pen is centred on its path, so half its width, 7.5, keeps the outer ring inside the
        // stack. A step of 19 leaves 4 px between rings: the first three circles are 155, 117 and
        // 79 across.
        const double inset = i * 19 + 7.5;
        const QRectF circle = stack.adjusted(inset, inset, -inset, -inset);
        p.setPen(QPen(withOpacity(accent, 0.14), 15));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle);
        // A missing fraction counts as 0 and one above 1 stops at a full turn, before the reveal
        // scales it. At 0 only the pale track shows.
        const double end = std::clamp(rings[i].fraction.value_or(0), 0.0, 1.0) * reveal;
        if (end > 0) {
            p.setPen(QPen(withOpacity(accent, rings[i].shade), 15, Qt::SolidLine, Qt::RoundCap));
            // Angles are in sixteenths of a degree from three o'clock, so 90 * 16 is the top and a
            // negative span runs clockwise. A fraction of 0.25, fully revealed, spans -1440, a
            // quarter turn.
            p.drawArc(circle, 90 * 16, -int(std::round(end * 360 * 16)));
        }
    }
    p.setPen(Palette::primary());
    p.setFont(Fonts::equalDigits(Fonts::sized(17, QFont::Bold)));
    // value(0) gives a default Ring when the list is empty, which has no fraction and so shows the
    // dash.
    const auto &first = rings.value(0).fraction;
    p.drawText(stack, Qt::AlignCenter, first ? ReportPage::percentText(*first) : QStringLiteral("–"));

    // The legend.
    const double x = stack.right() + 8 + 22;
    const QFont title = Fonts::sized(13, QFont::DemiBold);
    const QFont line = Fonts::equalDigits(Fonts::callout());
    // The 17 makes room for the dot and its gap. At least 1 keeps the wrapping rectangle from
    // having no width in a very narrow card.
    const double textWidth = std::max(1.0, width() - x - 17);
    // A legend line that does not fit wraps onto a second line rather than being cut.
    QList<QString> texts;
    QList<double> heights;
    double total = 0;
    for (const auto &ring : rings) {
        const QString text = (ring.fraction ? ReportPage::percentText(*ring.fraction) : QStringLiteral("–"))
                             + QStringLiteral(" \u00B7 ") + ring.caption;
        // Measured with the same font, width and wrap flag as the drawing below; if they differed,
        // entries could overlap or be cut.
        const double h = QFontMetricsF(title).height()
                         + QFontMetricsF(line).boundingRect(QRectF(0, 0, textWidth, 200), Qt::TextWordWrap, text).height();
        texts << text;
        heights << h;
        total += h;
    }
    // Centres the whole legend in height, with 14 px between entries, so three entries have two
    // gaps.
    double y = (height() - total - (rings.size() - 1) * 14) / 2;
    for (int i = 0; i < rings.size(); ++i) {
        const auto &ring = rings[i];
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(accent, ring.shade));
        // Placed from the title's baseline: the 9 px dot reaches 8 above it and 1 below.
        p.drawEllipse(QRectF(x, y + QFontMetricsF(title).ascent() - 8, 9, 9));
        p.setPen(Palette::primary());
        p.setFont(title);
        p.drawText(QRectF(x + 17, y, width() - x - 17, QFontMetricsF(title).height()), Qt::AlignLeft | Qt::AlignVCenter, ring.title);
        p.setPen(Palette::secondary());
        p.setFont(line);
        p.drawText(QRectF(x + 17, y + QFontMetricsF(title).height(), textWidth, heights[i]),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, texts[i]);
        y += heights[i] + 14;
    }
}

TileView::TileView(QWidget *parent) : QWidget(parent) {}

void TileView::setTile(const ReportPage::Tile &tile)
{
    m_tile = tile;
    setAccessibleName(tile.title + QStringLiteral(", ") + tile.value);
    setAccessibleDescription(tile.note);
    // A new note may wrap to another number of lines, so the layout has to ask for the height
    // again.
    updateGeometry();
    update();
}

// Adds up the title, the value at its full size and the wrapped note. Of the 4 extra pixels,
// paintEvent() puts 2 between value and note and leaves the rest as slack for rounding down.
int TileView::heightForWidth(int width) const
{
    const QFontMetricsF note(Fonts::callout());
    const QRectF n = note.boundingRect(QRectF(0, 0, width, 1000), Qt::TextWordWrap, m_tile.note);
    return int(QFontMetricsF(Fonts::body()).height() + QFontMetricsF(Fonts::sized(28, QFont::Bold)).height() + n.height() + 4);
}

QSize TileView::sizeHint() const { return QSize(180, heightForWidth(180)); }

void TileView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont titleFont = Fonts::body();
    const double th = QFontMetricsF(titleFont).height();
    p.setFont(titleFont);
    p.setPen(Palette::secondary());
    p.drawText(QRectF(0, 0, width(), th), Qt::AlignLeft | Qt::AlignVCenter, m_tile.title);
    // The value keeps to one line, shrinking to 60 % before it is cut.
    QFont value = Fonts::equalDigits(Fonts::sized(28, QFont::Bold));
    const double full = value.pixelSize();
    // One pixel at a time while the text is too wide. From 28 the limit is 16.8, so 17 still
    // shrinks and 16 is the smallest size; text too wide even then is elided below.
    while (QFontMetricsF(value).horizontalAdvance(m_tile.value) > width() && value.pixelSize() > full * 0.6)
        value.setPixelSize(value.pixelSize() - 1);
    // Taken from the full-size font, not the shrunk one, so the note starts at the same height
    // whatever the value's length, as heightForWidth() assumes.
    const double vh = QFontMetricsF(Fonts::sized(28, QFont::Bold)).height();
    p.setFont(value);
    p.setPen(Palette::primary());
    p.drawText(QRectF(0, th, width(), vh), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(value).elidedText(m_tile.value, Qt::ElideRight, width()));
    p.setFont(Fonts::callout());
    p.setPen(Palette::secondary());
    p.drawText(QRectF(0, th + vh + 2, width(), height() - th - vh - 2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               m_tile.note);
}

void HighlightView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Asked for at each paint, so the text follows the page's present models. Unlike a TileView, a
    // value that is too wide is elided without shrinking first.
    const ReportPage::Tile t = tile();
    const QFont body = Fonts::body();
    const QFont value = Fonts::sized(17, QFont::Bold);
    const double bh = QFontMetricsF(body).height();
    const double vh = QFontMetricsF(value).height();
    p.setFont(body);
    p.setPen(Palette::secondary());
    p.drawText(QRectF(0, 0, width(), bh), Qt::AlignLeft | Qt::AlignVCenter, t.title);
    p.setFont(value);
    p.setPen(Palette::primary());
    p.drawText(QRectF(0, bh, width(), vh), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(value).elidedText(t.value, Qt::ElideRight, width()));
    p.setFont(body);
    p.setPen(Palette::secondary());
    p.drawText(QRectF(0, bh + vh + 2, width(), height() - bh - vh - 2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, t.note);
}

} // namespace Plenwick
