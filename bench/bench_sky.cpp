#include "app/classictoday/NowCard.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <benchmark/benchmark.h>

namespace {

// One frame of the now card's sky at the card's size in the Today screen of a 1280 by 840 window:
// the mesh at the frame's phase, rasterised at a quarter of the size and scaled into the card.
void BM_SkyFrame(benchmark::State &state)
{
    const QRectF card(0, 0, 750, 172);
    QImage target(card.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    QPainterPath shape;
    shape.addRoundedRect(card, 18, 18);
    double t = 1000;
    for (auto _ : state) {
        Plenwick::Mesh mesh;
        mesh.points = Plenwick::Sky::points(t);
        mesh.colors = Plenwick::Sky::palette(false);
        QPainter p(&target);
        Plenwick::paintSky(p, shape, card, mesh);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
        t += 0.01; // 50 ms of phase
    }
}
// The raster engine may hand parts of a fill to worker threads: count the whole process.
BENCHMARK(BM_SkyFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace
