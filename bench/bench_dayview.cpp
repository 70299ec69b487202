#include "shell/ViewRig.h"

#include "app/shell/DayView.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

// Widgets need the application object before anything else makes a plain one; it is made as the
// program starts, drawing off screen unless a platform was chosen.
const bool applicationMade = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "benchmarks";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives for the whole run
    return true;
}();

// One tick of the sample day view's clock: a second later, every card takes the new minute and
// what changed is painted.
void BM_DayViewTick(benchmark::State &state)
{
    if (!applicationMade || !qobject_cast<QApplication *>(QCoreApplication::instance())) {
        state.SkipWithError("no widget application");
        return;
    }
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
