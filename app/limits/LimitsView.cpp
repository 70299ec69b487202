/*
 * Runs the limits and focus screen: it turns the settings and the clock into what the three cards
 * show, and turns their clicks into changed settings. Data goes round in one direction: an action
 * reads the settings, changes a copy and stores it, and refresh() reads them again and hands each
 * card its part. The static functions compute texts and states from their arguments alone, apart
 * from a small cache of formatted times. The sheets and the confirmation are children of the
 * window or of its presenter, so the screen tracks them by m_picking, m_ending and m_confirmation
 * and closes them when it goes.
 */
#include "app/limits/LimitsView.h"

#include "app/limits/AddLimitSheet.h"
#include "app/limits/AppList.h"
#include "app/limits/LimitsCards.h"
#include "app/look/Look.h"
#include "app/look/ScreenHeader.h"
#include "app/look/SheetPresenter.h"
#include "app/shared/SecondClock.h"
#include "app/state/Limits.h"
#include "app/state/Tracker.h"
#include "platform/Clock.h"
#include "tracking/Checked.h"

#include <QGridLayout>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace Plenwick {

using Tracking::AppLimit;
using Tracking::Instant;
using Tracking::LimitedApp;
using Tracking::LimitSettings;

namespace {

// Lays out one widget at most `widest` wide, centred across the width and at the top, as tall as
// its width needs.
class CentredColumn final : public QLayout {
public:
    // Passing the parent to QLayout installs this as that widget's layout, so the creator need not
    // keep the pointer.
    CentredColumn(QWidget *parent, int widest) : QLayout(parent), m_widest(widest)
    {
        setContentsMargins(0, 0, 0, 0);
    }
    // A layout owns its items but not their widgets: the framed widget belongs to its parent and
    // is not deleted here.
    ~CentredColumn() override { delete m_item; }

    void addItem(QLayoutItem *item) override
    {
        // There is room for one item, so a second replaces the first instead of leaking it.
        delete m_item;
        m_item = item;
    }
    int count() const override { return m_item ? 1 : 0; }
    QLayoutItem *itemAt(int index) const override { return index == 0 ? m_item : nullptr; }
    QLayoutItem *takeAt(int index) override
    {
        if (index != 0)
            return nullptr;
        // Ownership passes to the caller, and the slot is emptied so that the destructor does not
        // delete the item again.
        return std::exchange(m_item, nullptr);
    }
    QSize sizeHint() const override
    {
        return m_item ? m_item->sizeHint().boundedTo(QSize(m_widest, QLAYOUTSIZE_MAX)) : QSize();
    }
    QSize minimumSize() const override { return m_item ? m_item->minimumSize() : QSize(); }
    QSize maximumSize() const override { return {QLAYOUTSIZE_MAX, QLAYOUTSIZE_MAX}; }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }
    bool hasHeightForWidth() const override { return m_item && m_item->hasHeightForWidth(); }
    int heightForWidth(int width) const override
    {
        // Asks for the height at the width the item will really get. At 1600 with a limit of 1240
        // the item wraps its text at 1240, so asking for 1600 could give too small a height.
        // setGeometry() must cap the width in the same way.
        return m_item ? m_item->heightForWidth(std::min(width, m_widest)) : 0;
    }
    void setGeometry(const QRect &r) override
    {
        QLayout::setGeometry(r);
        if (!m_item)
            return;
        const int w = std::min(r.width(), m_widest);
        int h = m_item->hasHeightForWidth() ? m_item->heightForWidth(w) : m_item->sizeHint().height();
        h = std::max(h, m_item->minimumSize().height());
        // The spare width is halved: in a rectangle 1600 wide with a limit of 1240, the item
        // starts 180 in from the left. In a narrower rectangle the offset is 0 and the item fills
        // the width.
        m_item->setGeometry(QRect(r.x() + (r.width() - w) / 2, r.y(), w, h));
    }

private:
    QLayoutItem *m_item = nullptr;
    int m_widest;
};

} // namespace

// ---- The screen

QString LimitsView::rawValue(Picking picking)
{
    // These strings are the keys under which sheets are presented and dismissed, so both calls
    // must get them from here.
    switch (picking) {
    case Picking::limit: return QStringLiteral("limit");
    case Picking::focus: return QStringLiteral("focus");
    case Picking::bedtime: return QStringLiteral("bedtime");
    }
    return {};
}

