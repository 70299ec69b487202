/*
 * Prepares text for tooltips, menus and plain labels, takes widgets out of the accessibility
 * tree's view, and implements a label that cuts its text at a line cap and a popup bubble whose
 * arrow points at an anchor. The label breaks its text through cappedLines and keeps the results
 * by width in linesAt, which both heightForWidth and paintEvent read, so the height asked for
 * matches the lines drawn. The popover is placed before it is shown: place() settles side,
 * margins, size, arrow and mask in that order, as each depends on the one before. Closing and
 * hiding both end in finish(), which reports the end once per showing.
 */
#include "app/look/Widgets.h"

#include "app/look/Focus.h"
#include "app/look/Palette.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace Plenwick {

// Returns rich text whose only markup is its own: the caller's text is escaped, so a tip
// containing "<b>" shows those characters.
QString plainTip(const QString &text)
{
    // An empty tooltip stays empty, so no blank box shows.
    if (text.isEmpty())
        return QString();
    // The tooltip would lay any rich text out as a block of about 5:3, breaking even a short tip
    // in two; so the lines are broken here, only where a line would pass tipWidth, and the tip
    // itself never wraps.
    constexpr qreal tipWidth = 360;
    // The lines must be measured in the font the tooltip draws with, or they would break at the
    // wrong places.
    const QFont font = QToolTip::font();
    QStringList lines;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        layout.beginLayout();
        bool any = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width decides how much text this line takes, so it has to be set before the next
            // createLine().
            line.setLineWidth(tipWidth);
            // Escaping comes after breaking, so entities are neither measured nor split: "a < b"
            // is measured as five characters and only then becomes "a &lt; b". Trimming drops the
            // space left at a break.
            lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed().toHtmlEscaped());
            any = true;
        }
        layout.endLayout();
        // A paragraph that gave no line still counts as one, so a blank line between two
        // paragraphs is kept.
        if (!any)
            lines.append(QString());
    }
    return QStringLiteral("<p style=\"white-space:nowrap\">") + lines.join(QStringLiteral("<br>")) + QStringLiteral("</p>");
}

// Menus take a single & as the mark of a shortcut letter; doubled, it shows as itself, so "Save &
// Quit" becomes "Save && Quit".
QString menuText(const QString &text)
{
    QString t = text;
    return t.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Set before the text, so that text which looks like markup is never taken for rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

namespace {

// The dynamic property that hideFromAccessibility() sets and hiddenFactory() looks for; both must
// use the same name.
const char hiddenProperty[] = "plenwickHiddenFromAccessibility";

// Stands in for a marked widget's usual interface: no role, no text, invisible and not focusable,
// so assistive tools have nothing to announce. The widget on screen is unaffected.
class HiddenAccessible final : public QAccessibleWidget {
public:
    explicit HiddenAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        s.focusable = false;
        return s;
    }
    QString text(QAccessible::Text) const override { return QString(); }
};

QAccessibleInterface *hiddenFactory(const QString &, QObject *object)
{
    // The isWidgetType() test is what makes the static_cast below valid.
    if (object && object->isWidgetType() && object->property(hiddenProperty).toBool())
        return new HiddenAccessible(static_cast<QWidget *>(object));
    // Null passes the object on to the other factories, so unmarked widgets keep their normal
    // interface.
    return nullptr;
}

} // namespace

