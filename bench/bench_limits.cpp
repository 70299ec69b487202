/*
 * Times the listing of installed applications, first from entries held in memory and then from
 * desktop files in a temporary folder, and after that the per-second refresh of the limits screen.
 * Both listings use the same generated names and the same tracked applications. The screen
 * benchmark prepares usage, limits and a running focus before its loop, which then holds just a
 * clock step, a refresh and the event processing that paints.
 */
#include "BenchApp.h"

#include "app/limits/LimitsView.h"
#include "app/shared/InstalledApps.h"
#include "app/state/Limits.h"
#include "app/state/Tracker.h"
#include "platform/fake/FakeServices.h"
#include "platform/linux/XdgDesktopEntries.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include <benchmark/benchmark.h>

namespace {

QString appName(int i)
{
    // Mixed case and numbers, as real names have, so the collation does real work.
    static const char *const words[] = {"Text", "editor", "Mail", "player", "Photo", "chat", "Web", "notes"};
    // The word pair repeats after 64 values, so the number is what keeps names distinct: 10 gives
    // "Mail editor 10" and 74 gives "Mail editor 74".
    return QStringLiteral("%1 %2 %3").arg(QLatin1String(words[i % 8]), QLatin1String(words[(i / 8) % 8])).arg(i);
}

// 300 applications, the way a full desktop has them, and the 40 the tracker counted.
QList<Tracking::AppRecord> counted()
{
    QList<Tracking::AppRecord> apps;
    // Ids 280 to 299 are also among the 300 installed applications and 300 to 319 are not, so the
    // listing meets both kinds.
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
    // QFile creates no missing folders, so this one has to exist before the files are opened.
    QDir().mkpath(folder);
    for (int i = 0; i < 300; ++i) {
        QFile f(folder + QStringLiteral("/org.example.App%1.desktop").arg(i));
        if (!f.open(QIODevice::WriteOnly))
            state.SkipWithError("cannot write the desktop files");
        // With the en_GB locale the Name[de] line has to be passed over in favour of the plain
        // Name.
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

// One second of the limits screen with 20 limits, each with use today: the per-second refresh,
// and the repaint of what it changed.
void BM_LimitsRefresh20(benchmark::State &state)
{
    ensureBenchApplication();
    Platform::FakeServices fakes;
    fakes.clock.setNow(QDateTime(QDate(2026, 12, 21), QTime(14, 20), QTimeZone::utc()));
    QTemporaryDir dir;
    const QTimeZone zone = QTimeZone::utc();
    const Tracking::Instant now = Tracking::Instant::fromDateTime(fakes.clock.now());
    Tracking::UsageStore usage;
    Tracking::LimitSettings settings;
    // The key comes from the fake clock's own time, so the generated hours belong to the day the
    // screen shows as today.
    const QString day = Tracking::UsageStore::dayKey(now, zone);
    for (int i = 0; i < 20; ++i) {
        const QString id = QStringLiteral("org.example.App%1").arg(i);
        usage.apps.append({id, appName(i)});
        Tracking::HourList hours(24, 0);
        // Hours 8 to 13 all lie before the clock's 14:20, and each value stays below 600:
        // application 7 at hour 13 gets 848 % 600 = 248.
        for (int h = 8; h < 14; ++h)
            hours[h] = (i * 97 + h * 13) % 600;
        usage.days[day].insert(id, hours);
        settings.limits.append({id, appName(i), 15 + 15 * (i % 8), i % 2 == 0});
        fakes.desktopEntries.list.append({id, appName(i), {}, {}, false});
    }
    settings.focusApps = {{QStringLiteral("org.example.App1"), appName(1)}, {QStringLiteral("org.example.App2"), appName(2)}};
    settings.startFocus(60, now - 600);
    (void)usage.save(dir.filePath(QStringLiteral("usage.json")));
    Plenwick::Limits limits(fakes.services(), Plenwick::LimitsOptions{dir.filePath(QStringLiteral("limits.json")), zone});
    limits.setSettings(settings);
    Plenwick::Tracker::Options options;
    // This is the path the store was saved to above, the one link between the generated usage and
    // the tracker, so the save has to come first.
    options.file = dir.filePath(QStringLiteral("usage.json"));
    options.calendar = zone;
    options.check = [](Tracking::Instant, Plenwick::Tracker &) {};
    Plenwick::Tracker tracker(fakes.services(), options);
    Plenwick::LimitsView view(limits, tracker, fakes.clock,
                              Plenwick::LocalCalendar(zone, QLocale(QLocale::English, QLocale::UnitedKingdom)),
                              fakes.desktopEntries);
    view.resize(1180, 1600);
    view.show();
    // Handles the events of the first show here, which keeps them out of the timed loop.
    QCoreApplication::processEvents();
    for (auto _ : state) {
        fakes.clock.advance(1);
        view.refresh();
        // Repaints requested through update() wait in the event queue, so without this call the
        // loop would leave out their painting.
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_LimitsRefresh20)->Unit(benchmark::kMicrosecond);

} // namespace
