#pragma once

#include "rigs/ViewRig.h"

#include "app/state/Model.h"
#include "app/state/ViewTypes.h"

#include <QTest>

#include <optional>

// Helpers of the classic Today tests, on a ViewRig (sample data at 14:20, the sample clock at 860).
namespace Classic {

// The sample plan's block of that title.
inline Plenwick::PlanBlock block(const Plenwick::Model &model, const QString &title)
{
    for (const Plenwick::PlanBlock &b : model.plan())
        if (b.title == title)
            return b;
    qFatal("no block %s", qPrintable(title));
}

// A block of the plan replaced by one of these times (and the rest kept).
inline void setTimes(Plenwick::Model &model, const QString &title, double start, double end)
{
    model.changePlan([&](QList<Plenwick::PlanBlock> &plan) {
        for (Plenwick::PlanBlock &b : plan)
            if (b.title == title) {
                b.start = start;
                b.end = end;
            }
    });
}

// Moves the rig's clock so that the sample clock reads `minute`.
inline void sampleClockAt(ViewRig &rig, double minute)
{
    rig.fakes.clock.setNow(rig.model->opened().addMSecs(qint64((minute - 860) * 60'000)));
}

} // namespace Classic