// Mark a widget before anything asks for its accessible interface: Qt keeps the interface it first
// creates, and the factory reads the property only at that moment.
void hideFromAccessibility(QWidget *widget)
{
    // A static initialiser runs once, so the factory is installed a single time however many
    // widgets are hidden.
    static const bool installed = [] {
        QAccessible::installFactory(hiddenFactory);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(hiddenProperty, true);
}

// ---- CappedLabel

QStringList cappedLines(const QString &text, const QFont &font, qreal width, int maxLines)
{
    QStringList out;
    if (text.isEmpty())
        return out;
    QString t = text;
    // QTextLayout lays out one paragraph and breaks at a line separator, not at a newline. The
    // swap is one character for one, so positions in t stay those of the text.
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(t, font);
    QTextOption option;
    // Words are kept whole where they fit; a word wider than the line is broken inside rather than
    // running over.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetricsF metrics(font);
    const qreal w = std::max<qreal>(width, 1);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(w);
        const int start = line.textStart();
        const int end = start + line.textLength();
        // A maxLines of 0 or less means no cap. With a cap of 2, this is reached when one line is
        // already in out and text remains after the second.
        if (maxLines > 0 && out.size() + 1 == maxLines && end < t.size()) {
            // The last line allowed, with text after it: the rest on one line, cut with an ellipsis.
            QString rest = t.mid(start);
            // Later hard breaks become spaces: "one", "two", "three" on separate lines with a cap
            // of 2 give "one" and "two three", with an ellipsis only if that is too wide.
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            out.append(metrics.elidedText(rest.trimmed(), Qt::ElideRight, w));
            break;
        }
        QString piece = t.mid(start, end - start);
        // The separator and trailing spaces belong to the layout's line; left in, they would count
        // in the width and shift centred or right-aligned text.
        while (!piece.isEmpty() && (piece.back() == QChar::LineSeparator || piece.back().isSpace()))
            piece.chop(1);
        out.append(piece);
    }
    layout.endLayout();
    return out;
}

CappedLabel::CappedLabel(int lines, QWidget *parent) : QWidget(parent), m_lines(lines)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth(), and wrapped text would get the
    // height of its size hint.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CappedLabel::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    // Kept lines are looked up by width alone, so a change of text or cap has to drop them.
    forgetLines();
    // Assistive tools get the whole text, even where the painted lines are cut.
    setAccessibleName(text);
    updateGeometry();
    update();
}

void CappedLabel::setMaximumLines(int lines)
{
    m_lines = lines;
    forgetLines();
    updateGeometry();
    update();
}

void CappedLabel::setColor(const QColor &color)
{
    m_color = color;
    // paintEvent() prefers the function to the fixed colour, so an earlier function must go for
    // this colour to show.
    m_colorOf = nullptr;
    update();
}

void CappedLabel::setColor(std::function<QColor()> color)
{
    m_colorOf = std::move(color);
    m_color = QColor();
    update();
}

void CappedLabel::setAlignment(Qt::Alignment alignment)
{
    // Alignment only moves the lines when they are painted; the breaks stay the same, so neither
    // the kept lines nor the geometry need renewing.
    m_alignment = alignment;
    update();
}

void CappedLabel::forgetLines() const
{
    for (LinesAt &known : m_linesAt)
        known = LinesAt();
}

// Breaks the text for a width, or returns the lines kept for it. The reference points into the
// cache and a later call may overwrite it, so copy the lines to hold on to them.
const QStringList &CappedLabel::linesAt(int width) const
{
    // All entries belong to one font; comparing it here means lines broken for another font are
    // never returned.
    if (m_linesFont != font()) {
        forgetLines();
        m_linesFont = font();
    }
    for (const LinesAt &known : m_linesAt) {
        if (known.width == width)
            return known.lines;
    }
    // The slots are reused in turn, so the entry written longest ago is replaced.
    LinesAt &slot = m_linesAt[size_t(m_nextLines)];
    m_nextLines = (m_nextLines + 1) % int(m_linesAt.size());
    slot = {width, cappedLines(m_text, font(), width, m_lines)};
    return slot.lines;
}

int CappedLabel::heightForWidth(int width) const
{
    // Empty text has no lines but still takes the height of one, so a row does not collapse.
    const qsizetype lines = std::max<qsizetype>(1, linesAt(width).size());
    return int(std::ceil(lines * QFontMetricsF(font()).lineSpacing()));
}

