#pragma once

// What the tests against real Wayland compositors share: the session with its native clients, the
// services with the compositor's workspace in them, and the two scenarios every desktop must pass
// as X11 does: clients taking turns in front are counted per hour, and a used-up limit ends in the
// banner and then one request to close each of the application's windows, after which the
// application is left alone.

#include "app/state/Limits.h"
#include "app/state/Tracker.h"
#include "platform/fake/FakeServices.h"
#include "platform/linux/XdgDesktopEntries.h"
#include "state/CompositorRig.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class WaylandEnforcement {
public:
    virtual ~WaylandEnforcement() = default;

protected:
    CompositorRig rig;
    Platform::FakeServices fakes;
    std::unique_ptr<Platform::XdgDesktopEntries> entries;
    Platform::InputIdle *idle = &fakes.idle;

    // The compositor's workspace, and the request to it to give a window (by its title) the focus.
    virtual Platform::Workspace &workspace() = 0;
    virtual void activate(const QString &title) = 0;

    Platform::Services services()
    {
        return Platform::Services{Platform::Clock::system(), fakes.defaults, fakes.log, fakes.bundle, workspace(),
                                  *idle, fakes.session, fakes.power, fakes.keychain, fakes.hardwareKey,
                                  fakes.webAuth, fakes.urls, *entries, fakes.screens, fakes.haptics,
                                  fakes.appearance};
    }

    // The session of a Wayland desktop, with the names its desktop entries give the clients' app ids.
    // Empty when it is up, else what failed.
    QString startSession(bool systemBus, const char *desktop)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return QStringLiteral("dbus-daemon is not installed");
        if (const QString failed = rig.start(systemBus); !failed.isEmpty())
            return failed;
        qputenv("XDG_SESSION_TYPE", "wayland");
        qputenv("XDG_CURRENT_DESKTOP", desktop);
        for (const char *name : {"Writer", "Reader", "Editor", "Notes"})
            rig.installDesktopEntry(QStringLiteral("org.example.") + QLatin1String(name), QLatin1String(name));
        entries = std::make_unique<Platform::XdgDesktopEntries>();
        return {};
    }

    std::optional<QString> frontId() { return frontApp() ? frontApp()->bundleIdentifier : std::nullopt; }
    std::optional<Platform::RunningApplication> frontApp() { return workspace().frontmostApplication(); }

    // Brings the window to the front and waits until the workspace says so. A client's new window
    // may take a moment to reach the compositor.
    bool toFront(const QString &title, const QString &id)
    {
        QElapsedTimer t;
        t.start();
        qint64 asked = -1000;
        while (frontId() != std::optional<QString>(id) && t.elapsed() < 5000) {
            if (t.elapsed() - asked >= 500) {
                activate(title);
                asked = t.elapsed();
            }
            QTest::qWait(10);
        }
        return frontId() == std::optional<QString>(id);
    }

    // The window in front is what the compositor's helper said last; XWayland is not asked.
    void followsTheFrontWindow()
    {
        fakes.workspace.lookups = 0;
        QVERIFY(toFront(QStringLiteral("org.example.Reader 1"), QStringLiteral("org.example.Reader")));
        QCOMPARE(frontApp()->localizedName, std::optional<QString>(QStringLiteral("Reader")));
        QVERIFY(toFront(QStringLiteral("org.example.Writer 2"), QStringLiteral("org.example.Writer")));
        QVERIFY(!workspace().requestQuit(QStringLiteral("org.example.Missing")));
        QVERIFY(!fakes.workspace.lookups);
    }

    void countsEachClientPerHour()
    {
        const QString writer = QStringLiteral("org.example.Writer");
        const QString reader = QStringLiteral("org.example.Reader");
        QVERIFY(toFront(writer + QStringLiteral(" 1"), writer));
        QCOMPARE(frontApp()->localizedName, std::optional<QString>(QStringLiteral("Writer")));

        QTemporaryDir dir;
        Plenwick::Tracker tracker(services(), Plenwick::TrackerOptions{dir.filePath(QStringLiteral("usage.json")), QTimeZone::utc(),
                                                   [](Tracking::Instant, Plenwick::Tracker &) {}});
        const int firstHour = Platform::Clock::system().now().toUTC().time().hour();
        tracker.start();
        QElapsedTimer segment;
        segment.start();
        qint64 writerMs = 0;
        qint64 readerMs = 0;
        // Writer, then Reader, then Writer's other window.
        QTest::qWait(3000);
        QVERIFY(toFront(reader + QStringLiteral(" 1"), reader));
        writerMs += segment.restart();
        QTest::qWait(3000);
        QVERIFY(toFront(writer + QStringLiteral(" 2"), writer));
        readerMs += segment.restart();
        QTest::qWait(2000);
        writerMs += segment.restart();

        const Tracking::UsageStore &store = tracker.store();
        const QString day = Tracking::UsageStore::dayKey(Tracking::Instant::fromDateTime(Platform::Clock::system().now()),
                                                         QTimeZone::utc());
        const int lastHour = Platform::Clock::system().now().toUTC().time().hour();
        QCOMPARE(store.days.value(day).keys(), QStringList({reader, writer}));
        // Ticks come each second: a switch moves at most a second from one to the other.
        for (const auto &[id, ms] : {std::pair{writer, writerMs}, std::pair{reader, readerMs}}) {
            const qint64 seconds = store.daySeconds(id, day);
            QVERIFY2(qAbs(seconds - ms / 1000.0) <= 1.6,
                     qPrintable(QStringLiteral("%1: %2 s counted in %3 ms").arg(id).arg(seconds).arg(ms)));
            const Tracking::HourList hours = store.days.value(day).value(id);
            const qint64 inHours = hours.value(firstHour) + (lastHour != firstHour ? hours.value(lastHour) : 0);
            QCOMPARE(inHours, seconds);
        }
        const QList<Tracking::AppRecord> apps = store.apps;
        QVERIFY(std::any_of(apps.cbegin(), apps.cend(), [&](const Tracking::AppRecord &a) {
            return a.id == reader && a.name == QLatin1String("Reader");
        }));
    }

    void limitRows()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("windows");
        QTest::addColumn<bool>("refuse");
        QTest::newRow("asks to save and stays open") << "Editor" << 2 << true;
        QTest::newRow("closes") << "Notes" << 1 << false;
    }

    void limitEndsInBannerThenOneCloseToEachWindow()
    {
        QFETCH(QString, name);
        QFETCH(int, windows);
        QFETCH(bool, refuse);
        const QString id = QStringLiteral("org.example.") + name;
        CompositorRig::Client *app = rig.client(id, windows, refuse);
        QVERIFY(app);

        // A minute's limit, used up already today.
        QTemporaryDir dir;
        const QString usage = dir.filePath(QStringLiteral("usage.json"));
        Tracking::UsageStore used;
        used.add(Tracking::Instant::fromDateTime(Platform::Clock::system().now()), id, name, 60, QTimeZone::utc());
        QVERIFY(!used.save(usage));
        Plenwick::Limits limits(services(), Plenwick::LimitsOptions{dir.filePath(QStringLiteral("limits.json")), QTimeZone::utc()});
        limits.changeSettings([&](Tracking::LimitSettings &s) { s.set({id, name, 1, true}); });

        QVERIFY(toFront(id + QStringLiteral(" 1"), id));
        Plenwick::Tracker tracker(services(), Plenwick::TrackerOptions{usage, QTimeZone::utc(), [&limits](Tracking::Instant now, Plenwick::Tracker &t) {
                                                       limits.check(now, t);
                                                   }});
        tracker.start();

        QTRY_VERIFY_WITH_TIMEOUT(limits.banner().isShowing(), 5000);
        QElapsedTimer sinceBanner;
        sinceBanner.start();
        QCOMPARE(limits.banner().title(), QStringLiteral("Time's up for ") + name);
        QCOMPARE(limits.banner().message(), name + QStringLiteral(" will be asked to quit in 10 seconds."));
        for (int w = 1; w <= windows; ++w)
            QCOMPARE(app->closes(w), 0);

        const auto eachAskedOnce = [&] {
            for (int w = 1; w <= windows; ++w)
                if (app->closes(w) != 1)
                    return false;
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(eachAskedOnce(), 15000);
        QVERIFY2(sinceBanner.elapsed() >= 8500, qPrintable(QString::number(sinceBanner.elapsed())));
        QCOMPARE(limits.asked(), std::optional<QString>(id));

        // One request each, never a second one, and never forced: a program that refused stays.
        QTest::qWait(3000);
        QVERIFY2(eachAskedOnce(), qPrintable(app->lines.join(QLatin1Char(','))));
        if (refuse) {
            QVERIFY(app->running());
            QCOMPARE(frontId(), std::optional<QString>(id));
        } else {
            QTRY_VERIFY(!app->running());
        }
    }
};
