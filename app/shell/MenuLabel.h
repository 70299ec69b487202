#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

namespace Plenwick {

class Model;

// The menu-bar label: whether a focus session runs, and the current block with the time left in
// it. Its timer hands the time to the model every 15 seconds for the whole run, with or without
// the main window, which keeps the sample clock going.
class MenuLabel : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultIntervalMs = 15'000;

    explicit MenuLabel(Model &model, int intervalMs = defaultIntervalMs, QObject *parent = nullptr);

    // The time of the last firing (at first, when the label was made); the text is drawn for it.
    const QDateTime &tick() const { return m_tick; }
    // "moon.fill" while a focus session runs at the present moment, else "sun.max".
    QString symbol() const;
    // The block current at tick: its title, ", " and the minutes left; empty without one.
    QString text() const;
    int interval() const { return m_timer.interval(); }

    // One firing: tick becomes the clock's present moment, then the model ticks with it.
    void fire();

signals:
    // Whatever the label shows may have changed.
    void changed();

private:
    Model &m_model;
    QDateTime m_tick;
    QTimer m_timer;
};

} // namespace Plenwick
