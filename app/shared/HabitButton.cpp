/*
 * Shows one habit as a round badge and, depending on its kind, makes it a control that logs a
 * step, opens an amount entry or runs a timer. The constructor settles the kind of control, and
 * the tooltip, click, menu and refresh code branch on it. The badge is worked out once from the
 * value passed in, while the timer is read live from the store. The running time is a label in the
 * parent widget, as it reaches below this button, so placeElapsed() has to follow moves, shows and
 * parent changes.
 */
#include "app/shared/HabitButton.h"

#include "account/Day.h"
#include "account/Edits.h"
#include "app/look/Fonts.h"
#include "app/look/Palette.h"
#include "app/look/Symbols.h"
#include "app/look/TintLabel.h"
#include "app/look/Widgets.h"
#include "app/shared/HabitText.h"
#include "app/shared/ViewSupport.h"
#include "app/state/AccountStore.h"
#include "app/state/Model.h"
#include "platform/Clock.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Plenwick {

namespace {

const QString clearText = QStringLiteral("Clear Today");

// The clickable circle of a habit button: the badge is its child; over the badge it draws the
// stop disc while its timer runs, and its focus ring.
class HabitControl : public QAbstractButton {
public:
    HabitControl(int size, QWidget *parent) : QAbstractButton(parent), m_size(size)
    {
        setFixedSize(size, size);
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
    }

    void setStopping(bool stopping)
    {
        // Returns before touching the cover when nothing changes. Otherwise the cover must exist,
        // so makeCover() has to run before the first change.
        if (m_stopping == stopping)
            return;
        m_stopping = stopping;
        m_cover->update();
    }
    bool stopping() const { return m_stopping; }

    // The layer above the badge.
    void makeCover()
    {
        // Called after the badge is made, and raised so that it lies on top of it. The geometry is
        // set once, which is enough because the control has a fixed size.
        m_cover = new Cover(this);
        m_cover->setGeometry(rect());
        m_cover->raise();
    }

protected:
    bool hitButton(const QPoint &pos) const override
    {
        // Only the circle takes clicks. In a control of 40, the corner is about 28.3 from the
        // centre, more than the radius of 20, and misses.
        const QPointF d = QPointF(pos) - QRectF(rect()).center();
        return std::hypot(d.x(), d.y()) <= m_size / 2.0;
    }
    // QAbstractButton requires a paintEvent(), but the child badge and cover do all the drawing.
    void paintEvent(QPaintEvent *) override {}
    void focusInEvent(QFocusEvent *event) override
    {
        // The focus ring is drawn by the cover, a separate widget, so it needs its own repaint
        // when the focus comes or goes.
        QAbstractButton::focusInEvent(event);
        if (m_cover)
            m_cover->update();
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QAbstractButton::focusOutEvent(event);
        if (m_cover)
            m_cover->update();
    }

private:
    class Cover : public QWidget {
    public:
        explicit Cover(HabitControl *control) : QWidget(control), m_control(control)
        {
            // The cover spans the whole control; without this it would take the clicks meant for
            // the button below.
            setAttribute(Qt::WA_TransparentForMouseEvents);
            hideFromAccessibility(this);
        }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const QRectF r = QRectF(rect());
            if (m_control->stopping()) {
                p.setPen(Qt::NoPen);
                p.setBrush(Palette::accentDeep());
                p.drawEllipse(r);
                // The symbol takes 36 percent of the width but at least 10: a control of 40 gives
                // 14.4, while one of 24 would give 8.64 and gets 10.
                const double s = std::max(10.0, r.width() * 0.36);
                Symbols::paint(p, QRectF(r.center().x() - s / 2, r.center().y() - s / 2, s, s), QStringLiteral("stop.fill"),
                               Qt::white);
            }
            if (showsFocus(m_control)) {
                p.setPen(QPen(withOpacity(Palette::accent(), 0.6), 2));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(r.adjusted(1, 1, -1, -1));
            }
        }

    private:
        HabitControl *m_control;
    };

    int m_size;
    bool m_stopping = false;
    Cover *m_cover = nullptr;
};

// Shown in the popover until the application hands over the real amount entry.
QWidget *amountStandIn(const Account::HabitRow &habit, std::function<void()> dismiss)
{
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("amountStandIn"));
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(plainLabel(QStringLiteral("Add to ") + habit.name, form));
    auto *close = new QPushButton(QStringLiteral("Close"), form);
    // The callback is copied into the connection, because the parameter is gone by the time the
    // button is clicked.
    QObject::connect(close, &QPushButton::clicked, form, [dismiss] {
        if (dismiss)
            dismiss();
    });
    column->addWidget(close);
    return form;
}

