#include "app/limits/InstalledApps.h"
#include "platform/fake/FakeScreens.h"
#include "platform/linux/XdgDesktopEntries.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString appName(int i)
{
    // Mixed case and numbers, as real names have, so the collation does real work.
    static const char *const words[] = {"Text", "editor", "Mail", "player", "Photo", "chat", "Web", "notes"};
    return QStringLiteral("%1 %2 %3").arg(QLatin1String(words[i % 8]), QLatin1String(words[(i / 8) % 8])).arg(i);
}

// 300 applications, the way a full desktop has them, and the 40 the tracker counted.
QList<Tracking::AppRecord> counted()
{
    QList<Tracking::AppRecord> apps;
    for (int i = 280; i < 320; ++i)
        apps.append({QStringLiteral("org.example.App%1").arg(i), appName(i)});
    return apps;
}

void BM_InstalledAppsIndex(benchmark::State &state)
{
    Platform::MemoryDesktopEntries entries;
    for (int i = 0; i < 300; ++i)
        entries.list.append({QStringLiteral("org.example.App%1").arg(i), appName(i), {}, {}, i % 25 == 0});
    const QList<Tracking::AppRecord> tracked = counted();
    const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    for (auto _ : state)
        benchmark::DoNotOptimize(Plenwick::installedApps(entries, tracked, locale));
}
BENCHMARK(BM_InstalledAppsIndex)->Unit(benchmark::kMillisecond);

// The whole of what opening a sheet costs: the 300 desktop files read again, then the scan.
void BM_InstalledAppsFolders(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("applications"));
    QDir().mkpath(folder);
    for (int i = 0; i < 300; ++i) {
        QFile f(folder + QStringLiteral("/org.example.App%1.desktop").arg(i));
        if (!f.open(QIODevice::WriteOnly))
            state.SkipWithError("cannot write the desktop files");
        f.write("[Desktop Entry]\nType=Application\nName=" + appName(i).toUtf8() + "\nName[de]=Anwendung "
                + QByteArray::number(i) + "\nComment=Does things\nIcon=org.example.App" + QByteArray::number(i)
                + "\nExec=app%U\nCategories=Utility;\n");
    }
    Platform::XdgDesktopEntries entries({folder}, QStringLiteral("en_GB.UTF-8"));
    const QList<Tracking::AppRecord> tracked = counted();
    const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    for (auto _ : state)
        benchmark::DoNotOptimize(Plenwick::installedApps(entries, tracked, locale));
}
BENCHMARK(BM_InstalledAppsFolders)->Unit(benchmark::kMillisecond);

} // namespace
