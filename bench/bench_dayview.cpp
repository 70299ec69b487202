#include "BenchApp.h"

#include "rigs/ViewRig.h"

#include "app/today/DayView.h"

#include <benchmark/benchmark.h>

namespace {

// One tick of the sample day view's clock: a second later, every card takes the new minute and
// what changed is painted.
void BM_DayViewTick(benchmark::State &state)
{
    ensureBenchApplication();
    ViewRig rig;
    Plenwick::DayView view(*rig.model, rig.fakes.services());
    view.resize(1280, 840);
    view.show();
    QCoreApplication::processEvents();
    const QDateTime start = rig.fakes.clock.now();
    qint64 second = 0;
    for (auto _ : state) {
        // Three hours of seconds, then again from 14:20, so the now line keeps moving.
        second = (second + 1) % (3 * 3600);
        rig.fakes.clock.setNow(start.addSecs(second));
        view.tick();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_DayViewTick)->Unit(benchmark::kMicrosecond);

} // namespace
