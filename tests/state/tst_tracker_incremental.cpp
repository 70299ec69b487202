// The tracker's work that does not grow with history: one lookup of the front application per
// tick, idle time asked only when it could matter, snapshots that share unchanged days, and saves
// that write only what changed, always to the bytes of a full encoding.
#include "app/state/Limits.h"
#include "app/state/Tracker.h"
#include "platform/fake/FakeServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Plenwick;
using Tracking::Instant;

namespace {

const QString editor = QStringLiteral("org.example.Editor");

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QTimeZone berlin()
{
    return QTimeZone("Europe/Berlin");
}

struct Rig {
    Platform::FakeServices fakes;
    QTemporaryDir dir;
    std::unique_ptr<Limits> limits;
    std::unique_ptr<Tracker> tracker;
    // The user's last input, on the uptime clock; the fake idle time follows it.
    double lastInput = 0;

    Rig()
    {
        fakes.clock.setNow(QDateTime(QDate(2026, 3, 28), QTime(23, 58, 0), berlin()));
        fakes.workspace.setFront(editor, QStringLiteral("Editor"));
        limits = std::make_unique<Limits>(fakes.services(), LimitsOptions{dir.filePath(QStringLiteral("limits.json")), berlin()});
        start();
        lastInput = fakes.clock.uptime();
    }
    // A tracker on the same file, as a new launch makes it.
    void start(bool deferLoad = false)
    {
        tracker.reset();
        tracker = std::make_unique<Tracker>(fakes.services(), TrackerOptions{usagePath(), berlin(), [this](Instant now, Tracker &t) {
                                                                                  limits->check(now, t);
                                                                              }, deferLoad});
    }
    QString usagePath() const { return dir.filePath(QStringLiteral("Plenwick/usage.json")); }
    void tick(int n = 1, double interval = 1.0)
    {
        for (int i = 0; i < n; ++i) {
            fakes.clock.advance(interval);
            fakes.idle.seconds = fakes.clock.uptime() - lastInput;
            tracker->tick();
        }
    }
    // Ticks on to the next save.
    void tickToSave()
    {
        do
            tick();
        while (tracker->ticks() % Tracker::saveEvery != 0);
    }
    qint64 counted() const
    {
        qint64 total = 0;
        for (const Tracking::DayApps &day : tracker->store().days)
            for (const qint64 seconds : day.value(editor))
                total += seconds;
        return total;
    }
};

} // namespace

class TrackerIncrementalTest : public QObject {
    Q_OBJECT

private slots:
    void savesAreTheBytesOfAFullEncoding()
    {
        Rig rig;
        // A history to start from, with a damaged short list that the next addition fills up.
        Tracking::UsageStore history;
        for (int d = 1; d <= 30; ++d) {
            const Instant at = Instant::fromDateTime(rig.fakes.clock.now().addDays(-d));
            history.add(at, QStringLiteral("org.example.Mail"), QStringLiteral("Mail"), 600, berlin());
        }
        history.days[QStringLiteral("2026-03-28")][editor] = Tracking::HourList{1, 2, 3};
        QVERIFY(!history.save(rig.usagePath()));
        rig.start();

        const auto savedAsAWhole = [&rig](const char *step) {
            const QByteArray written = readFile(rig.usagePath());
            QVERIFY2(written == *rig.tracker->store().toJson(), step);
            QCOMPARE(Tracking::UsageStore::fromJson(written), std::optional(rig.tracker->store()));
        };

        rig.tickToSave(); // the first save writes every day
        savedAsAWhole("first save");
        rig.tickToSave(); // across midnight: a new day at the end
        QVERIFY(rig.tracker->store().days.contains(QStringLiteral("2026-03-29")));
        savedAsAWhole("across midnight");

        rig.fakes.workspace.setFront(editor, QStringLiteral("Editor (renamed)"));
        rig.tickToSave();
        savedAsAWhole("renamed application");
        rig.fakes.workspace.setFront(QStringLiteral("org.example.Chat"), QStringLiteral("Chat"));
        rig.tickToSave();
        savedAsAWhole("new application");

        // Two days later the old spans are pruned; the clocks moved while nothing was counted.
        rig.fakes.clock.advance(2 * 86400);
        rig.lastInput = rig.fakes.clock.uptime();
        rig.tickToSave();
        QVERIFY(rig.tracker->store().spans->size() < 4);
        savedAsAWhole("after a prune");

        // A day in the middle changed behind the last save (a wall clock set back a day).
        rig.fakes.clock.setNow(rig.fakes.clock.now().addDays(-1));
        rig.tickToSave();
        savedAsAWhole("an earlier day changed");

        const Tracking::UsageStore before = rig.tracker->store();
        rig.start(); // a new launch reads what the last one wrote
        QCOMPARE(rig.tracker->store(), before);
        rig.tickToSave();
        savedAsAWhole("after a restart");
    }

