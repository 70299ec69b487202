#pragma once

#include <QApplication>

// The one application object of the benchmark run: a QApplication on the offscreen platform, so
// that both the network benchmarks and the ones that paint widgets can run in one process.
inline void ensureBenchApplication()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "benchmarks";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives for the whole run
}
