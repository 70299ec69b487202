/*
 * Sizes and paints the sheet's custom controls and turns their keys and clicks into actions. Text
 * comes in through syncText() and goes out through Qt's own edit signals, while the picker reports
 * a choice through chosen(). Both kinds of field paint one shared style and clear their palette's
 * base so that it shows through. Return is used up here only when a field has its own action or
 * the key starts a new line; otherwise it travels up the parents to the dialog. Field and button
 * sizes are worked out from the current font, so painting and size hints have to change together.
 */
#include "app/signin/SignInParts.h"

#include "app/look/Fonts.h"
#include "app/look/Motion.h"
#include "app/look/Palette.h"
#include "app/look/Symbols.h"
#include "app/look/TintLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Plenwick {

namespace {

// Also the corner radius of the primary and outlined buttons, so fields and buttons in one column
// match.
constexpr double fieldRadius = 11;
constexpr int fieldPadX = 12;
// Counts in the text margins and again in the height formulas of both field classes; a change in
// only one place would clip or shift the text.
constexpr int fieldPadY = 10;

bool isReturn(const QKeyEvent *event)
{
    // Qt reports the main key as Key_Return and the keypad's as Key_Enter; both must act alike.
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// The field style: primary at 5 % in a rounded rectangle, a 1 px border at 12 % inside it.
void paintFieldStyle(QPainter &p, const QRectF &rect)
{
    p.setRenderHint(QPainter::Antialiasing);
    // A 1 px pen is centred on its path, so the path moves in by half a pixel to fill whole
    // pixels. In a field 100 px wide it runs from 0.5 to 99.5 and the border covers the first and
    // last pixel columns.
    const QRectF r = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withOpacity(Palette::primary(), 0.12), 1));
    p.setBrush(withOpacity(Palette::primary(), 0.05));
    p.drawRoundedRect(r, fieldRadius, fieldRadius);
}

// The fields paint their own fill; the style's base would cover it.
void clearBase(QWidget *w)
{
    // Starts from an empty palette, so only Base is overridden and the other roles still come from
    // the parent or the application.
    QPalette pal;
    pal.setColor(QPalette::Base, Qt::transparent);
    w->setPalette(pal);
}

QFont buttonFont() { return Fonts::sized(13, QFont::DemiBold); }

} // namespace

// --- Fields ---------------------------------------------------------------------------------

