#pragma once

#include "platform/Services.h"
#include "tracking/UsageFile.h"
#include "tracking/UsageStore.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QTimer>

#include <functional>
#include <memory>

namespace Plenwick {

class Tracker;

// The limits check run by each tick, before the tick counts.
using TrackerCheck = std::function<void(Tracking::Instant now, Tracker &tracker)>;

struct TrackerOptions {
    QString file;       // empty: "Plenwick/usage.json" in the application-support folder
    QTimeZone calendar; // invalid: the system's time zone
    TrackerCheck check; // empty: the process-wide limits engine
    // The usage file is read by load(), which the application calls once its window is on the
    // screen, so that years of history do not hold up the first paint: the snapshot is empty
    // until then (then snapshotChanged() comes), and whatever needs the live record first (a
    // tick, a save, store()) reads it there and then.
    bool deferLoad = false;
};

// Counts how long each application is in front: once a second it runs the limits check and adds
// the seconds since the previous tick to the live usage store. Views read `snapshot`, a copy
// published every 10th tick and by every save; the store is saved every 60th tick, on lock,
// before sleep and when the application ends. Main thread only.
class Tracker : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)
public:
    using Check = TrackerCheck;
    using Options = TrackerOptions;

    // Shortest interval that counts as a tick with effect, and longest that is still counted.
    static constexpr double shortestTick = 0.5;
    static constexpr double longestTick = Tracking::longestGap;
    static constexpr int snapshotEvery = 10;
    static constexpr int saveEvery = 60;

    // The process-wide tracker, made on first use from the system's services.
    static Tracker &shared();

    explicit Tracker(const Platform::Services &services, Options options = {}, QObject *parent = nullptr);
    ~Tracker() override;

    // Begins counting; only the first call has an effect.
    void start();
    // Publishes the store and writes it to the usage file; a failure goes to the system log only.
    void save();

    const Tracking::UsageStore &snapshot() const { return m_snapshot; }
    // Reads the usage file into the live record, once; see TrackerOptions::deferLoad.
    void load();
    // The usage file has been read into the live record.
    bool isLoaded() const { return !m_loading; }
    void setSnapshot(const Tracking::UsageStore &snapshot);
    bool paused() const { return m_paused; }
    void setPaused(bool paused);
    // The live record; the limits check reads today's seconds from it.
    const Tracking::UsageStore &store() const
    {
        const_cast<Tracker *>(this)->load();
        return m_store;
    }
    // The application in front. Within a tick it is looked up once, and the limits check and
    // the count share that answer; outside a tick the workspace is asked.
    std::optional<Platform::RunningApplication> frontmostApplication() const;

    // The desktop's sentence for where screen time is shown when not all its windows can be
    // counted, else empty; asked afresh each time, as it may change while the app runs.
    QString countingNote() const { return m_services.workspace.countingNote(); }

    QString file() const { return m_file; }
    QTimeZone calendar() const { return m_calendar; }
    bool isRunning() const { return m_timer != nullptr; }
    bool locked() const { return m_locked; }
    qint64 ticks() const { return m_ticks; }

    // The timer's body; public so tests can drive it with a fake clock.
    void tick();
    void screenLocked();
    void screenUnlocked();
    bool displaySleepPrevented();

    // Frontmost ids that are never counted: the login and lock screen, the screen saver.
    static bool isUncounted(const QString &id);

signals:
    void snapshotChanged();
    // Every tick, once the second is in the live store: what shows per-second figures can
    // refresh here, in the same wakeup, and read the second just counted.
    void ticked();
    void pausedChanged(bool paused);

private:
    void runCheck(Tracking::Instant now);
    bool userAway(double uptime);
    // Assigns the live store to the snapshot, comparing and copying only the days changed since.
    void publish();

    Platform::Services m_services;
    QString m_file;
    QTimeZone m_calendar;
    Check m_check;

    Tracking::UsageStore m_snapshot;
    bool m_paused = false;
    Tracking::UsageStore m_store;
    std::unique_ptr<QTimer> m_timer;
    std::unique_ptr<Platform::ActivityToken> m_activity;
    Tracking::Instant m_last;
    // The same moment on the clock that counts suspend: intervals are measured there, so a wall
    // clock set back neither stops counting nor runs the check for that long.
    double m_lastUptime = 0;
    bool m_locked = false;
    qint64 m_ticks = 0;

    // The frontmost application of the running tick, once looked up.
    mutable std::optional<std::optional<Platform::RunningApplication>> m_tickFront;
    bool m_inTick = false;
    // The latest idle time asked for, and when (on the uptime clock).
    struct IdleAnswer {
        double seconds = 0;
        double at = 0;
    };
    std::optional<IdleAnswer> m_idle;
    // The snapshot holds the live store's days, each shared until the store changes it, except
    // the days in m_changedDays; false after a snapshot was assigned from outside.
    bool m_snapshotFollows = true;
    QStringList m_changedDays;
    Tracking::UsageWriter m_writer;
    // The usage file is still to be read.
    bool m_loading = false;
};

} // namespace Plenwick
