/*
 * Times Platform::writeWholeFile putting the same 1 << 20 bytes at one path in a temporary
 * directory on each pass, and reports throughput from the size given as the benchmark's argument.
 */
#include "platform/Files.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// Whole-file replacement of a usage-sized file (about 1 MB).
static void BM_WriteWholeFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Plenwick/usage.json"));
    const QByteArray contents(int(state.range(0)), 'x');
    for (auto _ : state) {
        auto error = Platform::writeWholeFile(path, contents);
        benchmark::DoNotOptimize(error);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_WriteWholeFile)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
