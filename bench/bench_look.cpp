#include "app/look/Backdrop.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A frame of the Today sky: the backdrop's mesh with its inner points drifting, rasterised at
// about a quarter of a 700 by 300 card into one reused image.
void BM_SkyFrame(benchmark::State &state)
{
    const Plenwick::Mesh rest = Plenwick::backdropMesh(false);
    QImage frame(175, 75, QImage::Format_ARGB32_Premultiplied);
    double t = 0;
    for (auto _ : state) {
        Plenwick::Mesh mesh = rest;
        mesh.points[4] += QPointF(0.08 * std::sin(t), 0.06 * std::cos(t * 0.7));
        mesh.points[1] += QPointF(0.05 * std::cos(t * 1.3), 0);
        mesh.points[7] += QPointF(0.05 * std::sin(t * 0.9), 0);
        Plenwick::renderMesh(mesh, frame);
        benchmark::DoNotOptimize(frame.constBits());
        t += 0.05;
    }
}
BENCHMARK(BM_SkyFrame)->Unit(benchmark::kMicrosecond);

// The backdrop raster of a 1280 by 840 window (made once per size and look).
void BM_BackdropRaster(benchmark::State &state)
{
    const Plenwick::Mesh mesh = Plenwick::backdropMesh(true);
    QImage image(320, 210, QImage::Format_RGBA64_Premultiplied);
    for (auto _ : state) {
        Plenwick::renderMesh(mesh, image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_BackdropRaster)->Unit(benchmark::kMicrosecond);

// The backdrop of a 1280 by 840 window made from its raster: the quarter-size raster at 16 bits
// scaled up and dithered (once per size and look).
void BM_BackdropScale(benchmark::State &state)
{
    QImage raster(320, 210, QImage::Format_RGBA64_Premultiplied);
    Plenwick::renderMesh(Plenwick::backdropMesh(true), raster);
    for (auto _ : state) {
        QImage image = Plenwick::scaleRaster(raster, QSize(1280, 840));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_BackdropScale)->Unit(benchmark::kMicrosecond);

} // namespace
