/*
 * Places three habit rings in a row and ties two of them to the model's read and water values. A
 * click writes a raised, capped value to the model and leaves the ring alone; the model's change
 * signal then runs refresh(), which sets text and progress for both.
 */
#include "app/shared/SampleRings.h"

#include "app/look/Palette.h"
#include "app/shared/HabitRing.h"
#include "app/state/Model.h"

#include <QHBoxLayout>

#include <algorithm>
#include <cmath>

namespace Plenwick {

namespace {

// The detail texts spell out 20 and 3 themselves, so a changed target must be changed there too.
constexpr double pagesTarget = 20;
constexpr double litresTarget = 3;

// Returns a function, so the colour is worked out at each call and not fixed when the ring is
// made.
std::function<QColor()> colourOf(bool accentOnly, quint32 dark, quint32 light)
{
    if (accentOnly)
        return [] { return Palette::accent(); };
    return [dark, light] { return adaptiveColor(dark, light); };
}

} // namespace

QString SampleRings::readDetail(const Model &model)
{
    // Truncation never counts an unfinished page: 7.9 reads as "7 of 20".
    return QString::number(qint64(std::trunc(model.read()))) + QStringLiteral(" of 20");
}

QString SampleRings::waterDetail(const Model &model)
{
    return model.calendar().locale().toString(model.water()) + QStringLiteral(" of 3 L");
}

SampleRings::SampleRings(Model &model, bool accentOnly, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_gym = new HabitRing(QStringLiteral("Gym"), QStringLiteral("12 days"), QStringLiteral("dumbbell.fill"), 1,
                          colourOf(accentOnly, 0x57BB93, 0x3E9E78), {}, this);
    // Progress is a fraction of the target, 8 pages giving 0.4. The cap makes a click at 19 pages
    // give 20, not 21.
    m_read = new HabitRing(QStringLiteral("Read"), readDetail(model), QStringLiteral("book.fill"),
                           model.read() / pagesTarget, colourOf(accentOnly, 0xE3B94F, 0xD9A72E),
                           [this] { m_model.setRead(std::min(m_model.read() + 2, pagesTarget)); }, this);
    m_water = new HabitRing(QStringLiteral("Water"), waterDetail(model), QStringLiteral("drop.fill"),
                            model.water() / litresTarget, colourOf(accentOnly, 0x3A93CC, 0x0B5C8F),
                            [this] { m_model.setWater(std::min(m_model.water() + 0.25, litresTarget)); }, this);
    for (HabitRing *ring : {m_gym, m_read, m_water})
        row->addWidget(ring, 1);
    connect(&model, &Model::readChanged, this, &SampleRings::refresh);
    connect(&model, &Model::waterChanged, this, &SampleRings::refresh);
}

void SampleRings::refresh()
{
    m_read->setProgress(readDetail(m_model), m_model.read() / pagesTarget);
    m_water->setProgress(waterDetail(m_model), m_model.water() / litresTarget);
}

} // namespace Plenwick