QSize CappedLabel::sizeHint() const
{
    // As wide as the text's longest line unwrapped.
    const QFontMetricsF metrics(font());
    qreal width = 0;
    for (const QString &line : m_text.split(QLatin1Char('\n')))
        width = std::max(width, metrics.horizontalAdvance(line));
    // Rounded up, since a width even a fraction short would wrap the longest line.
    const int w = int(std::ceil(width));
    return {w, heightForWidth(w)};
}

QSize CappedLabel::minimumSizeHint() const
{
    const QFontMetricsF metrics(font());
    // Room for about three characters, but no more than the text itself needs, so a one-digit
    // label is not forced wider.
    const int w = std::min(sizeHint().width(), int(std::ceil(metrics.averageCharWidth() * 3)));
    return {w, int(std::ceil(metrics.lineSpacing()))};
}

void CappedLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        forgetLines();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

void CappedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The colour function wins, then a valid fixed colour, then the palette.
    const QColor color = m_colorOf ? m_colorOf() : m_color.isValid() ? m_color : palette().color(foregroundRole());
    p.setPen(color);
    p.setFont(font());
    const QFontMetricsF metrics(font());
    const QStringList lines = linesAt(width());
    // Swaps left and right in a right-to-left layout, so the tests below can treat them as sides
    // of the screen.
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), m_alignment);
    // The same line spacing as in heightForWidth(), so at that height the block fills the label.
    const qreal blockHeight = lines.size() * metrics.lineSpacing();
    qreal y = 0;
    if (align & Qt::AlignVCenter)
        y = (height() - blockHeight) / 2;
    else if (align & Qt::AlignBottom)
        y = height() - blockHeight;
    for (const QString &line : lines) {
        const qreal w = metrics.horizontalAdvance(line);
        qreal x = 0;
        if (align & Qt::AlignHCenter)
            x = (width() - w) / 2;
        else if (align & Qt::AlignRight)
            x = width() - w;
        // drawText() at a point takes the baseline, so the ascent is added to the top of the line.
        p.drawText(QPointF(x, y + metrics.ascent()), line);
        y += metrics.lineSpacing();
    }
}

// ---- Popover

namespace {
// The arrow stands 7 out from the body and is 16 wide at its base, twice arrowHalf.
constexpr int arrowDepth = 7;
constexpr int arrowHalf = 8;
constexpr qreal popoverRadius = 10;
constexpr int screenMargin = 4;
} // namespace

// The popover is a child of its anchor and is destroyed with it. As a Qt::Popup it closes on a
// click outside.
Popover::Popover(QWidget *anchor, Edge edge)
    : QWidget(anchor, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), m_anchor(anchor),
      m_edge(edge)
{
    // Opaque with a mask for its shape: translucent corners would show black where the desktop
    // has no compositor.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Only the spacing is set here; the margins depend on the side and are set in place().
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
}

// The popover owns its content: the previous widget is deleted, and null leaves it empty.
void Popover::setContent(QWidget *content)
{
    // Without this check, setting the same widget again would delete it and then add the deleted
    // pointer.
    if (m_content == content)
        return;
    delete m_content;
    m_content = content;
    if (content)
        layout()->addWidget(content);
}

void Popover::popup()
{
    // Cleared for each showing, so finish() can report this one too.
    m_finished = false;
    place();
    show();
    // The first field or button of the content takes the keys.
    if (m_content) {
        // Content that takes Tab itself is preferred to its children. These are searched in the
        // order of the object tree, not the tab order, and hidden or disabled ones are passed
        // over.
        QWidget *first = m_content->focusPolicy() & Qt::TabFocus ? m_content : nullptr;
        for (QWidget *w : m_content->findChildren<QWidget *>()) {
            if (first)
                break;
            if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this))
                first = w;
        }
        (first ? first : m_content)->setFocus(Qt::PopupFocusReason);
    }
}