LimitsView::LimitsView(Limits &limits, Tracker &tracker, Platform::Clock &clock, LocalCalendar calendar,
                       Platform::DesktopEntries &entries, QWidget *parent)
    : QWidget(parent)
    , m_limits(limits)
    , m_tracker(tracker)
    , m_clock(clock)
    , m_calendar(std::move(calendar))
    , m_entries(entries)
{
    setObjectName(QStringLiteral("limitsView"));
    auto *header = new ScreenHeader(this);
    header->setTitle(QStringLiteral("Limits and focus"));
    header->setSubtitle(QStringLiteral("For this computer only. Your phone keeps its own."));
    QAction *add = header->addAction(QStringLiteral("Add Limit"), QStringLiteral("plus"),
                                     QStringLiteral("Add a daily limit for an app"));
    connect(add, &QAction::triggered, this, [this] { setPicking(Picking::limit); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *content = new QWidget;
    // The column installs itself as the layout of the content, which is why content->layout()
    // works just below.
    new CentredColumn(content, widest);
    m_frame = new QWidget(content);
    m_frame->setObjectName(QStringLiteral("frame"));
    content->layout()->addWidget(m_frame);
    m_grid = new QGridLayout(m_frame);
    m_grid->setContentsMargins(24, 24, 24, 24);
    m_grid->setSpacing(18);

    m_main = new QWidget(m_frame);
    m_main->setObjectName(QStringLiteral("mainColumn"));
    auto *column = new QVBoxLayout(m_main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    m_focus = new LimitsParts::FocusCard(*this, m_main);
    m_limitsCard = new LimitsParts::LimitsCard(*this, m_main);
    column->addWidget(m_focus);
    column->addWidget(m_limitsCard);
    m_bedtime = new LimitsParts::BedtimeCard(*this, m_frame);

    // QScrollArea::setWidget() takes ownership of the content and turns its background filling on,
    // so the loop that turns it off has to come after this call. The content also needs its layout
    // before it is handed over.
    m_scroll->setWidget(content);
    // The screen stands on the window's backdrop.
    for (QWidget *w : {static_cast<QWidget *>(m_scroll), m_scroll->viewport(), content})
        w->setAutoFillBackground(false);
    layout->addWidget(m_scroll);
    // A first arrangement from whatever width the screen has now; resizeEvent() corrects it once
    // the real size is known.
    arrange(width() >= wideFrom);

    connect(&m_limits, &Limits::settingsChanged, this, &LimitsView::refresh);
    connect(&Look::notifier(), &Look::Notifier::changed, this, [this] { update(); });
    // Every second, with the tracker's tick: the limits' figures come from the second it counted.
    m_timer = new SecondClock(m_tracker, this);
    connect(m_timer, &SecondClock::beat, this, &LimitsView::refresh);
    // The cards were built with empty texts, so they are filled once here and need not wait for
    // the first beat.
    refresh();
}

LimitsView::~LimitsView()
{
    // The screen's sheet and confirmation go with it.
    if (m_confirmation)
        m_confirmation->close();
    // m_picking is cleared before the dismissal, so the sheet's close handler finds nothing left
    // to reset on a screen that is being destroyed.
    if (m_picking) {
        const Picking p = *m_picking;
        m_picking.reset();
        SheetPresenter::of(this).dismiss(rawValue(p));
    }
}

Instant LimitsView::now() const { return Instant::fromDateTime(m_clock.now()); }

QString LimitsView::appNames(const QList<LimitedApp> &apps, const QLocale &locale)
{
    QStringList names;
    names.reserve(apps.size());
    for (const LimitedApp &app : apps)
        names << app.name;
    return locale.createSeparatedList(names);
}

QString LimitsView::lengthLabel(qint64 minutes)
{
    // 45 gives "45 min", 60 gives "1 hour" and 120 gives "2 hours".
    if (minutes > 59)
        return minutes == 60 ? QStringLiteral("1 hour") : QString::number(minutes / 60) + QStringLiteral(" hours");
    return QString::number(minutes) + QStringLiteral(" min");
}

QString LimitsView::timeText(Instant t, const QLocale &locale, const QTimeZone &zone)
{
    // The screen asks every second for times of day that change once a minute, and the zone's
    // conversion and the locale's formatting are most of its refresh: the last few answers are
    // kept, by the minute (zones are whole minutes off, the short format shows no seconds).
    struct Known {
        double minute = 0;
        QLocale locale;
        QTimeZone zone;
        QString text;
    };
    // Shared by all callers and without a lock, so calls must stay on one thread. A refresh asks
    // for at most two times, the start label's and the title's, so four entries hold them with
    // room for a change of minute.
    static std::array<Known, 4> known;
    static std::size_t next = 0;
    // Rounds down to the whole minute: 119.9 seconds gives 1 and 120 gives 2. Unlike a cast, floor
    // also does this for instants before the reference.
    const double minute = std::floor(t.sinceReference / 60.0);
    for (const Known &k : known) {
        // An empty text marks an entry that was never filled; without that test its default minute
        // 0 could match a real one.
        if (!k.text.isEmpty() && k.minute == minute && k.locale == locale && k.zone == zone)
            return k.text;
    }
    QString text = locale.toString(t.toDateTime().toTimeZone(zone).time(), QLocale::ShortFormat);
    // Replaces the entry written longest ago, in the order 0, 1, 2, 3 and back to 0, no matter
    // which was read last.
    known[next] = {minute, locale, zone, text};
    next = (next + 1) % known.size();
    return text;
}

FocusCardState LimitsView::focusState(const LimitSettings &settings, Instant now, qint64 length, const QLocale &locale,
                                      const QTimeZone &zone)
{
    FocusCardState s;
    const std::optional<Tracking::FocusSession> &session = settings.session;
    // A session is over at the very instant of its end, even if the settings still hold it. A
    // break counts only inside a running session, so onBreak implies running and both later reads
    // of the session are valid.
    s.running = session && session->until > now;
    s.onBreak = s.running && session->breakUntil && *session->breakUntil > now;
    s.idleLine = settings.focusApps.isEmpty()
        ? QStringLiteral("Choose the apps that pull you away. They close while you focus.")
        : QStringLiteral("Closes ") + appNames(settings.focusApps, locale) + QStringLiteral(". You get three short breaks.");
    // Instants count in seconds, so the minutes are multiplied by 60: a length of 60 chosen at
    // 14:10 ends at 15:10. The label is made while a session runs too, though its face is hidden
    // then.
    s.startLabel = QStringLiteral("Start until ") + timeText(now + double(length) * 60.0, locale, zone);
    s.canStart = !settings.focusApps.isEmpty();
    // The running fields keep their defaults here, so two idle states differ only by what the idle
    // face shows.
    if (!s.running)
        return s;
    s.title = s.onBreak ? QStringLiteral("On a break until ") + timeText(*session->breakUntil, locale, zone)
                        : QStringLiteral("Focusing until ") + timeText(session->until, locale, zone);
    // The time left always counts to the session's end, breaks included, and never shows below 1m.
    const double remaining = std::max((session->until - now) / 60.0, 1.0);
    // The floor of 0 keeps a used count above the allowance from showing as a negative number of
    // breaks.
    const qint64 left = std::max<qint64>(Tracking::Checked::sub(Tracking::breaksPerSession, session->breaksUsed), 0);
    s.line = durationText(remaining) + QStringLiteral(" to go. ") + QString::number(left)
        + (left == 1 ? QStringLiteral(" break") : QStringLiteral(" breaks")) + QStringLiteral(" left.");
    s.canBreak = !s.onBreak && left > 0;
    return s;
}

LimitRowState LimitsView::limitRow(const AppLimit &limit, qint64 usedSeconds)
{
    using namespace Tracking;
    LimitRowState s;
    // With 30 minutes allowed and 1200 seconds used, the allowance is 1800, 600 seconds are left
    // and the progress is about 0.67. At 2000 seconds used, left stops at 0, the time is up and
    // the progress stays at 1.
    const qint64 allowance = Checked::mul(limit.minutes, 60);
    const qint64 left = std::max<qint64>(Checked::sub(allowance, usedSeconds), 0);
    s.timeUp = left == 0;
    s.left = s.timeUp ? QStringLiteral("Time's up") : durationText(double(left) / 60.0) + QStringLiteral(" left");
    // An allowance of zero shows a full bar, which also avoids dividing by it.
    s.progress = allowance <= 0 ? 1.0 : std::clamp(double(usedSeconds) / double(allowance), 0.0, 1.0);
    s.used = durationText(double(usedSeconds) / 60.0) + QStringLiteral(" used today");
    s.minutes = durationText(double(limit.minutes));
    s.canClose = canBlock(limit.id);
    return s;
}

void LimitsView::setLength(qint64 minutes)
{
    if (minutes == m_length)
        return;
    m_length = minutes;
    // Refreshes at once so that the start label's end time follows the click. The length is state
    // of this screen and is not stored in the settings before a session starts.
    refresh();
}

void LimitsView::setPicking(std::optional<Picking> picking)
{
    if (picking == m_picking)
        return;
    const std::optional<Picking> old = m_picking;
    // Set before the old sheet is dismissed: its close handler resets m_picking only while it
    // still names that sheet, so switching from one to another keeps the new value.
    m_picking = picking;
    SheetPresenter &sheets = SheetPresenter::of(this);
    if (old)
        sheets.dismiss(rawValue(*old));
    if (!picking)
        return;
    const Picking p = *picking;
    // The sheets take what they need from the engine and the tracker, never from this screen.
    Limits *limits = &m_limits;
    Tracker *tracker = &m_tracker;
    Platform::DesktopEntries *entries = &m_entries;
    const QLocale locale = m_calendar.locale();
    // The maker holds pointers and copies, not the screen, so the engine, the tracker and the
    // entries must outlive the sheet. The list of tracked apps is read when the maker runs, not
    // when it is created.
    SheetPresenter::Maker make = [p, limits, tracker, entries, locale](QWidget *window) -> QDialog * {
        const QList<Tracking::AppRecord> tracked = tracker->snapshot().apps;
        if (p == Picking::limit)
            return new AddLimitSheet(*limits, *entries, tracked, locale, window);
        const bool focus = p == Picking::focus;
        AppChooser::Chosen chosen;
        chosen.get = [limits, focus] { return focus ? limits->settings().focusApps : limits->settings().bedtimeApps; };
        chosen.set = [limits, focus](const QList<LimitedApp> &apps) {
            // Reads the settings afresh for every change and replaces one list in them, so
            // whatever else changed while the sheet was open is kept.
            LimitSettings s = limits->settings();
            (focus ? s.focusApps : s.bedtimeApps) = apps;
            limits->setSettings(s);
        };
        return new AppChooser(focus ? QStringLiteral("Closed during focus") : QStringLiteral("Closed at bedtime"),
                              std::move(chosen), *entries, tracked, locale, window);
    };
    // The sheet can outlive the screen, hence the guarded pointer. The comparison leaves m_picking
    // alone when another sheet has been chosen meanwhile.
    sheets.present(rawValue(p), std::move(make), [self = QPointer<LimitsView>(this), p] {
        if (self && self->m_picking == p)
            self->m_picking.reset();
    });
}

void LimitsView::setEnding(bool ending)
{
    if (ending == m_ending)
        return;
    m_ending = ending;
    // Rejecting the box runs the finished handler below with no button clicked, so the session
    // goes on. When the box is already gone there is nothing to close.
    if (!ending) {
        if (m_confirmation)
            m_confirmation->reject();
        return;
    }
    auto *box = new QMessageBox(window());
    box->setObjectName(QStringLiteral("endFocusConfirmation"));
    // The box deletes itself after closing, and the guarded m_confirmation then becomes null by
    // itself.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::NoIcon);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(QStringLiteral("End this focus session early?"));
    box->setText(QStringLiteral("End this focus session early?"));
    QPushButton *end = box->addButton(QStringLiteral("End Focus"), QMessageBox::DestructiveRole);
    QPushButton *keep = box->addButton(QStringLiteral("Keep Going"), QMessageBox::RejectRole);
    // Return ends the session, while Escape or closing the box counts as "Keep Going".
    box->setDefaultButton(end);
    box->setEscapeButton(keep);
    // Every way of closing the box ends up here, and only a click on "End Focus" ends the session.
    // m_ending is reset first, so the confirmation can be opened again.
    connect(box, &QMessageBox::finished, this, [this, box, end] {
        const bool confirmed = box->clickedButton() == end;
        m_ending = false;
        if (confirmed)
            endFocus();
    });
    m_confirmation = box;
    // open() returns at once, unlike exec(), so the screen goes on refreshing while the question
    // stands.
    box->open();
}

void LimitsView::startFocus()
{
    // One instant serves both the end of the old session and the start of the new one, and both
    // changes are stored together in a single write.
    const Instant t = now();
    LimitSettings s = m_limits.settings();
    // A session that ran out before the enforcement tick ended it is recorded, not dropped.
    if (s.session)
        s.endFocus(t);
    s.startFocus(m_length, t);
    m_limits.setSettings(s);
}

void LimitsView::takeBreak(qint64 minutes)
{
    LimitSettings s = m_limits.settings();
    s.takeBreak(minutes, now());
    m_limits.setSettings(s);
}

void LimitsView::endFocus()
{
    LimitSettings s = m_limits.settings();
    s.endFocus(now());
    m_limits.setSettings(s);
}

void LimitsView::changeLimit(const QString &id, const std::function<void(AppLimit &)> &change)
{
    LimitSettings s = m_limits.settings();
    const auto it = std::find_if(s.limits.cbegin(), s.limits.cend(), [&](const AppLimit &l) { return l.id == id; });
    // The limit may have been removed since its row was drawn; then nothing is changed or stored.
    if (it == s.limits.cend())
        return;
    // The change is made on a copy and given back through set(), because the iterator only reads
    // the list.
    AppLimit limit = *it;
    change(limit);
    s.set(limit);
    m_limits.setSettings(s);
}

void LimitsView::setMinutes(qint64 minutes, const QString &id)
{
    changeLimit(id, [minutes](AppLimit &l) { l.minutes = minutes; });
}

void LimitsView::setBlock(bool block, const QString &id)
{
    changeLimit(id, [block](AppLimit &l) { l.block = block; });
    // A change that stored nothing still puts the switch back where the settings are.
    refresh();
}

void LimitsView::removeLimit(const QString &id)
{
    LimitSettings s = m_limits.settings();
    // Removes every limit with that id, whereas changeLimit() looks up only the first.
    s.limits.removeIf([&](const AppLimit &l) { return l.id == id; });
    m_limits.setSettings(s);
}

void LimitsView::setBedtimeOn(bool on)
{
    LimitSettings s = m_limits.settings();
    s.bedtimeOn = on;
    m_limits.setSettings(s);
    // Like setBlock(), refreshes even if storing changed nothing, so the switch ends up where the
    // settings are.
    refresh();
}

void LimitsView::refresh()
{
    // One instant and one copy of the settings serve all the cards, so they cannot disagree within
    // a refresh.
    const Instant t = now();
    const LimitSettings s = m_limits.settings();
    m_focus->show(focusState(s, t, m_length, m_calendar.locale(), m_calendar.zone()), m_length);
    const Tracking::UsageStore &store = m_tracker.store();
    const QTimeZone zone = m_tracker.calendar();
    // The function refers to local variables of this method, so the card may call it only during
    // show() and must not keep it. Today's use is counted in the tracker's zone.
    m_limitsCard->show(s.limits, [&](const QString &id) { return store.seconds(id, t, zone); });
    m_bedtime->show(s);
}

void LimitsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The switch happens exactly at wideFrom: 820 stacks the cards and 821 puts them side by side.
    arrange(event->size().width() >= wideFrom);
}

void LimitsView::arrange(bool wide)
{
    // m_wide starts as false, so without m_arranged a first call for a narrow screen would return
    // here and leave the grid empty.
    if (m_arranged && wide == m_wide)
        return;
    m_wide = wide;
    m_arranged = true;
    // Both cards leave the grid before they are placed again, since adding a widget anew does not
    // move its old item. On the first call there is nothing to remove.
    m_grid->removeWidget(m_main);
    m_grid->removeWidget(m_bedtime);
    if (wide) {
        // Aligned to the top, so the shorter side keeps its own height and is not stretched to
        // match the other.
        m_grid->addWidget(m_main, 0, 0, Qt::AlignTop);
        m_grid->addWidget(m_bedtime, 0, 1, Qt::AlignTop);
        m_bedtime->setFixedWidth(bedtimeWidth);
        m_grid->setColumnStretch(0, 1);
    } else {
        m_grid->addWidget(m_main, 0, 0);
        m_grid->addWidget(m_bedtime, 1, 0);
        // setFixedWidth() sets the minimum and the maximum alike, so both are undone here;
        // otherwise the stacked card would stay 290 wide.
        m_bedtime->setMinimumWidth(0);
        m_bedtime->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

} // namespace Plenwick
