#pragma once

#include "app/state/LocalCalendar.h"
#include "app/state/ViewTypes.h"

#include <QDate>
#include <QList>

namespace Plenwick {

// The applications of the sample data, ids 0 to 4.
const QList<TrackedApp> &sampleApps();

// The sample day; every call gives fresh random ids.
QList<PlanBlock> makeSamplePlan();
QList<TaskItem> makeSampleTasks();
QList<ActualBlock> makeSampleRecorded();

// The day the sample usage days count back from.
QDate sampleDate();

// A seeded 64-bit linear congruential generator (Knuth's MMIX constants), so every
// start of the application draws the same sample figures.
class SampleGenerator {
public:
    explicit SampleGenerator(quint64 seed = 42) : m_state(seed) {}
    // The next value from 0 up to, not including, 1: the state's top 31 bits times 2^-31.
    double next();
    quint64 state() const { return m_state; }

private:
    quint64 m_state;
};

// The 29 sample days: id i is i days before the sample date, day 0 is empty.
QList<DayUsage> makeSampleDays(const LocalCalendar &calendar);

} // namespace Plenwick
