#include "app/state/Tracker.h"

#include "app/state/Limits.h"
#include "app/state/SystemServices.h"
#include "platform/Clock.h"
#include "platform/Files.h"

#include <QDeadlineTimer>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

namespace Plenwick {

namespace {

bool sameSpan(const Tracking::Span &a, const Tracking::Span &b)
{
    return a.end == b.end && a.start == b.start && (a.app.constData() == b.app.constData() || a.app == b.app);
}

// Makes `shown` equal to `live` without sharing its list: a shared list would be copied whole by
// the next addition to the live store. The spans change at the ends (old ones leave the front,
// the last grows, new ones come), so what the two still share is kept and the rest replaced.
// True when `shown` changed.
bool followSpans(std::optional<QList<Tracking::Span>> &shown, const std::optional<QList<Tracking::Span>> &live)
{
    if (!live || !shown) {
        const bool changed = live.has_value() != shown.has_value();
        if (live)
            shown.emplace(live->cbegin(), live->cend());
        else
            shown.reset();
        return changed;
    }
    if (shown->isSharedWith(*live)) {
        shown.emplace(live->cbegin(), live->cend());
        return false;
    }
    QList<Tracking::Span> &s = *shown;
    const QList<Tracking::Span> &l = *live;
    qsizetype from = 0; // spans pruned since, at the front
    if (!l.isEmpty())
        while (from < s.size() && !sameSpan(s.at(from), l.first()))
            ++from;
    qsizetype same = 0;
    while (from + same < s.size() && same < l.size() && sameSpan(s.at(from + same), l.at(same)))
        ++same;
    if (from == 0 && same == s.size() && same == l.size())
        return false;
    s.remove(0, from);
    s.resize(same);
    s.reserve(l.size());
    for (qsizetype i = same; i < l.size(); ++i)
        s.append(l.at(i));
    return true;
}

} // namespace

Tracker &Tracker::shared()
{
    static Tracker *instance = [] {
        TrackerOptions options;
        options.deferLoad = true;
        return new Tracker(systemServices(), options);
    }();
    return *instance;
}

Tracker::Tracker(const Platform::Services &services, Options options, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_file(options.file.isEmpty() ? Platform::AppSupport::file(QStringLiteral("Plenwick/usage.json"))
                                    : options.file)
    , m_calendar(options.calendar.isValid() ? options.calendar : Platform::localTimeZone())
    , m_check(std::move(options.check))
    , m_last(Tracking::Instant::fromDateTime(services.clock.now()))
    , m_lastUptime(services.clock.uptime())
{
    m_loading = true;
    if (!options.deferLoad)
        load();
}

Tracker::~Tracker() = default;

void Tracker::load()
{
    if (!m_loading)
        return;
    m_loading = false;
    m_store = Tracking::UsageStore::load(m_file, m_services.clock, m_services.log);
    const bool changed = !(m_snapshot == m_store);
    m_snapshot = m_store;
    followSpans(m_snapshot.spans, m_store.spans); // a list of its own, see followSpans()
    m_snapshotFollows = true;
    m_changedDays.clear();
    if (changed)
        emit snapshotChanged();
}

bool Tracker::isUncounted(const QString &id)
{
    return id == QLatin1String("com.apple.loginwindow") || id == QLatin1String("com.apple.ScreenSaver.Engine");
}

void Tracker::setSnapshot(const Tracking::UsageStore &snapshot)
{
    load();
    if (&snapshot == &m_store) {
        publish();
        return;
    }
    // From outside any store may come; the next publication compares it whole.
    m_snapshotFollows = false;
    if (snapshot == m_snapshot)
        return;
    m_snapshot = snapshot;
    emit snapshotChanged();
}

void Tracker::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    emit pausedChanged(paused);
}

void Tracker::start()
{
    if (m_timer)
        return;
    m_locked = m_services.session.isScreenLocked();
    connect(&m_services.session, &Platform::ScreenSession::screenLocked, this, &Tracker::screenLocked);
    connect(&m_services.session, &Platform::ScreenSession::screenUnlocked, this, &Tracker::screenUnlocked);
    // Waking needs no handler: the first tick after it finds a long interval and counts nothing.
    connect(&m_services.session, &Platform::ScreenSession::willSleep, this, &Tracker::save);
    m_activity = m_services.power.beginActivity(QStringLiteral("Counting screen time"));
    m_last = Tracking::Instant::fromDateTime(m_services.clock.now());
    m_lastUptime = m_services.clock.uptime();
    m_timer = std::make_unique<QTimer>();
    m_timer->setInterval(1000);
    // The beat starts on a whole second of the steady clock that Qt's timers keep, and a coarse
    // timer of whole seconds stays there (within its 5 %, tens of milliseconds, while the ticks
    // count the time that really passed): Qt puts its other coarse timers of whole seconds, the
    // menu label's among them, on the same instants, so they share the tracker's wakeup instead
    // of having one each.
    m_timer->setTimerType(Qt::CoarseTimer);
    connect(m_timer.get(), &QTimer::timeout, this, &Tracker::tick);
    constexpr qint64 second = 1'000'000'000;
    const qint64 intoSecond = QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs() % second;
    QTimer::singleShot(int((second - intoSecond) / 1'000'000) + 1, Qt::PreciseTimer, m_timer.get(),
                       [timer = m_timer.get()] { timer->start(); });
}

void Tracker::screenLocked()
{
    m_locked = true;
    save();
}

void Tracker::screenUnlocked()
{
    m_locked = false;
}

bool Tracker::displaySleepPrevented()
{
    return m_services.power.displaySleepPrevented();
}

void Tracker::runCheck(Tracking::Instant now)
{
    if (m_check)
        m_check(now, *this);
    else
        Limits::shared().check(now, *this);
}

std::optional<Platform::RunningApplication> Tracker::frontmostApplication() const
{
    if (!m_inTick)
        return m_services.workspace.frontmostApplication();
    if (!m_tickFront)
        m_tickFront = m_services.workspace.frontmostApplication();
    return *m_tickFront;
}

bool Tracker::userAway(double uptime)
{
    // Idle time grows by at most the time that passes, so an answer of i seconds rules out both
    // thresholds for a while: nobody is asked until i plus the time since could reach one. The
    // question comes a few seconds early, as an answer may itself be a moment old.
    constexpr double early = 5;
    const double atMost = m_idle ? m_idle->seconds + (uptime - m_idle->at) : Tracking::mediaIdleAfter;
    if (atMost < Tracking::idleAfter - early)
        return false;
    // Short of the longer threshold, a display kept awake settles it without asking the idle time.
    std::optional<bool> keptAwake;
    if (atMost < Tracking::mediaIdleAfter - early) {
        keptAwake = displaySleepPrevented();
        if (*keptAwake)
            return false;
    }
    const double idle = m_services.idle.secondsSinceLastInput();
    m_idle = IdleAnswer{idle, uptime};
    // The power assertions are asked only once the user may be away.
    return idle >= Tracking::idleAfter && Tracking::isIdle(idle, keptAwake ? *keptAwake : displaySleepPrevented());
}

void Tracker::tick()
{
    // Counting starts once the record is in; a tick that comes first waits for it, so that
    // nothing is lost and nothing counted twice.
    load();
    const Tracking::Instant now = Tracking::Instant::fromDateTime(m_services.clock.now());
    const double uptime = m_services.clock.uptime();
    const double elapsed = uptime - m_lastUptime;
    ++m_ticks;

    if (elapsed >= shortestTick) {
        m_last = now;
        m_lastUptime = uptime;
        m_inTick = true;
        const auto tickDone = qScopeGuard([this] {
            m_inTick = false;
            m_tickFront.reset();
        });
        if (!m_locked)
            runCheck(now);
        if (elapsed <= longestTick && !m_paused && !m_locked) {
            const std::optional<Platform::RunningApplication> front = frontmostApplication();
            if (front) {
                const QString name = front->localizedName.value_or(QString());
                const QString id = front->bundleIdentifier && !front->bundleIdentifier->isEmpty()
                    ? *front->bundleIdentifier
                    : name;
                if (!id.isEmpty() && !isUncounted(id) && !userAway(uptime)) {
                    const qint64 seconds = std::max<qint64>(1, std::llround(elapsed));
                    m_store.add(now, id, name.isEmpty() ? id : name, seconds, m_calendar);
                    const Tracking::DayKeyText day = Tracking::UsageStore::dayKeyText(now, m_calendar);
                    if (m_changedDays.isEmpty() || m_changedDays.constLast() != day.view())
                        m_changedDays.append(day.view().toString());
                }
            }
        }
    }

    if (m_ticks % saveEvery == 0)
        save();
    else if (m_ticks % snapshotEvery == 0)
        publish();
    emit ticked();
}

void Tracker::publish()
{
    if (!m_snapshotFollows) {
        // The snapshot came from outside: compared whole, then it follows the store again.
        m_changedDays.clear();
        m_snapshotFollows = true;
        const bool changed = !(m_snapshot == m_store);
        m_snapshot.apps = m_store.apps;
        m_snapshot.days = m_store.days;
        followSpans(m_snapshot.spans, m_store.spans);
        if (changed)
            emit snapshotChanged();
        return;
    }
    // The live store changes only by the ticks' additions, each of which names its day: none
    // since the last publication (paused, locked, away) leaves nothing to compare.
    if (m_changedDays.isEmpty())
        return;
    bool changed = m_snapshot.apps != m_store.apps;
    m_snapshot.apps = m_store.apps;
    changed |= followSpans(m_snapshot.spans, m_store.spans);
    for (const QString &key : std::as_const(m_changedDays)) {
        const auto live = m_store.days.constFind(key);
        const auto shown = std::as_const(m_snapshot.days).constFind(key);
        if (live == m_store.days.cend()) {
            if (shown != m_snapshot.days.cend()) {
                m_snapshot.days.remove(key);
                changed = true;
            }
            continue;
        }
        if (shown != m_snapshot.days.cend() && (shown->isSharedWith(*live) || *shown == *live))
            continue;
        m_snapshot.days.insert(key, *live);
        changed = true;
    }
    m_changedDays.clear();
    if (changed)
        emit snapshotChanged();
}

void Tracker::save()
{
    // Never an empty record over the file that is still being read.
    load();
    publish();
    if (const std::optional<QString> error = m_writer.save(m_store, m_file))
        m_services.log.line(QStringLiteral("Screen time could not be saved: ") + *error);
}

} // namespace Plenwick
