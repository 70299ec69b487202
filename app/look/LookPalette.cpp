/*
 * Gives the application its look: Fusion under a fixed dark or light palette, with its own check
 * boxes and with menu bar extension icons made late. Look::apply is the way in; it installs the
 * proxy style if it is not there yet and sets the palette on each call. Style and palette meet in
 * the style option: the check box painter takes its colours from there and works out dark or light
 * from the window colour, so a change of look needs no new style. Other primitives and icons go on
 * to Fusion.
 */
#include "app/look/Palette.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>
#include <functional>

namespace Plenwick {

namespace {

QPalette lookPalette(bool dark)
{
    QPalette p;
    const QColor accent = adaptiveColor(dark, 0x5DB2E4, 0x0B5C8F);
    if (dark) {
        const QColor window(0x1C, 0x22, 0x28);
        const QColor base(0x15, 0x1A, 0x1F);
        const QColor text(0xEC, 0xEF, 0xF2);
        const QColor button(0x2A, 0x32, 0x3A);
        p.setColor(QPalette::Window, window);
        p.setColor(QPalette::WindowText, text);
        p.setColor(QPalette::Base, base);
        p.setColor(QPalette::AlternateBase, window);
        p.setColor(QPalette::ToolTipBase, button);
        p.setColor(QPalette::ToolTipText, text);
        p.setColor(QPalette::PlaceholderText, QColor(0x8A, 0x96, 0xA2));
        p.setColor(QPalette::Text, text);
        p.setColor(QPalette::Button, button);
        p.setColor(QPalette::ButtonText, text);
        p.setColor(QPalette::BrightText, Qt::white);
        p.setColor(QPalette::Light, QColor(0x3A, 0x44, 0x4E));
        p.setColor(QPalette::Midlight, QColor(0x32, 0x3B, 0x44));
        p.setColor(QPalette::Mid, QColor(0x24, 0x2B, 0x32));
        p.setColor(QPalette::Dark, QColor(0x10, 0x14, 0x18));
        p.setColor(QPalette::Shadow, Qt::black);
        // setColor without a group writes the active, inactive and disabled groups alike, so the
        // disabled greys have to come after the general text colours; set earlier, they would be
        // overwritten. The light branch keeps the same order.
        p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x6A, 0x74, 0x7E));
        p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x6A, 0x74, 0x7E));
        p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x6A, 0x74, 0x7E));
    } else {
        const QColor window(0xF4, 0xF6, 0xF8);
        const QColor text(0x1D, 0x23, 0x29);
        p.setColor(QPalette::Window, window);
        p.setColor(QPalette::WindowText, text);
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::AlternateBase, window);
        p.setColor(QPalette::ToolTipBase, Qt::white);
        p.setColor(QPalette::ToolTipText, text);
        p.setColor(QPalette::PlaceholderText, QColor(0x8A, 0x94, 0x9E));
        p.setColor(QPalette::Text, text);
        p.setColor(QPalette::Button, QColor(0xEC, 0xEF, 0xF2));
        p.setColor(QPalette::ButtonText, text);
        p.setColor(QPalette::BrightText, Qt::white);
        p.setColor(QPalette::Light, Qt::white);
        p.setColor(QPalette::Midlight, QColor(0xE2, 0xE6, 0xEA));
        p.setColor(QPalette::Mid, QColor(0xB8, 0xC0, 0xC8));
        p.setColor(QPalette::Dark, QColor(0x9A, 0xA4, 0xAE));
        p.setColor(QPalette::Shadow, QColor(0x60, 0x68, 0x70));
        p.setColor(QPalette::Disabled, QPalette::Text, QColor(0xA0, 0xA8, 0xB0));
        p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0xA0, 0xA8, 0xB0));
        p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0xA0, 0xA8, 0xB0));
    }
    // The accent is the highlight of every list, field and button.
    p.setColor(QPalette::Highlight, accent);
    // Must list its colours in the same order as the accent above: the pale accent 0x5DB2E4 pairs
    // with near-black 0x1B2126, the deep 0x0B5C8F with white. Swapped, selected text would hardly
    // show.
    p.setColor(QPalette::HighlightedText, adaptiveColor(dark, 0x1B2126, 0xFFFFFF));
    p.setColor(QPalette::Link, accent);
    return p;
}