QString elapsed(qint64 seconds)
{
    // A start later than the clock's present time counts as 0. Hours appear only when needed: 65
    // seconds read 1:05 and 3725 read 1:02:05.
    seconds = std::max<qint64>(seconds, 0);
    const qint64 h = seconds / 3600;
    const qint64 m = seconds / 60 % 60;
    const qint64 s = seconds % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

} // namespace

// --- HabitBadge -------------------------------------------------------------------------------

HabitBadge::HabitBadge(const Account::HabitRow &habit, std::optional<double> value, int size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_progress(habitProgress(habit, value))
    , m_done(Account::isDone(habit, value))
    , m_symbol(habitSymbol(habit))
{
    // Progress, done state and symbol were fixed in the initialisers, so this badge does not
    // follow later changes to the habit.
    setObjectName(QStringLiteral("habitBadge"));
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hideFromAccessibility(this);
}

void HabitBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Disabling a widget disables its children too, so when refresh() turns the button off because
    // another timer runs, the badge fades with it.
    if (!isEnabled())
        p.setOpacity(0.45);
    constexpr double line = 4;
    const QRectF box = QRectF(rect());
    // A pen is centred on its path. Moving the path in by half the line keeps the outer half of
    // the ring inside the widget.
    const QRectF ring = box.adjusted(line / 2, line / 2, -line / 2, -line / 2);
    if (m_done) {
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::accentDeep());
        p.drawEllipse(box);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Palette::hairline(), line, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(ring);
    // drawArc() counts in sixteenths of a degree, with positive angles running anticlockwise from
    // three o'clock. The start at 1440 is therefore the top, and a progress of 0.25 spans -1440, a
    // quarter turn clockwise.
    if (m_progress > 0) {
        p.setPen(QPen(Palette::accent(), line, Qt::SolidLine, Qt::RoundCap));
        // From the top, clockwise.
        p.drawArc(ring, 90 * 16, -qRound(m_progress * 360 * 16));
    }
    const double s = m_size * 0.36;
    Symbols::paint(p, QRectF(box.center().x() - s / 2, box.center().y() - s / 2, s, s), m_symbol,
                   m_done ? QColor(Qt::white) : Palette::accent());
}

// --- HabitButton ------------------------------------------------------------------------------