void Popover::place()
{
    if (!m_anchor)
        return;
    const bool rtl = m_anchor->layoutDirection() == Qt::RightToLeft;
    // Trailing and leading as the eye sees them.
    const auto visual = [rtl](Edge e) {
        if (e == Edge::trailing)
            return rtl ? Edge::leading : Edge::trailing;
        if (e == Edge::leading)
            return rtl ? Edge::trailing : Edge::leading;
        return e;
    };
    const auto opposite = [](Edge e) {
        switch (e) {
        case Edge::bottom: return Edge::top;
        case Edge::top: return Edge::bottom;
        case Edge::trailing: return Edge::leading;
        case Edge::leading: return Edge::trailing;
        }
        return e;
    };
    const QRect anchor(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    const QScreen *screen = m_anchor->screen();
    const QRect area = (screen ? screen->availableGeometry() : QRect(anchor.center(), QSize()))
                           .adjusted(screenMargin, screenMargin, -screenMargin, -screenMargin);

    const auto marginsFor = [](Edge side) {
        // Room for the arrow on the side that faces the anchor (trailing/leading here are visual:
        // trailing = to the right of the anchor, so the arrow is on the left).
        switch (side) {
        // One pixel on each side is left for the border line, and the arrow's depth is added where
        // the arrow is.
        case Edge::bottom: return QMargins(1, arrowDepth + 1, 1, 1);
        case Edge::top: return QMargins(1, 1, 1, arrowDepth + 1);
        case Edge::trailing: return QMargins(arrowDepth + 1, 1, 1, 1);
        case Edge::leading: return QMargins(1, 1, arrowDepth + 1, 1);
        }
        return QMargins();
    };
    // Computes the popover's rectangle on a side, but also sets the layout's margins for that
    // side, since the size depends on them. The last call therefore decides the margins that stay.
    const auto frameFor = [&](Edge side) {
        layout()->setContentsMargins(marginsFor(side));
        // Applies the new margins at once, so the size hint read below includes them.
        layout()->activate();
        // Long enough that the arrow's base stays clear of the rounded corners.
        const int least = 2 * (arrowHalf + int(popoverRadius)) + 8;
        // At least 44 each way, from 2 * (8 + 10) + 8. The arrow's clamp below needs this: its
        // limits are 20 and length - 20, which at 44 are 20 and 24, still in order.
        const QSize size = layout()->totalSizeHint().expandedTo(QSize(least, least));
        QRect r(QPoint(), size);
        switch (side) {
        // QRect's bottom() is its last row of pixels, so one more puts the popover right against
        // the anchor with no overlap.
        case Edge::bottom: r.moveTopLeft({anchor.center().x() - size.width() / 2, anchor.bottom() + 1}); break;
        case Edge::top: r.moveBottomLeft({anchor.center().x() - size.width() / 2, anchor.top() - 1}); break;
        case Edge::trailing: r.moveTopLeft({anchor.right() + 1, anchor.center().y() - size.height() / 2}); break;
        case Edge::leading: r.moveTopRight({anchor.left() - 1, anchor.center().y() - size.height() / 2}); break;
        }
        return r;
    };
    // Tests only the direction the side decides; the other one is settled by sliding.
    const auto fits = [&](const QRect &r, Edge side) {
        if (side == Edge::bottom || side == Edge::top)
            return r.top() >= area.top() && r.bottom() <= area.bottom();
        return r.left() >= area.left() && r.right() <= area.right();
    };

    Edge side = visual(m_edge);
    QRect frame = frameFor(side);
    // Flips only if the opposite side has room; where neither has, the wanted side stays. With the
    // area ending at 1075, an anchor ending at 1000 and a popover 200 high, the bottom would be
    // 1200, so it tries above.
    if (!fits(frame, side) && fits(frameFor(opposite(side)), opposite(side)))
        side = opposite(side);
    // Called again even without a flip, because trying the opposite side left that side's margins
    // in the layout.
    frame = frameFor(side);
    // Slide along the anchor's edge to stay on the screen; the arrow keeps pointing at the anchor.
    if (side == Edge::bottom || side == Edge::top)
        frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width() + 1)));
    else
        frame.moveTop(std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height() + 1)));
    m_side = side;
    // The middle of the anchor in the popover's own coordinates: an anchor centre at 500 and a
    // frame starting at 400 give 100.5, the half being the middle of the pixel.
    const double along = (side == Edge::bottom || side == Edge::top) ? anchor.center().x() + 0.5 - frame.left()
                                                                     : anchor.center().y() + 0.5 - frame.top();
    const double length = (side == Edge::bottom || side == Edge::top) ? frame.width() : frame.height();
    m_arrowAt = std::clamp(along, popoverRadius + arrowHalf + 2, length - popoverRadius - arrowHalf - 2);
    setFixedSize(frame.size());
    move(frame.topLeft());
    // bubble() reads the side, the arrow position and the widget's size, so the mask can only be
    // made after all three are set.
    setMask(QRegion(bubble().toFillPolygon().toPolygon(), Qt::WindingFill));
    update();
}