// A check box's box: Fusion draws it in the window colour a little darker, which on the dark
// look leaves a black square without an edge. Here it has a clear border in both looks, and when
// ticked the accent fill with its mark in the text colour that reads on the accent.
void paintCheckBox(QPainter &p, const QStyleOption &option)
{
    const QRectF area(option.rect);
    const double side = std::min(area.width(), area.height());
    // The largest centred square, inset by half a pixel so that a one-pixel border falls on whole
    // pixels. A 20 x 16 area at the origin gives side 16, a square from (2, 0), and a box from
    // (2.5, 0.5) that is 15 wide.
    const QRectF box = QRectF(area.center().x() - side / 2, area.center().y() - side / 2, side, side).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool on = option.state & QStyle::State_On;
    const bool partly = option.state & QStyle::State_NoChange;
    const QPalette &pal = option.palette;
    // Lightness runs from 0 to 255; the look's own window colours come to about 34 and 246, far to
    // either side of the threshold.
    const bool darkLook = pal.color(QPalette::Window).lightness() < 128;

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (!(option.state & QStyle::State_Enabled))
        p.setOpacity(0.45);
    const double radius = side * 0.22;
    if (on || partly) {
        p.setPen(Qt::NoPen);
        // The active group is named outright, so the fill does not depend on which group the
        // option's palette currently has selected.
        QColor fill = pal.color(QPalette::Active, QPalette::Highlight);
        if (option.state & QStyle::State_Sunken)
            fill = darkLook ? fill.darker(115) : fill.lighter(115);
        p.setBrush(fill);
        p.drawRoundedRect(box, radius, radius);
        // The stroke grows with the box, 2.24 for a side of 16, but stays at 1.5 for sides under
        // about 11, where the mark would get too thin.
        QPen mark(pal.color(QPalette::Active, QPalette::HighlightedText), std::max(1.5, side * 0.14), Qt::SolidLine,
                  Qt::RoundCap, Qt::RoundJoin);
        p.setPen(mark);
        p.setBrush(Qt::NoBrush);
        // Maps fractions of the box to painter coordinates, so the dash and the tick keep their
        // shape at any size; in a 15-wide box, 0.25 lies 3.75 from the left edge.
        const auto at = [&box](double x, double y) { return QPointF(box.left() + x * box.width(), box.top() + y * box.height()); };
        if (partly)
            p.drawLine(at(0.27, 0.5), at(0.73, 0.5));
        else
            p.drawPolyline(QPolygonF{at(0.25, 0.52), at(0.43, 0.7), at(0.76, 0.32)});
    } else {
        QColor text = pal.color(QPalette::Text);
        // The pressed tint is derived from the text colour before its alpha is lowered for the
        // border below.
        p.setBrush(option.state & QStyle::State_Sunken ? QColor(withOpacity(text, 0.12)) : pal.color(QPalette::Base));
        // About 3:1 against the window in either look.
        text.setAlphaF(darkLook ? 0.5f : 0.55f);
        p.setPen(QPen(text, 1));
        p.drawRoundedRect(box, radius, radius);
    }
    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange)) {
        // Undoes the fading of a disabled box, so the ring has only its own 0.6 opacity. Its
        // radius grows by the same 2 as its distance from the box, which keeps the corners
        // parallel.
        p.setOpacity(1);
        p.setPen(QPen(withOpacity(pal.color(QPalette::Active, QPalette::Highlight), 0.6), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(-2, -2, 2, 2), radius + 2, radius + 2);
    }
    p.restore();
}

// An icon whose images the style makes only when it is first drawn.
class DeferredIcon final : public QIconEngine {
public:
    explicit DeferredIcon(std::function<QIcon()> make) : m_make(std::move(make)) {}
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return false; } // asked when a button is laid out; need not make it
    // A copy taken before the first drawing carries the maker along and makes its own icon later;
    // one taken afterwards shares the finished icon.
    QIconEngine *clone() const override { return new DeferredIcon(*this); }

private:
    // A maker that is still set means nothing has been made yet. It is dropped after its one run,
    // which also frees what it captured, and later calls return the stored icon, even an empty
    // one.
    const QIcon &icon()
    {
        if (m_make) {
            m_icon = m_make();
            m_make = nullptr;
        }
        return m_icon;
    }
    std::function<QIcon()> m_make;
    QIcon m_icon;
};

// Fusion with the look's own check boxes.
class LookStyle final : public QProxyStyle {
public:
    // QProxyStyle takes ownership of the Fusion style it is given.
    LookStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const override
    {
        // Every menu bar has an extension button, seen only when its menus do not fit; its
        // images (read from several files) are made when it is first drawn.
        if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton) {
            // The icon can outlive the style, so the base is held weakly and a vanished one yields
            // an empty icon. Option and widget are not captured, since they may be gone by the
            // time of drawing.
            QPointer<QStyle> base(baseStyle());
            return QIcon(new DeferredIcon([base, icon] { return base ? base->standardIcon(icon) : QIcon(); }));
        }
        return QProxyStyle::standardIcon(icon, option, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        // Covers check marks in item views as well as check box widgets, so both look alike;
        // without an option there is no rectangle or state to paint from, and the call falls
        // through to Fusion.
        if ((element == PE_IndicatorCheckBox || element == PE_IndicatorItemViewItemCheck) && option && painter) {
            paintCheckBox(*painter, *option);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

} // namespace

void Look::apply(bool dark)
{
    // LookStyle has no Q_OBJECT, so qobject_cast is not available here. Switching between dark and
    // light finds the style in place and skips the costly replacement; QApplication owns the new
    // style.
    if (!dynamic_cast<LookStyle *>(QApplication::style()))
        QApplication::setStyle(new LookStyle);
    QApplication::setPalette(lookPalette(dark));
    setDark(dark);
}

} // namespace Plenwick