HabitButton::HabitButton(Model &model, const Account::HabitRow &habit, std::optional<double> value, int size,
                         AmountMaker amount, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_store(*model.account())
    , m_habit(habit)
    , m_value(value)
    , m_size(size)
    , m_amount(std::move(amount))
{
    // The initialisers dereference model.account(), so an account must exist before a habit button
    // is made.
    setObjectName(QStringLiteral("habitButton"));
    setFixedSize(size, size);
    // A habit without a kind is treated as a check.
    const QString kind = habit.kind.value_or(QStringLiteral("check"));
    if (kind == QLatin1String("timer")) {
        m_control = Control::timer;
    } else if (kind == QLatin1String("progress")) {
        m_control = Control::amount;
    } else {
        // m_step holds a value whenever the control is a step, which text() and makeMenu() rely on
        // when they dereference it. A habit for which no step can be found becomes a bare badge
        // that cannot be clicked.
        m_step = Account::step(habit);
        m_control = m_step ? Control::step : Control::bare;
    }

    if (m_control == Control::bare) {
        m_badge = new HabitBadge(habit, value, size, this);
    } else {
        auto *control = new HabitControl(size, this);
        control->setObjectName(QStringLiteral("habitControl"));
        // The badge becomes a child of the control, so it is disabled along with it, and it is
        // made before the cover that has to lie above it.
        m_badge = new HabitBadge(habit, value, size, control);
        control->makeCover();
        m_button = control;
        connect(control, &QAbstractButton::clicked, this, &HabitButton::activate);
        // A disabled button swallows its context-menu events; the wrapper takes them first.
        control->installEventFilter(this);
    }

    m_tick.setInterval(1000);
    // Only the time under the badge moves each second; the rest changes with the timer itself.
    connect(&m_tick, &QTimer::timeout, this, &HabitButton::placeElapsed);
    // The timer may be started or stopped from somewhere else, such as another habit's button, so
    // a timer button listens to the store rather than only to its own clicks.
    if (m_control == Control::timer)
        connect(&m_store, &AccountStore::timerChanged, this, &HabitButton::refresh);
    refresh();
}

HabitButton::~HabitButton()
{
    // An open menu or entry goes with this button; it must not report closing to a half-gone one.
    if (m_menu)
        m_menu->disconnect(this);
    if (m_popover)
        m_popover->disconnect(this);
    // The time label hangs in the holder; it goes with this button.
    delete m_elapsed;
}

// With no timer running, both this and runsElsewhere() are false, so neither is simply the
// opposite of the other.
bool HabitButton::runsHere() const { return m_store.timer() && m_store.timer()->habit == m_habit.id; }
bool HabitButton::runsElsewhere() const { return m_store.timer() && m_store.timer()->habit != m_habit.id; }

QString HabitButton::today() const { return todayOf(m_model); }

// Serves as both tooltip and accessible name, and says what a click would do now. A check done
// today reads Untick; a step of 2 for a habit named Water reads Add 2 to Water.
QString HabitButton::text() const
{
    const QString &name = m_habit.name;
    switch (m_control) {
    case Control::bare:
        return {};
    case Control::step:
        if (m_habit.kind.value_or(QStringLiteral("check")) == QLatin1String("check"))
            return (Account::isDone(m_habit, m_value) ? QStringLiteral("Untick ") : QStringLiteral("Tick ")) + name;
        return QStringLiteral("Add ") + m_model.calendar().locale().toString(*m_step) + QStringLiteral(" to ") + name;
    case Control::amount:
        return QStringLiteral("Add to ") + name;
    case Control::timer:
        if (runsHere())
            return QStringLiteral("Stop the ") + name + QStringLiteral(" timer");
        if (runsElsewhere())
            return QStringLiteral("Another timer is running");
        return QStringLiteral("Start the ") + name + QStringLiteral(" timer");
    }
    return {};
}

QString HabitButton::elapsedText() const
{
    if (m_control != Control::timer || !runsHere())
        return {};
    // Reckoned from the stored start each time instead of counting ticks, so late or missed ticks
    // do not make it drift.
    return elapsed(m_store.timer()->started.secsTo(m_model.clock().now()));
}

void HabitButton::refresh()
{
    // A bare badge has no button and nothing to refresh.
    if (!m_button)
        return;
    const QString t = text();
    m_button->setToolTip(plainTip(t));
    m_button->setAccessibleName(t);
    if (m_control != Control::timer)
        return;
    m_button->setEnabled(!runsElsewhere());
    const bool running = runsHere();
    // The cast holds because the constructor only ever stores a HabitControl in m_button.
    static_cast<HabitControl *>(m_button)->setStopping(running);
    // An active tick is left alone, since starting it again would begin its second anew.
    if (running && !m_tick.isActive())
        m_tick.start();
    else if (!running)
        m_tick.stop();
    // Also called after stopping: the elapsed text is empty then, and the label gets hidden.
    placeElapsed();
}

void HabitButton::placeElapsed()
{
    const QString t = elapsedText();
    QWidget *holder = parentWidget();
    if (t.isEmpty() || !holder || isHidden()) {
        if (m_elapsed)
            m_elapsed->hide();
        return;
    }
    // The label must live in the same parent as the button, whose coordinates place it. After a
    // move to another parent, the old one is dropped and a new one made there.
    if (!m_elapsed || m_elapsed->parentWidget() != holder) {
        delete m_elapsed;
        auto *label = new TintLabel([] { return Palette::accent(); }, holder);
        label->setObjectName(QStringLiteral("habitElapsed"));
        label->setFont(Fonts::equalDigits(Fonts::sized(10, QFont::DemiBold)));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setAlignment(Qt::AlignCenter);
        m_elapsed = label;
    }
    m_elapsed->setText(t);
    // Sized before it is placed, since the position below depends on its width and height.
    m_elapsed->adjustSize();
    // Centred under the badge, its bottom 12 below the control's.
    const QRect g = geometry();
    // The two +1 make up for QRect counting its last pixel as part of itself. For a button of 40
    // at 10, 10 and a label 30 by 12, center().x() is 29 and bottom() is 49, so the label goes to
    // 15, 50 and ends at 62, 12 below the button's edge at 50.
    m_elapsed->move(g.center().x() - m_elapsed->width() / 2 + 1, g.bottom() + 1 + 12 - m_elapsed->height());
    m_elapsed->show();
    m_elapsed->raise();
}

void HabitButton::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // The label is not a child of this button, so it does not move along by itself.
    placeElapsed();
}

void HabitButton::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeElapsed();
}

void HabitButton::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Hidden directly rather than through placeElapsed(): when only a parent was hidden,
    // isHidden() is still false here and the label would be shown again.
    if (m_elapsed)
        m_elapsed->hide();
}

bool HabitButton::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // Looked at after the base class has handled the event; parentWidget() already names the new
    // parent, so the label can be sorted out against it.
    if (event->type() == QEvent::ParentChange)
        placeElapsed();
    return handled;
}