// The outline of body and arrow in widget coordinates, used for both the mask and the border. The
// body gives up arrowDepth on the side facing the anchor, and the arrow's tip reaches the widget's
// edge there.
QPainterPath Popover::bubble() const
{
    QRectF body = QRectF(rect());
    QPolygonF arrow;
    const double a = m_arrowAt;
    switch (m_side) {
    case Edge::bottom:
        body.setTop(body.top() + arrowDepth);
        arrow << QPointF(a - arrowHalf, body.top()) << QPointF(a, 0) << QPointF(a + arrowHalf, body.top());
        break;
    case Edge::top:
        body.setBottom(body.bottom() - arrowDepth);
        arrow << QPointF(a - arrowHalf, body.bottom()) << QPointF(a, height())
              << QPointF(a + arrowHalf, body.bottom());
        break;
    case Edge::trailing:
        body.setLeft(body.left() + arrowDepth);
        arrow << QPointF(body.left(), a - arrowHalf) << QPointF(0, a) << QPointF(body.left(), a + arrowHalf);
        break;
    case Edge::leading:
        body.setRight(body.right() - arrowDepth);
        arrow << QPointF(body.right(), a - arrowHalf) << QPointF(width(), a)
              << QPointF(body.right(), a + arrowHalf);
        break;
    }
    QPainterPath path;
    path.addRoundedRect(body, popoverRadius, popoverRadius);
    QPainterPath tip;
    tip.addPolygon(arrow);
    tip.closeSubpath();
    // United into one outline, so no border line is drawn between the arrow and the body.
    return path.united(tip).simplified();
}

void Popover::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // With WA_OpaquePaintEvent Qt does not clear the background first, so the whole rectangle is
    // filled here.
    p.fillRect(rect(), Palette::surface());
    // Half the line falls outside the mask, so a pixel of edge shows all round.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withOpacity(Palette::primary(), 0.2), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(bubble());
}

void Popover::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Popover::closeEvent(QCloseEvent *event)
{
    finish();
    QWidget::closeEvent(event);
}

void Popover::hideEvent(QHideEvent *event)
{
    // close() also hides the widget, while a plain hide() sends no close event; handling both
    // covers each way out, and m_finished keeps it to one signal.
    finish();
    QWidget::hideEvent(event);
}

void Popover::finish()
{
    if (m_finished)
        return;
    // Set before the signal, so a slot that closes or hides the popover again does not emit it
    // twice.
    m_finished = true;
    emit closed();
    // Once the popup has let go of the keys (after this event), they go back to the window.
    if (m_anchor) {
        QPointer<QWidget> window = m_anchor->window();
        // The timer is tied to the window, not to the popover: it still fires if the popover is
        // deleted in the meantime, and is dropped if the window goes.
        QTimer::singleShot(0, window, [window] { returnFocus(window); });
    }
}

} // namespace Plenwick