    // The usage file read once the window is up: the first ticks, a lock that saves at once, a
    // view that asks, whichever comes before the record is in, nothing of the history is lost
    // and nothing is counted twice.
    void historyReadAfterTheWindow_data()
    {
        QTest::addColumn<QString>("first");
        QTest::newRow("ticks at once") << "ticks";
        QTest::newRow("ticks once the record is in") << "ticks later";
        QTest::newRow("the screen locks at once") << "lock";
        QTest::newRow("a view asks for the numbers at once") << "view";
        QTest::newRow("a damaged file") << "damaged";
    }
    void historyReadAfterTheWindow()
    {
        QFETCH(QString, first);
        Rig rig;
        Tracking::UsageStore history;
        for (int d = 1; d <= 400; ++d) {
            const Instant at = Instant::fromDateTime(rig.fakes.clock.now().addDays(-d));
            history.add(at, QStringLiteral("org.example.Mail"), QStringLiteral("Mail"), 600, berlin());
            history.add(at + 700, editor, QStringLiteral("Editor"), 300, berlin());
        }
        if (first == QLatin1String("damaged")) {
            QVERIFY(QDir().mkpath(QFileInfo(rig.usagePath()).path()));
            QFile f(rig.usagePath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("{\"apps\":[");
            history = Tracking::UsageStore();
        } else {
            QVERIFY(!history.save(rig.usagePath()));
        }
        const qint64 before = [&] {
            qint64 total = 0;
            for (const Tracking::DayApps &day : history.days)
                for (const qint64 seconds : day.value(editor))
                    total += seconds;
            return total;
        }();

        rig.start(true);
        QSignalSpy published(rig.tracker.get(), &Tracker::snapshotChanged);
        QVERIFY(!rig.tracker->isLoaded());
        QCOMPARE(rig.tracker->snapshot(), Tracking::UsageStore());
        if (first == QLatin1String("ticks later")) {
            rig.tracker->load();
            QVERIFY(rig.tracker->isLoaded());
            QCOMPARE(rig.tracker->snapshot(), history);
            QCOMPARE(published.size(), 1);
        }
        if (first == QLatin1String("lock")) {
            rig.tracker->screenLocked();
            QCOMPARE(Tracking::UsageStore::fromJson(readFile(rig.usagePath())), std::optional(history));
        } else if (first == QLatin1String("view")) {
            rig.tracker->setSnapshot(rig.tracker->store());
            QCOMPARE(rig.tracker->snapshot(), history);
        } else {
            rig.tick(5);
            QCOMPARE(rig.counted(), before + 5);
            rig.tickToSave();
            QCOMPARE(Tracking::UsageStore::fromJson(readFile(rig.usagePath())), std::optional(rig.tracker->store()));
            QCOMPARE(rig.counted(), before + rig.tracker->ticks());
        }
        // The record came in once, whoever asked for it first; the window's late call changes nothing.
        QVERIFY(rig.tracker->isLoaded());
        const Tracking::UsageStore counted = rig.tracker->store();
        rig.tracker->load();
        QCOMPARE(rig.tracker->store(), counted);
        if (first == QLatin1String("damaged")) {
            const QStringList aside = QDir(QFileInfo(rig.usagePath()).path()).entryList({QStringLiteral("usage.unreadable-*.json")});
            QCOMPARE(aside.size(), 1);
        }
    }

    void oneFrontLookupPerTick()
    {
        Rig rig;
        const int before = rig.fakes.workspace.lookups;
        rig.tick(25);
        // The limits check and the count share the tick's one answer.
        QCOMPARE(rig.fakes.workspace.lookups - before, 25);
        QCOMPARE(rig.counted(), 25);
        QCOMPARE(rig.tracker->frontmostApplication()->bundleIdentifier, std::optional(editor));
    }

    void idleIsAskedOnlyWhenItCouldMatter()
    {
        Rig rig;
        // Twenty minutes without input: counted while idle is below 600 seconds, not after.
        // Asked once at the start; not again until 600 seconds of idle come near.
        rig.tick(590);
        QCOMPARE(rig.fakes.idle.queries, 1);
        rig.tick(610);
        QCOMPARE(rig.counted(), 599);
        // While away, every tick asks: the user may be back at any moment.
        const int whileAway = rig.fakes.idle.queries;
        rig.tick(1);
        QCOMPARE(rig.fakes.idle.queries, whileAway + 1);

        // Back at the keyboard: the very next tick counts again, and idle is not asked for a while.
        rig.lastInput = rig.fakes.clock.uptime();
        rig.tick(1);
        QCOMPARE(rig.counted(), 600);
        const int back = rig.fakes.idle.queries;
        rig.tick(300);
        QCOMPARE(rig.fakes.idle.queries, back);
        QCOMPARE(rig.counted(), 900);
    }

    void aDisplayKeptAwakeIsAskedEveryTickOnceIdle()
    {
        Rig rig;
        rig.fakes.power.displayKeptAwake = true;
        rig.tick(900); // a video: counted past 600 seconds of idle
        QCOMPARE(rig.counted(), 900);
        const int asked = rig.fakes.idle.queries;
        rig.fakes.power.displayKeptAwake = false; // the video ends
        rig.tick(1);
        QCOMPARE(rig.counted(), 900);
        QCOMPARE(rig.fakes.idle.queries, asked + 1);

        // Kept awake again: counted up to 1200 seconds of idle, not beyond.
        rig.fakes.power.displayKeptAwake = true;
        rig.tick(400);
        QCOMPARE(rig.counted(), 900 + 298); // idle 902 to 1199
    }

    void snapshotsShareWhatDidNotChange()
    {
        Rig rig;
        QSignalSpy published(rig.tracker.get(), &Tracker::snapshotChanged);
        rig.tick(10);
        QCOMPARE(published.size(), 1);
        QCOMPARE(rig.tracker->snapshot(), rig.tracker->store());
        // A view's copy keeps what it saw while the tracker goes on.
        const Tracking::UsageStore seen = rig.tracker->snapshot();
        const QByteArray seenText = *seen.toJson();
        rig.tick(130); // across midnight, two snapshots and a save
        QCOMPARE(*seen.toJson(), seenText);
        QCOMPARE(rig.tracker->snapshot(), rig.tracker->store());
        // The ticks between two snapshots read the list of applications, not copy it.
        rig.tick(3);
        QVERIFY(rig.tracker->snapshot().apps.isSharedWith(rig.tracker->store().apps));

        // A snapshot set from outside is replaced whole by the next publication.
        rig.tracker->setSnapshot(Tracking::UsageStore());
        while (rig.tracker->ticks() % Tracker::snapshotEvery != Tracker::snapshotEvery - 1)
            rig.tick();
        rig.tick();
        QCOMPARE(rig.tracker->snapshot(), rig.tracker->store());

        // Nothing counted in ten ticks: the snapshot is not published again.
        rig.tracker->setPaused(true);
        const qsizetype count = published.size();
        rig.tick(20);
        QCOMPARE(published.size(), count);
    }
};

QTEST_MAIN(TrackerIncrementalTest)
#include "tst_tracker_incremental.moc"