void HabitButton::activate()
{
    switch (m_control) {
    case Control::bare:
        return;
    case Control::step:
        m_store.step(m_habit);
        return;
    case Control::amount:
        openEntry();
        return;
    case Control::timer:
        // Stops only its own timer and starts one only when none runs. While another habit's timer
        // is running, a call does nothing.
        if (runsHere())
            m_store.stopTimer();
        else if (!m_store.timer())
            m_store.startTimer(m_habit.id);
        return;
    }
}

void HabitButton::openEntry()
{
    // One entry at a time: a further click while it is open changes nothing.
    if (m_popover)
        return;
    auto *popover = new Popover(m_button ? static_cast<QWidget *>(m_button) : this, Popover::Edge::bottom);
    popover->setObjectName(QStringLiteral("amountPopover"));
    // The amount entry may keep the dismiss function longer than the popover lives. The guarded
    // pointer turns null then, and a late call does nothing.
    QPointer<Popover> guard(popover);
    const std::function<void()> dismiss = [guard] {
        if (guard)
            guard->close();
    };
    // With nothing logged yet, the entry starts from 0.
    const double value = m_value.value_or(0);
    popover->setContent(m_amount ? m_amount(m_habit, value, dismiss) : amountStandIn(m_habit, dismiss));
    // Closed any way: the entry is over.
    connect(popover, &Popover::closed, popover, &QObject::deleteLater);
    // Runs once the popover is really gone, following closed and the deferred deletion; the
    // destructor cuts this connection first.
    connect(popover, &QObject::destroyed, this, &HabitButton::idle);
    m_popover = popover;
    popover->popup();
}

QMenu *HabitButton::makeMenu()
{
    // A bare badge and an amount habit have no menu, and showMenu() passes that on as false.
    if (m_control == Control::bare || m_control == Control::amount)
        return nullptr;
    auto *menu = new QMenu(this);
    // A missing value and 0 both mean there is nothing to take back, so the entries are shown but
    // disabled.
    const bool any = m_value && *m_value > 0;
    // A check has a single step, so clearing covers it; only other step habits get the entry that
    // takes one step off. With a step of 5 it logs -5.
    if (m_control == Control::step && m_habit.kind.value_or(QStringLiteral("check")) != QLatin1String("check")) {
        const double step = *m_step;
        QAction *take = menu->addAction(QStringLiteral("Take ") + m_model.calendar().locale().toString(step) + QStringLiteral(" Off"));
        take->setEnabled(any);
        connect(take, &QAction::triggered, this, [this, step] { logAmount(-step); });
    }
    QAction *clear = menu->addAction(clearText);
    clear->setEnabled(any);
    connect(clear, &QAction::triggered, this, &HabitButton::clearToday);
    return menu;
}

void HabitButton::contextMenuEvent(QContextMenuEvent *event)
{
    if (!showMenu(event->globalPos()))
        event->ignore();
}

bool HabitButton::eventFilter(QObject *watched, QEvent *event)
{
    // True ends the event here once the menu is up. False lets the control handle it as usual,
    // which is what happens for an amount habit.
    if (watched == m_button && event->type() == QEvent::ContextMenu)
        return showMenu(static_cast<QContextMenuEvent *>(event)->globalPos());
    return QWidget::eventFilter(watched, event);
}

bool HabitButton::showMenu(const QPoint &globalPos)
{
    QMenu *menu = makeMenu();
    if (!menu)
        return false;
    // popup() returns while the menu is still open, so the menu cannot be deleted here. It deletes
    // itself on closing, and idle follows from that.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu, &QObject::destroyed, this, &HabitButton::idle);
    m_menu = menu;
    menu->popup(globalPos);
    return true;
}

void HabitButton::logAmount(double amount)
{
    const QString day = today();
    // Used only to learn the table and id of the day's log row; the 0 in its patch is not written.
    const Account::Change row = Account::log(m_habit, day, 0);
    // Copied so that the function given to the store holds no pointer to this button. The sum is
    // made from the fields the store passes in, not from m_value, which is only the value at
    // construction.
    const Account::HabitRow habit = m_habit;
    m_store.edit(row.table, row.id,
                 [amount, habit, day](const Sync::Data &fields) { return AccountStore::adding(amount, habit, day, fields); });
}

void HabitButton::clearToday()
{
    // The day's log set to 0 outright: the same row whatever its value was.
    const Account::Change row = Account::log(m_habit, today(), 0);
    const Sync::Data patch = row.patch;
    // Ignores the fields it is given, unlike logAmount(), so repeating it gives the same result.
    m_store.edit(row.table, row.id, [patch](const Sync::Data &) { return patch; });
}

} // namespace Plenwick
