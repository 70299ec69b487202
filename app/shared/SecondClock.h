#pragma once

#include <QObject>
#include <QTimer>

namespace Plenwick {

class Tracker;

// A screen's once-a-second beat. While the tracker counts, the beat is the tracker's own tick,
// so a screen that refreshes every second shares the wakeup the tracker takes anyway (and reads
// the second just counted) instead of waking the process a second time each second. When no
// tick has come for a second and a half (the tracker not started, or stopped), a timer of its
// own beats instead, once a second, until the ticks come back.
class SecondClock : public QObject {
    Q_OBJECT
public:
    explicit SecondClock(Tracker &tracker, QObject *parent = nullptr);

    // The stand-in timer runs: no tick has come lately.
    bool isStandingIn() const { return m_own.interval() == standInMs && m_own.isActive(); }

    static constexpr int standInMs = 1000;
    static constexpr int waitMs = 1500;

signals:
    void beat();

private:
    void tracked();
    void own();

    QTimer m_own;
};

} // namespace Plenwick
