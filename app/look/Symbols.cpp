/*
 * Turns a symbol name into a one-colour picture. The name is looked up in a table that gives
 * either a theme icon or a painted shape; pixmap() draws that into a transparent image, tints it
 * and keeps the result in QPixmapCache. Both paint() and the icon engine behind icon() end in
 * pixmap(), so all symbols share one cache and one way of tinting. The engine asks its colour
 * function at each drawing, which lets a long-lived QIcon change colour.
 */
#include "app/look/Symbols.h"

#include "app/look/IconThemes.h"
#include "app/look/Palette.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include <cmath>
#include <functional>

namespace Plenwick::Symbols {

namespace {

// Shapes painted where the icon theme has nothing that reads the same: the theme's arrows are
// chevrons, its flag, sun and warning sign are filled where the names are outlines, its avatar has
// no circle and its nature icon is no plain leaf.
enum class Glyph {
    none,
    circle,
    checkmarkCircle,
    checkmarkCircleFill,
    pauseCircleFill,
    moon,
    barChart,
    lineChart,
    hourglass,
    cup,
    appDashed,
    dumbbell,
    drop,
    headProfile,
    code,
    walk,
    sparkles,
    personCropCircle,
    flag,
    arrowUp,
    arrowDown,
    sun,
    warning,
    leaf,
};

// Each entry of the table sets one of the two: a theme name with Glyph::none, or a null theme with
// a shape.
struct Entry {
    const char *theme; // a freedesktop symbolic icon of Adwaita, or null
    Glyph glyph;       // the painted shape, when the theme has none (or is missing)
};

// Every symbol the screens name, to an icon of the theme or a painted shape.
const QHash<QString, Entry> &table()
{
    // Built on the first call and constant from then on, so pixmap() may hold a pointer to an
    // entry.
    static const QHash<QString, Entry> symbols{
        // sidebar, toolbar and commands
        {QStringLiteral("sun.max"), {nullptr, Glyph::sun}},
        {QStringLiteral("calendar"), {"x-office-calendar-symbolic", Glyph::none}},
        {QStringLiteral("chart.bar.xaxis"), {nullptr, Glyph::barChart}},
        {QStringLiteral("hourglass"), {nullptr, Glyph::hourglass}},
        {QStringLiteral("checkmark.circle"), {nullptr, Glyph::checkmarkCircle}},
        {QStringLiteral("folder"), {"folder-symbolic", Glyph::none}},
        {QStringLiteral("chart.line.uptrend.xyaxis"), {nullptr, Glyph::lineChart}},
        {QStringLiteral("person.crop.circle"), {nullptr, Glyph::personCropCircle}},
        {QStringLiteral("magnifyingglass"), {"system-search-symbolic", Glyph::none}},
        {QStringLiteral("arrow.clockwise"), {"view-refresh-symbolic", Glyph::none}},
        {QStringLiteral("plus"), {"list-add-symbolic", Glyph::none}},
        {QStringLiteral("sidebar.trailing"), {"sidebar-show-right-symbolic", Glyph::none}},
        {QStringLiteral("pause.circle.fill"), {nullptr, Glyph::pauseCircleFill}},
        {QStringLiteral("record.circle"), {"radio-checked-symbolic", Glyph::none}},
        {QStringLiteral("moon"), {nullptr, Glyph::moon}},
        {QStringLiteral("moon.fill"), {"weather-clear-night-symbolic", Glyph::none}},
        // ticks, marks and buttons
        {QStringLiteral("checkmark"), {"object-select-symbolic", Glyph::none}},
        {QStringLiteral("checkmark.circle.fill"), {nullptr, Glyph::checkmarkCircleFill}},
        {QStringLiteral("circle"), {nullptr, Glyph::circle}},
        {QStringLiteral("xmark"), {"window-close-symbolic", Glyph::none}},
        {QStringLiteral("arrow.up"), {nullptr, Glyph::arrowUp}},
        {QStringLiteral("arrow.down"), {nullptr, Glyph::arrowDown}},
        {QStringLiteral("pencil"), {"document-edit-symbolic", Glyph::none}},
        {QStringLiteral("trash"), {"user-trash-symbolic", Glyph::none}},
        {QStringLiteral("repeat"), {"media-playlist-repeat-symbolic", Glyph::none}},
        {QStringLiteral("flag"), {nullptr, Glyph::flag}},
        {QStringLiteral("chevron.left"), {"go-previous-symbolic", Glyph::none}},
        {QStringLiteral("chevron.right"), {"go-next-symbolic", Glyph::none}},
        {QStringLiteral("exclamationmark.triangle"), {nullptr, Glyph::warning}},
        {QStringLiteral("cup.and.saucer"), {nullptr, Glyph::cup}},
        {QStringLiteral("line.3.horizontal"), {"open-menu-symbolic", Glyph::none}},
        {QStringLiteral("stop.fill"), {"media-playback-stop-symbolic", Glyph::none}},
        {QStringLiteral("app.dashed"), {nullptr, Glyph::appDashed}},
        // habits
        {QStringLiteral("dumbbell.fill"), {nullptr, Glyph::dumbbell}},
        {QStringLiteral("book.fill"), {"accessories-dictionary-symbolic", Glyph::none}},
        {QStringLiteral("drop.fill"), {nullptr, Glyph::drop}},
        {QStringLiteral("brain.head.profile"), {nullptr, Glyph::headProfile}},
        {QStringLiteral("chevron.left.forwardslash.chevron.right"), {nullptr, Glyph::code}},
        {QStringLiteral("figure.walk"), {nullptr, Glyph::walk}},
        {QStringLiteral("heart.fill"), {"emote-love-symbolic", Glyph::none}},
        {QStringLiteral("leaf.fill"), {nullptr, Glyph::leaf}},
        {QStringLiteral("sparkles"), {nullptr, Glyph::sparkles}},
        {QStringLiteral("sun.max.fill"), {"display-brightness-symbolic", Glyph::none}},
    };
    return symbols;
}

QPainterPath star(QPointF c, qreal r)
{
    // A four-pointed sparkle with curved sides.
    QPainterPath p;
    // Each side runs from tip to tip and is pulled towards the centre by a control point 0.18 r
    // away on both axes. Its middle lies 0.34 r from the centre on each axis, where a straight
    // side would lie at 0.5 r; for r = 7.5 that is 2.55 instead of 3.75.
    p.moveTo(c.x(), c.y() - r);
    p.quadTo(c.x() + r * 0.18, c.y() - r * 0.18, c.x() + r, c.y());
    p.quadTo(c.x() + r * 0.18, c.y() + r * 0.18, c.x(), c.y() + r);
    p.quadTo(c.x() - r * 0.18, c.y() + r * 0.18, c.x() - r, c.y());
    p.quadTo(c.x() - r * 0.18, c.y() - r * 0.18, c.x(), c.y() - r);
    return p;
}

QPainterPath crescent()
{
    // The centres lie about 6.4 apart, more than the 1.5 between the radii, so the bite cuts
    // through the disc's upper right edge and leaves a crescent rather than a ring.
    QPainterPath disc;
    disc.addEllipse(QPointF(11.5, 12.5), 8.5, 8.5);
    QPainterPath bite;
    bite.addEllipse(QPointF(16.5, 8.5), 7, 7);
    return disc.subtracted(bite);
}

// Paints a shape in a 24 by 24 design box in opaque black; the caller tints it.
void paintGlyph(QPainter &p, Glyph glyph)
{
    // The default for every shape: a 2-unit round pen and no fill. Cases that fill or need another
    // width set their own pen and brush.
    const QPen line(Qt::black, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    // Clear mode erases whatever the shape covers, in any colour, so the later tint leaves a hole
    // there. It needs a surface of its own, as pixmap() provides; painted straight onto a widget
    // it would erase the background too. The restore brings back the pen, the brush and the normal
    // mode.
    const auto knockOut = [&p](auto draw) {
        p.save();
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        draw();
        p.restore();
    };
    switch (glyph) {
    // Also reached by names mapped to a theme icon that the theme cannot supply, since their entry
    // holds no shape.
    case Glyph::none:
        // A name without a symbol still shows something: a small ring.
        p.drawEllipse(QPointF(12, 12), 6, 6);
        break;
    case Glyph::circle:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        break;
    case Glyph::checkmarkCircle:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawPolyline(QPolygonF{{7.8, 12.4}, {10.7, 15.3}, {16.3, 9.2}});
        break;
    case Glyph::checkmarkCircleFill:
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(12, 12), 10, 10);
        knockOut([&p, &line] {
            // The pen was switched off for the disc, so the tick has to set it again; only its
            // coverage counts here, not its black.
            p.setPen(line);
            p.drawPolyline(QPolygonF{{7.6, 12.4}, {10.6, 15.4}, {16.4, 9.0}});
        });
        break;
    case Glyph::pauseCircleFill:
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(12, 12), 10, 10);
        knockOut([&p] {
            // The bars use the fill set for the disc. They span 8.6 to 11 and 13 to 15.4, mirrored
            // about the centre at 12.
            p.drawRoundedRect(QRectF(8.6, 7.5, 2.4, 9), 1, 1);
            p.drawRoundedRect(QRectF(13, 7.5, 2.4, 9), 1, 1);
        });
        break;
    case Glyph::moon:
        p.setPen(QPen(Qt::black, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(crescent());
        break;
    case Glyph::barChart:
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        // All three bars end at y = 18.5 (12 + 6.5, 6 + 12.5, 9 + 9.5). The base line's stroke
        // starts at 20, which leaves a gap of 1.5; a new height needs a matching top.
        p.drawRoundedRect(QRectF(5, 12, 3.2, 6.5), 1, 1);
        p.drawRoundedRect(QRectF(10.4, 6, 3.2, 12.5), 1, 1);
        p.drawRoundedRect(QRectF(15.8, 9, 3.2, 9.5), 1, 1);
        p.setPen(line);
        p.drawLine(QPointF(3.5, 21), QPointF(20.5, 21));
        break;
    case Glyph::lineChart:
        p.drawPolyline(QPolygonF{{4, 3.5}, {4, 20}, {20.5, 20}});
        p.drawPolyline(QPolygonF{{7, 15.5}, {10.5, 11}, {13.5, 13.5}, {19, 6.5}});
        break;
    case Glyph::hourglass:
        p.drawLine(QPointF(5.5, 3), QPointF(18.5, 3));
        p.drawLine(QPointF(5.5, 21), QPointF(18.5, 21));
        // The neck is 1.6 wide, less than the 2-unit pen, so its two strokes meet in the middle.
        p.drawPolygon(QPolygonF{{7.5, 3}, {16.5, 3}, {16.5, 6.5}, {12.8, 12}, {16.5, 17.5}, {16.5, 21},
                                {7.5, 21}, {7.5, 17.5}, {11.2, 12}, {7.5, 6.5}});
        break;
    case Glyph::cup: {
        QPainterPath cup;
        cup.moveTo(4.5, 8);
        cup.lineTo(16, 8);
        cup.lineTo(15.2, 14.5);
        cup.quadTo(14.8, 17, 12.3, 17);
        cup.lineTo(8.2, 17);
        cup.quadTo(5.7, 17, 5.3, 14.5);
        cup.closeSubpath();
        p.drawPath(cup);
        // Angles are in sixteenths of a degree and run counter-clockwise from three o'clock: from
        // -90 degrees at the bottom through 180 degrees to the top, which is the right half, the
        // handle.
        p.drawArc(QRectF(14, 9, 5.5, 5), -90 * 16, 180 * 16);
        p.drawLine(QPointF(3, 20.5), QPointF(17.5, 20.5));
        p.drawLine(QPointF(8.5, 3.5), QPointF(8.5, 5.5));
        p.drawLine(QPointF(12, 3.5), QPointF(12, 5.5));
        break;
    }
    case Glyph::appDashed: {
        QPen dashed(Qt::black, 1.8, Qt::CustomDashLine, Qt::RoundCap, Qt::RoundJoin);
        // Dash lengths are in pen widths: 1.6 x 1.8 = 2.88 units drawn and 2.2 x 1.8 = 3.96 left
        // out. The round caps add 0.9 at each end of a dash, so the visible gap is about 2.16.
        dashed.setDashPattern({1.6, 2.2});
        p.setPen(dashed);
        p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 4.5, 4.5);
        break;
    }
    case Glyph::dumbbell:
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        // The bar reaches 0.6 into both inner plates (7 against 7.6, 17 against 16.4), so no seam
        // shows between them.
        p.drawRect(QRectF(7, 10.8, 10, 2.4));
        p.drawRoundedRect(QRectF(4.4, 6, 3.2, 12), 1.2, 1.2);
        p.drawRoundedRect(QRectF(16.4, 6, 3.2, 12), 1.2, 1.2);
        p.drawRoundedRect(QRectF(1.8, 8.5, 2.4, 7), 1, 1);
        p.drawRoundedRect(QRectF(19.8, 8.5, 2.4, 7), 1, 1);
        break;
    case Glyph::drop: {
        QPainterPath drop;
        drop.moveTo(12, 2.5);
        drop.cubicTo(15, 7, 19, 10.8, 19, 14.5);
        drop.cubicTo(19, 18.6, 15.9, 21.5, 12, 21.5);
        drop.cubicTo(8.1, 21.5, 5, 18.6, 5, 14.5);
        drop.cubicTo(5, 10.8, 9, 7, 12, 2.5);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPath(drop);
        break;
    }
    case Glyph::headProfile: {
        QPainterPath head;
        // The outline starts and ends at the neck, at (8, 21) and (15, 21), and is left open so
        // that no line crosses it.
        head.moveTo(8, 21);
        head.lineTo(8, 17.3);
        head.cubicTo(5.5, 15.8, 4, 13.3, 4, 10.4);
        head.cubicTo(4, 6, 7.6, 3, 12, 3);
        head.cubicTo(16.2, 3, 19, 5.8, 19, 9.4);
        head.lineTo(20.6, 12.8);
        head.lineTo(19, 13.4);
        head.lineTo(19, 15.8);
        head.cubicTo(19, 16.9, 18.2, 17.6, 17.1, 17.6);
        head.lineTo(15, 17.6);
        head.lineTo(15, 21);
        p.setPen(QPen(Qt::black, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(head);
        // The brain's folds.
        QPainterPath folds;
        folds.moveTo(9, 10.5);
        folds.cubicTo(9, 8, 11, 6.6, 13, 7.2);
        // A second moveTo() starts a new subpath, so the two folds are not joined by a line.
        folds.moveTo(11.5, 12.5);
        folds.cubicTo(11.5, 10.6, 13.5, 9.6, 15.2, 10.4);
        p.drawPath(folds);
        break;
    }
    case Glyph::code:
        p.drawPolyline(QPolygonF{{7.5, 7}, {2.8, 12}, {7.5, 17}});
        p.drawPolyline(QPolygonF{{16.5, 7}, {21.2, 12}, {16.5, 17}});
        p.drawLine(QPointF(13.8, 5), QPointF(10.2, 19));
        break;
    case Glyph::walk:
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(13.2, 4.2), 2.3, 2.3);
        p.setPen(QPen(Qt::black, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // The limbs share their joints: arms and trunk meet at (12.6, 8.2), trunk and legs at (11,
        // 14.2). Moving a joint means changing each line that uses it.
        p.drawLine(QPointF(12.6, 8.2), QPointF(11, 14.2));
        p.drawPolyline(QPolygonF{{8, 12.5}, {9.6, 9.3}, {12.6, 8.2}, {14.6, 11}, {17, 12}});
        p.drawLine(QPointF(11, 14.2), QPointF(8, 21));
        p.drawPolyline(QPolygonF{{11, 14.2}, {14.6, 17}, {15.2, 21}});
        break;
    case Glyph::personCropCircle: {
        p.setPen(QPen(Qt::black, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawEllipse(QPointF(12, 12), 9.6, 9.6);
        p.drawEllipse(QPointF(12, 9.4), 3.3, 3.3);
        QPainterPath shoulders;
        // The ends lie about 8.8 from the centre and the ring's stroke begins at 8.7, so the
        // shoulders run into the ring.
        shoulders.moveTo(6.2, 18.6);
        shoulders.cubicTo(7.4, 15.6, 9.5, 14.4, 12, 14.4);
        shoulders.cubicTo(14.5, 14.4, 16.6, 15.6, 17.8, 18.6);
        p.drawPath(shoulders);
        break;
    }
    case Glyph::flag: {
        p.setPen(QPen(Qt::black, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(5, 21), QPointF(5, 3.5));
        QPainterPath banner;
        // The banner begins and ends on the pole at x = 5 and stays open; the pole closes its left
        // side.
        banner.moveTo(5, 4.5);
        banner.cubicTo(8, 3, 10, 3, 12.5, 4.5);
        banner.cubicTo(15, 6, 17, 6, 19.5, 4.5);
        banner.lineTo(19.5, 13.5);
        banner.cubicTo(17, 15, 15, 15, 12.5, 13.5);
        banner.cubicTo(10, 12, 8, 12, 5, 13.5);
        p.drawPath(banner);
        break;
    }
    case Glyph::arrowUp:
        p.drawLine(QPointF(12, 20.5), QPointF(12, 4));
        p.drawPolyline(QPolygonF{{5.5, 10.5}, {12, 4}, {18.5, 10.5}});
        break;
    case Glyph::arrowDown:
        p.drawLine(QPointF(12, 3.5), QPointF(12, 20));
        p.drawPolyline(QPolygonF{{5.5, 13.5}, {12, 20}, {18.5, 13.5}});
        break;
    case Glyph::sun:
        p.drawEllipse(QPointF(12, 12), 4.2, 4.2);
        for (int i = 0; i < 8; ++i) {
            // Eight rays, 45 degrees apart, from radius 7.2 to 9.6. For i = 1 the ray runs from
            // about (17.1, 17.1) to (18.8, 18.8), which is the lower right because y grows
            // downwards.
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(12 + 7.2 * std::cos(a), 12 + 7.2 * std::sin(a)), QPointF(12 + 9.6 * std::cos(a), 12 + 9.6 * std::sin(a)));
        }
        break;
    case Glyph::warning:
        p.setPen(QPen(Qt::black, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolygon(QPolygonF{{12, 3.2}, {21.4, 19.8}, {2.6, 19.8}});
        // The stroke of the mark is wider than the outline's. With its round cap it ends at 14.6
        // and the dot starts at 15.45, so the two stay apart.
        p.setPen(line);
        p.drawLine(QPointF(12, 9.3), QPointF(12, 13.6));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(12, 16.7), 1.25, 1.25);
        break;
    case Glyph::leaf: {
        QPainterPath leaf;
        leaf.moveTo(5, 19);
        leaf.cubicTo(4, 11, 9, 4.5, 20.5, 3.5);
        leaf.cubicTo(20, 15, 13.5, 20, 5, 19);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPath(leaf);
        // The vein is cut out before the stem is drawn.
        knockOut([&p] {
            p.setPen(QPen(Qt::black, 1.4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(8, 16), QPointF(15.5, 8.5));
        });
        // knockOut() restored the state in which the pen was off, so the stem needs it set again.
        p.setPen(line);
        p.drawLine(QPointF(5, 19), QPointF(3.2, 20.8));
        break;
    }
    case Glyph::sparkles:
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPath(star(QPointF(10, 13.5), 7.5));
        p.drawPath(star(QPointF(18.3, 5.5), 3.7));
        p.drawPath(star(QPointF(18.8, 17.8), 2.7));
        break;
    }
}

QIcon themeIcon(const Entry *entry)
{
    // A null icon, from here or from a theme that lacks the name, tells pixmap() to paint the
    // shape instead.
    if (!entry || !entry->theme)
        return {};
    useDesktopIconThemes();
    return QIcon::fromTheme(QString::fromLatin1(entry->theme));
}

// Draws a symbol in one colour: theme icon or shape first in black, then the colour put over
// whatever was drawn (SourceIn), keeping each pixel's coverage.
class SymbolEngine final : public QIconEngine {
public:
    SymbolEngine(QString name, std::function<QColor()> color) : m_name(std::move(name)), m_color(std::move(color)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        // The qualified name is needed: a plain paint() would find this member and not the
        // function of the namespace. The same holds for pixmap() below.
        Symbols::paint(*painter, rect, m_name, colorFor(mode));
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        // `size` is in device pixels here.
        const int side = std::max(1, int(std::lround(std::min(size.width(), size.height()) / std::max(scale, 1e-3))));
        // Symbols::pixmap() multiplies by the scale again, so it is divided out first: 32 by 32 at
        // scale 2 gives a side of 16, and from that a 32-pixel image with a ratio of 2. The lower
        // bound on the scale keeps a zero from dividing.
        return Symbols::pixmap(m_name, side, colorFor(mode), scale);
    }
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        // Symbols are square, so the shorter side decides: 40 by 24 gives 24 by 24.
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }
    QIconEngine *clone() const override { return new SymbolEngine(m_name, m_color); }
    QString key() const override { return QStringLiteral("plenwick-symbol"); }
    QString iconName() override { return m_name; }

private:
    QColor colorFor(QIcon::Mode mode) const
    {
        // Asked at each drawing and not stored, so an icon held by an action or button takes the
        // new colour when it is next drawn. An empty function falls back to the text colour.
        const QColor c = m_color ? m_color() : Palette::primary();
        // Disabled multiplies the alpha by 0.35; the other modes all look the same.
        return mode == QIcon::Disabled ? withOpacity(c, 0.35) : c;
    }
    QString m_name;
    std::function<QColor()> m_color;
};

} // namespace

QPixmap pixmap(const QString &name, int px, const QColor &color, qreal devicePixelRatio)
{
    // Side and ratio are put in range before the key is built, so a px of 0 shares the cache entry
    // of 1.
    const int side = std::max(1, px);
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1;
    const auto found = table().constFind(name);
    const Entry *entry = found == table().constEnd() ? nullptr : &*found;
    const QIcon icon = themeIcon(entry);
    // The icon's cache key changes when the theme or its search path does.
    const QString key = QStringLiteral("plenwick-symbol:%1:%2:%3:%4:%5")
                            .arg(name)
                            .arg(side)
                            .arg(dpr)
                            .arg(color.rgba(), 8, 16)
                            .arg(icon.isNull() ? 0 : icon.cacheKey());
    // The key names all that shapes the pixels: symbol, side, ratio, colour with alpha, and icon.
    // A new input to the drawing must join it, or stale pictures would be returned.
    QPixmap out;
    if (QPixmapCache::find(key, &out))
        return out;

    // Rounded to whole device pixels: 18 at a ratio of 1.5 gives 27. A small ratio could round to
    // zero, hence the minimum of one pixel.
    const QSize device = (QSizeF(side, side) * dpr).toSize().expandedTo(QSize(1, 1));
    QImage image(device, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the tint below relies on zero alpha wherever
    // nothing was drawn.
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The size is already in device pixels, so a ratio of 1.0 is asked for to keep it from
        // being scaled again.
        const QPixmap drawn = icon.isNull() ? QPixmap() : icon.pixmap(device, 1.0);
        if (!drawn.isNull()) {
            // The theme may return another size or shape, so it is fitted and centred: 32 by 24 in
            // a 48-pixel square becomes 48 by 36, placed 6 pixels down.
            const QSize s = drawn.size().scaled(device, Qt::KeepAspectRatio);
            p.drawPixmap(QRect(QPoint((device.width() - s.width()) / 2, (device.height() - s.height()) / 2), s), drawn);
        } else {
            // Maps the 24-unit design box to the image: at 48 pixels the factor is 2 and the
            // 2-unit pen draws 4 pixels wide.
            p.scale(device.width() / 24.0, device.height() / 24.0);
            paintGlyph(p, entry ? entry->glyph : Glyph::none);
        }
        // The fill below is in device pixels. With the glyph's scale still set, a 16-pixel image
        // would be tinted over only about 10.7 pixels and the rest would stay black.
        p.resetTransform();
        // Takes the new colour and multiplies its alpha by what is there: an edge pixel half
        // covered ends at 0.5 with an opaque colour, and at 0.175 with one of alpha 0.35. The
        // icon's own colours are lost.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), color);
    }
    out = QPixmap::fromImage(image);
    // Set before the insert, so that cached copies carry it too; a 32-pixel image with a ratio of
    // 2 is then laid out as 16.
    out.setDevicePixelRatio(dpr);
    QPixmapCache::insert(key, out);
    return out;
}

QIcon icon(const QString &name, const QColor &color)
{
    // The colour is captured by value, so this icon keeps it through a change of look; the
    // overload taking a function does not. QIcon owns the engine.
    return QIcon(new SymbolEngine(name, [color] { return color; }));
}

QIcon icon(const QString &name, std::function<QColor()> color)
{
    return QIcon(new SymbolEngine(name, std::move(color)));
}

void paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color)
{
    const qreal side = std::min(rect.width(), rect.height());
    // An empty rectangle draws nothing; pixmap() would otherwise raise the side to one pixel.
    if (side <= 0)
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pm = pixmap(name, int(std::lround(side)), color, dpr);
    // The target keeps the exact side while the pixmap has a whole one: for 17.4 a 17-unit pixmap
    // is stretched slightly, which is why smooth scaling is switched on. The source rectangle is
    // in the pixmap's own device pixels.
    const QRectF target(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, pm, QRectF(pm.rect()));
    painter.restore();
}

QStringList names()
{
    QStringList all = table().keys();
    // QHash returns its keys in no fixed order, so sorting makes the list the same on every run.
    all.sort();
    return all;
}

} // namespace Plenwick::Symbols
