#pragma once

#include <QWidget>

namespace Plenwick {

class HabitRing;
class Model;

// The three rings of the sample habits side by side, sharing the width: "Gym" (always full),
// "Read" (pages of 20, 2 a click) and "Water" (litres of 3, 0.25 a click). Each ring has its own
// colour, or all take the accent (`accentOnly`).
class SampleRings : public QWidget {
    Q_OBJECT
public:
    SampleRings(Model &model, bool accentOnly, QWidget *parent = nullptr);

    HabitRing *gym() const { return m_gym; }
    HabitRing *read() const { return m_read; }
    HabitRing *water() const { return m_water; }

    // "8 of 20": the pages read, truncated to whole pages.
    static QString readDetail(const Model &model);
    // "1.5 of 3 L": the litres in the user's number format.
    static QString waterDetail(const Model &model);

private:
    void refresh();

    Model &m_model;
    HabitRing *m_gym;
    HabitRing *m_read;
    HabitRing *m_water;
};

} // namespace Plenwick