SignInField::SignInField(const QString &placeholder, QWidget *parent) : QLineEdit(parent)
{
    setFrame(false);
    setPlaceholderText(placeholder);
    // The placeholder disappears once text is typed, so the same words also serve as the name that
    // screen readers use.
    setAccessibleName(placeholder);
    setFont(Fonts::body());
    // QLineEdit keeps 2 px of its own on each side.
    setTextMargins(fieldPadX - 2, fieldPadY, fieldPadX - 2, fieldPadY);
    // The style paints its own border; the native macOS focus ring would be drawn around it.
    setAttribute(Qt::WA_MacShowFocusRect, false);
    clearBase(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SignInField::syncText(const QString &text)
{
    // setText() does not emit textEdited, so a value pushed in from outside is not reported back
    // as the user's typing.
    if (this->text() != text)
        setText(text);
}

QSize SignInField::sizeHint() const
{
    // The height comes from the font and the padding instead of the platform style: a font 17 px
    // high gives 17 + 20 + 2 = 39. The vertical size policy is fixed, so this is the height the
    // layout uses.
    return QSize(QLineEdit::sizeHint().width(), fontMetrics().height() + 2 * fieldPadY + 2);
}

QSize SignInField::minimumSizeHint() const { return QSize(QLineEdit::minimumSizeHint().width(), sizeHint().height()); }

void SignInField::paintEvent(QPaintEvent *event)
{
    {
        // The inner scope ends this painter before the base class opens its own; two painters may
        // not be active on one widget at once.
        QPainter p(this);
        paintFieldStyle(p, rect());
    }
    // Draws text, selection and cursor over the fill just painted, which stays visible because the
    // base colour is transparent.
    QLineEdit::paintEvent(event);
}

void SignInField::keyPressEvent(QKeyEvent *event)
{
    if (isReturn(event) && m_onReturn) {
        // One action per press: the field's own, and the default button does not also run.
        event->accept();
        // The action runs whatever the state of the sheet's buttons, so any condition on it has to
        // be tested by the action itself.
        m_onReturn();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

SignInNoteField::SignInNoteField(const QString &placeholder, QWidget *parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setPlaceholderText(placeholder);
    setAccessibleName(placeholder);
    setFont(Fonts::body());
    // Tab leaves the note for the next control instead of typing a tab character.
    setTabChangesFocus(true);
    // A bar appearing at the fourth line would take width from the text and wrap it anew; the text
    // still scrolls with the cursor.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The padding lies outside the viewport, so a fourth line scrolls out of sight rather than
    // into the padding.
    document()->setDocumentMargin(0);
    setViewportMargins(fieldPadX, fieldPadY, fieldPadX, fieldPadY);
    clearBase(this);
    // The rounded fill is painted on the frame behind the viewport, so the viewport must not cover
    // it.
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPlainTextEdit::textChanged, this, &SignInNoteField::fit);
    // An empty note has sent no textChanged yet, so the first height is set by hand.
    fit();
}

void SignInNoteField::syncText(const QString &text)
{
    // Unlike the one-line field, setPlainText() emits textChanged even when the text is set from
    // code. The comparison stops that round trip, and it spares the cursor and undo history while
    // the user types.
    if (toPlainText() != text)
        setPlainText(text);
}

void SignInNoteField::fit()
{
    // Two lines at least, three at most; longer notes scroll within three.
    int lines = 0;
    // A block is one paragraph and may wrap to several lines, so wrapped lines are summed. A
    // paragraph wrapped to two lines and an empty one give 3. A block not laid out yet has no
    // lines and counts as one.
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        lines += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
    lines = std::clamp(lines, 2, 3);
    // The lines' own height as laid out (a pixel more than the font's line spacing with DejaVu),
    // so that three whole lines show once the text scrolls.
    const QTextLayout *first = document()->begin().layout();
    // Before the first layout there is no line to measure, so the font's height stands in.
    const qreal line = first && first->lineCount() > 0 ? first->lineAt(0).height() : QFontMetricsF(font()).height();
    // The line height is rounded up before multiplying, so no line loses a fraction. At 16.4 px a
    // line counts as 17: two lines give 34 + 20 + 2 = 56 px, three give 73.
    setFixedHeight(lines * int(std::ceil(line)) + 2 * fieldPadY + 2);
}

bool SignInNoteField::event(QEvent *event)
{
    // The frame's own paint: the field style behind the transparent viewport.
    if (event->type() == QEvent::Paint) {
        // A scroll area's paintEvent() receives the viewport's painting; the frame's own paint
        // event arrives only here. Returning true afterwards keeps the base class from drawing its
        // frame over the style.
        QPainter p(this);
        paintFieldStyle(p, rect());
        return true;
    }
    return QPlainTextEdit::event(event);
}

void SignInNoteField::keyPressEvent(QKeyEvent *event)
{
    // Alt+Return starts a new line just as Shift+Return does. Return with other modifiers, such as
    // Ctrl, counts as plain Return.
    if (isReturn(event) && !(event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier))) {
        // The note has no Return action of its own: the sheet's default button takes it.
        event->ignore();
        return;
    }
    if (isReturn(event)) {
        // The newline starts a new block, which fit() then counts as at least one line.
        insertPlainText(QStringLiteral("\n"));
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void SignInNoteField::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    // A new width wraps the text differently, so the lines are counted again. The fixed height set
    // there may cause another resize, but wrapping depends on the width alone, so the second pass
    // finds the same height and stops.
    fit();
}

// --- Buttons --------------------------------------------------------------------------------

SignInButton::SignInButton(Kind kind, const QString &title, QWidget *parent) : QPushButton(title, parent), m_kind(kind)
{
    // Push buttons inside a QDialog are auto-default unless told otherwise, and the dialog would
    // then pick one of them for Return by itself.
    setAutoDefault(false);
    setDefault(false);
    setFlat(true);
    setFont(kind == Kind::back || kind == Kind::plain ? Fonts::body() : buttonFont());
    setAccessibleName(title);
    const bool wide = kind == Kind::primary || kind == Kind::outlined || kind == Kind::link;
    setSizePolicy(wide ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Reachable by Tab but not by click, so pressing a button with the mouse leaves the focus in
    // the field being typed in.
    setFocusPolicy(Qt::TabFocus);
}

void SignInButton::setLabelOpacity(double opacity)
{
    if (m_labelOpacity == opacity)
        return;
    m_labelOpacity = opacity;
    update();
}

void SignInButton::focusInEvent(QFocusEvent *event)
{
    // The ring marks a button reached by the keyboard, not one that focus fell to.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QPushButton::focusInEvent(event);
}

QSize SignInButton::sizeHint() const
{
    // The label is painted by hand, so the room for it is added here per kind. A primary button
    // with a label 100 px wide in a font 16 px high asks for 124 by 38.
    const QFontMetrics fm(font());
    const int text = fm.horizontalAdvance(this->text());
    switch (m_kind) {
    case Kind::primary: return QSize(text + 24, fm.height() + 22);
    case Kind::outlined: return QSize(text + 24, fm.height() + 20);
    case Kind::link: return QSize(text + 8, fm.height() + 4);
    case Kind::back: return QSize(text + 20, fm.height() + 4);
    case Kind::plain: return QSize(text + 12, fm.height() + 6);
    }
    // Each listed kind has returned by now; a new kind without a case would get an invalid size.
    return {};
}

void SignInButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool down = isDown();
    // The factors multiply with each other and with the colours' own alpha. A pressed outlined
    // button draws its 0.18 border at 0.144.
    double opacity = isEnabled() ? 1.0 : 0.45;
    if (down)
        opacity *= 0.8;
    p.setOpacity(opacity);
    p.setFont(font());

    QColor label = Palette::primary();
    Qt::Alignment align = Qt::AlignCenter;
    QRectF textRect = rect();
    switch (m_kind) {
    case Kind::primary: {
        QLinearGradient warm(r.topLeft(), r.topRight());
        warm.setColorAt(0, Palette::glowYellow());
        warm.setColorAt(0.5, Palette::glowOrange());
        warm.setColorAt(1, Palette::glowPink());
        QPainterPath shape;
        // The fill has no pen, so it uses the full rectangle and not the one moved in by half a
        // pixel for strokes.
        shape.addRoundedRect(QRectF(rect()), fieldRadius, fieldRadius);
        p.fillPath(shape, warm);
        label = Palette::ink();
        break;
    }
    case Kind::outlined:
        p.setPen(QPen(withOpacity(Palette::primary(), 0.18), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, fieldRadius, fieldRadius);
        break;
    case Kind::link: label = Palette::link(); break;
    case Kind::back: {
        label = Palette::secondary();
        const double s = 12;
        Symbols::paint(p, QRectF(0, (height() - s) / 2, s, s), QStringLiteral("chevron.left"), label);
        // The chevron takes 12 px and a gap of 4, so the text starts at 16. With the 20 px that
        // sizeHint() adds, 4 px remain after it.
        textRect = QRectF(rect()).adjusted(s + 4, 0, 0, 0);
        align = Qt::AlignLeft | Qt::AlignVCenter;
        break;
    }
    case Kind::plain: label = Palette::secondary(); break;
    }
    // m_keyboardFocus keeps its value after focus leaves and is set anew only on the next
    // focus-in, so hasFocus() must be tested as well.
    if (hasFocus() && m_keyboardFocus) {
        p.setPen(QPen(withOpacity(Palette::accent(), 0.8), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), fieldRadius - 1, fieldRadius - 1);
    }
    // Set last so that it dims the label alone; border, gradient, chevron and focus ring are
    // already drawn at the button's own opacity.
    p.setOpacity(opacity * m_labelOpacity);
    p.setPen(label);
    p.drawText(textRect, align | Qt::TextSingleLine, text());
}

// --- Header, badge, picker, spinner ------------------------------------------------

SignInHeader::SignInHeader(const QString &title, const QString &subtitle, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // 24 px where the column holds the title on one line; smaller rather than in two lines.
    m_title = new FitLabel(title, Fonts::sized(24, QFont::Bold), 18, [] { return Palette::primary(); }, this);
    m_title->setObjectName(QStringLiteral("title"));
    m_subtitle = new TintLabel(subtitle, [] { return Palette::secondary(); }, this);
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    m_subtitle->setFont(Fonts::body());
    m_subtitle->setWordWrap(true);
    column->addWidget(m_title);
    column->addWidget(m_subtitle);
}

void SignInHeader::setSubtitle(const QString &subtitle)
{
    if (m_subtitle->text() != subtitle)
        m_subtitle->setText(subtitle);
}

QString SignInHeader::title() const { return m_title->text(); }
QString SignInHeader::subtitle() const { return m_subtitle->text(); }

SignInBadge::SignInBadge(const QString &symbol, QWidget *parent) : QWidget(parent), m_symbol(symbol)
{
    setFixedHeight(68);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SignInBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Centred across the width: in a column 284 px wide the disc starts at 142 - 34 = 108.
    const QRectF disc(width() / 2.0 - 34, 0, 68, 68);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(Palette::link(), 0.13));
    p.drawEllipse(disc);
    const double s = 32; // a 28 px semibold symbol fills about this square
    Symbols::paint(p, QRectF(disc.center().x() - s / 2, disc.center().y() - s / 2, s, s), m_symbol, Palette::link());
}

SignInModePicker::SignInModePicker(QWidget *parent) : QWidget(parent)
{
    setFont(Fonts::body());
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Sign in or create account"));
}

void SignInModePicker::setCreateAccount(bool createAccount)
{
    // Changes only what is shown and does not emit chosen(), so the sheet can push its state in
    // without setting off another mode change.
    if (m_create == createAccount)
        return;
    m_create = createAccount;
    update();
}

QSize SignInModePicker::sizeHint() const
{
    const QFontMetrics fm(font());
    const int w = std::max(fm.horizontalAdvance(QStringLiteral("Sign in")), fm.horizontalAdvance(QStringLiteral("Create account")));
    // Both halves get the width of the wider label. If that is 90 px, the picker asks for 2 * (90
    // + 24) = 228.
    return QSize(2 * (w + 24), fm.height() + 10);
}

QRectF SignInModePicker::segment(int index) const
{
    const double half = width() / 2.0;
    // Each half is moved in by 2 px on all sides. At a width of 284, segment 0 spans 2 to 140 and
    // segment 1 spans 144 to 282.
    return QRectF(index * half, 0, half, height()).adjusted(2, 2, -2, -2);
}

void SignInModePicker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(Palette::primary(), 0.08));
    p.drawRoundedRect(QRectF(rect()), 7, 7);
    const QRectF on = segment(m_create ? 1 : 0);
    p.setBrush(Look::isDark() ? withOpacity(Palette::primary(), 0.22) : QColor(Qt::white));
    p.drawRoundedRect(on, 5, 5);
    if (hasFocus()) {
        p.setPen(QPen(withOpacity(Palette::accent(), 0.8), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
    p.setFont(font());
    p.setPen(Palette::primary());
    p.drawText(segment(0), Qt::AlignCenter, QStringLiteral("Sign in"));
    p.drawText(segment(1), Qt::AlignCenter, QStringLiteral("Create account"));
}

void SignInModePicker::mousePressEvent(QMouseEvent *event)
{
    // The exact middle belongs to "Create account". A click reports its segment even if that was
    // already on, whereas the arrow keys report only a change.
    const bool create = event->position().x() >= width() / 2.0;
    setCreateAccount(create);
    emit chosen(create);
}

void SignInModePicker::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        const bool create = event->key() == Qt::Key_Right;
        if (create != m_create) {
            setCreateAccount(create);
            emit chosen(create);
        }
        // Both arrows are used up even when nothing changes, so they do not travel on to the
        // parent.
        return;
    }
    QWidget::keyPressEvent(event);
}

SignInSpinner::SignInSpinner(QWidget *parent) : QWidget(parent), m_timer(new QTimer(this))
{
    setFixedSize(16, 16);
    m_timer->setInterval(80);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees at 80 ms make one turn in 960 ms.
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void SignInSpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    p.setPen(QPen(withOpacity(Palette::primary(), 0.15), 2));
    p.drawEllipse(r);
    p.setPen(QPen(Palette::secondary(), 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise; the minus sign makes the 100
    // degree arc turn clockwise.
    p.drawArc(r, -m_angle * 16, 100 * 16);
}

void SignInSpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The timer runs only between show and hide, so a hidden spinner costs no wake-ups. With
    // motion off the arc is still painted, standing at its last angle.
    if (Motion::enabled())
        m_timer->start();
}

void SignInSpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

} // namespace Plenwick
