/*
 * Checks the model that the screens read: its sample day, the lists copied from an account, the
 * numbers worked out from tracked usage, and the changes it makes or passes on. A Rig joins the
 * model to a fake clock, a real tracker and limits on fake services, and a fake account that
 * records calls instead of changing data. Without an email the model works on its own sample
 * lists. After FakeAccount::report() with an email it shows the account's rows, and its edits go
 * to the account and come back only with the next report. Times in blocks are minutes after
 * midnight.
 */
#include "app/state/AccountStore.h"
#include "app/state/Limits.h"
#include "app/state/Model.h"
#include "app/state/SampleData.h"
#include "app/state/Tracker.h"
#include "account/Day.h"
#include "platform/fake/FakeServices.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using namespace Plenwick;
using Tracking::Instant;

namespace {

const QTimeZone berlin("Europe/Berlin");

// The account as the model sees it, driven by the test.
class FakeAccount final : public AccountLink {
public:
    struct Edit {
        QString table;
        QString id;
        Sync::Data patch;
    };

    std::optional<QString> email() const override { return mail; }
    const Account::AccountData &data() const override { return accountData; }
    bool edit(const QString &table, const QString &id, Sync::SyncEngine::Transform transform) override
    {
        // The transform is given an empty row, so the patch holds just what the model sets itself.
        // No data changes; the test has to report() a new state.
        edits.append({table, id, transform({})});
        return true;
    }
    void toggleDone(const QUuid &id, const QString &day) override { toggles.append({id, day}); }
    void moveTask(const QUuid &id, qint64 minutes) override { moves.append({id, minutes}); }
    void follow(QObject *, std::function<void()> change, std::function<void()> seen) override
    {
        onChange = std::move(change);
        observed = std::move(seen);
    }

    // Signs in (or out, without an email) and reports the change like the store does.
    void report(std::optional<QString> email, Account::AccountData data = {})
    {
        // The new state goes in first because the callbacks read it back through email() and
        // data(). Calling an empty std::function throws, so the model must have called follow()
        // before this.
        mail = std::move(email);
        accountData = std::move(data);
        observed();
        onChange();
    }

    std::optional<QString> mail;
    Account::AccountData accountData;
    QList<Edit> edits;
    QList<QPair<QUuid, QString>> toggles;
    QList<QPair<QUuid, qint64>> moves;
    std::function<void()> onChange;
    std::function<void()> observed;
};

QUuid uuid(int n)
{
    // Pads n with zeros to twelve digits: uuid(7) ends in 000000000007. The ids stay the same
    // between calls, so a test can name a row by number.
    return QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// Date and status keep their defaults; a test that wants the row in today's lists sets the date
// itself.
Account::TaskRow task(int n, const QString &title, std::optional<QString> start, std::optional<qint64> minutes = {})
{
    Account::TaskRow row;
    row.id = uuid(n);
    row.title = title;
    row.start_time = std::move(start);
    row.duration_min = minutes;
    return row;
}

// A model on fake services in Berlin, with a tracker and limits of its own.
struct Rig {
    explicit Rig(bool animate = false, QDateTime start = QDateTime(QDate(2026, 3, 10), QTime(10, 0), berlin))
    {
        // Set before the model is made, since opened and lastTick take the clock's time at that
        // moment.
        fakes.clock.setNow(start);
        tracker = std::make_unique<Tracker>(fakes.services(),
                                            TrackerOptions{dir.filePath(QStringLiteral("usage.json")), berlin,
                                                           [](Instant, Tracker &) {}});
        limits = std::make_unique<Limits>(fakes.services(),
                                          LimitsOptions{dir.filePath(QStringLiteral("limits.json")), berlin});
        auto link = std::make_unique<FakeAccount>();
        // The model takes over the link, so this pointer is only borrowed and lasts as long as the
        // model.
        account = link.get();
        ModelEnvironment env;
        env.clock = &fakes.clock;
        env.calendar = LocalCalendar(berlin, QLocale(QLocale::German, QLocale::Germany));
        env.tracker = tracker.get();
        env.limits = limits.get();
        env.animate = animate;
        model = std::make_unique<Model>(std::move(link), env);
    }

    void signIn(Account::AccountData data = {}) { account->report(QStringLiteral("ada@example.com"), std::move(data)); }
    QString today() const { return Account::Day::today(fakes.clock.now(), berlin); }
    QDateTime at(QTime time, int days = 0) const
    {
        // The clock's moment is turned into Berlin time before its date is taken; shortly after
        // midnight in Berlin the UTC date is still the day before.
        return QDateTime(fakes.clock.now().toTimeZone(berlin).date().addDays(days), time, berlin);
    }
    // Finds a block by title because the ids differ from model to model. The result refers into
    // the model's plan, so copy it before changing the plan.
    const PlanBlock &sample(const QString &title) const
    {
        for (const PlanBlock &b : model->plan())
            if (b.title == title)
                return b;
        qFatal("no block");
    }

    QTemporaryDir dir;
    Platform::FakeServices fakes;
    std::unique_ptr<Tracker> tracker;
    std::unique_ptr<Limits> limits;
    FakeAccount *account = nullptr;
    // Declared last and so destroyed first, while the clock, tracker and limits it points to still
    // exist.
    std::unique_ptr<Model> model;
};

Tracking::Span span(const QString &app, const QDateTime &from, const QDateTime &to)
{
    return {app, Instant::fromDateTime(from), Instant::fromDateTime(to)};
}

} // namespace

class TestModel : public QObject {
    Q_OBJECT
private slots:
    void madeWithTheSampleDay()
    {
        Rig rig;
        const Model &m = *rig.model;
        QCOMPARE(m.screen(), Screen::today);
        QVERIFY(!m.adding() && !m.searching() && !m.signingIn());
        QVERIFY(!m.addingDate() && !m.editing());
        QCOMPARE(m.water(), 1.5);
        QCOMPARE(m.read(), 8.0);
        QCOMPARE(m.live(), 0.0);
        QCOMPARE(m.opened(), rig.fakes.clock.now());
        QCOMPARE(m.lastTick(), rig.fakes.clock.now());
        QCOMPARE(m.plan().size(), 7);
        QCOMPARE(m.tasks().size(), 6);
        QCOMPARE(m.recorded().size(), 7);
        QCOMPARE(m.samplePlan(), m.plan());
        QCOMPARE(m.sampleTasks(), m.tasks());
        QCOMPARE(m.past(), makeSampleDays(m.calendar()));
        QVERIFY(!m.account()); // linked to the test's account

        // The past days come out the same for both models, while the list items get new ids, so
        // ids must not be compared across models.
        Rig other;
        QCOMPARE(other.model->past(), m.past());
        QVERIFY(other.model->plan().first().id != m.plan().first().id);
        QVERIFY(other.model->tasks().first().id != m.tasks().first().id);
        QVERIFY(other.model->recorded().first().id != m.recorded().first().id);
    }

    void modelOfTheApplication()
    {
        // The model that makes its own account store starts signed out, in sample mode.
        Platform::FakeServices fakes;
        ModelEnvironment env;
        env.animate = false;
        Model model(fakes.services(), env);
        QVERIFY(model.account());
        QVERIFY(!model.account()->email());
        // 860 is 14:20, where the sample day starts whatever the real time is.
        QCOMPARE(model.nowMinute(fakes.clock.now()), 860.0);
        QVERIFY(model.canMove(model.plan().first()));
        // The store's reports reach the model: signing out puts the sample lists back.
        model.addTask(QStringLiteral("Extra"), QString());
        QCOMPARE(model.tasks().size(), 7);
        model.account()->signOut();
        QCOMPARE(model.tasks(), model.sampleTasks());
    }

    void notifications()
    {
        Rig rig;
        Model &m = *rig.model;
        QSignalSpy screen(&m, &Model::screenChanged);
        QSignalSpy plan(&m, &Model::planChanged);
        QSignalSpy tasks(&m, &Model::tasksChanged);
        QSignalSpy water(&m, &Model::waterChanged);
        QSignalSpy addingDate(&m, &Model::addingDateChanged);
        QSignalSpy editing(&m, &Model::editingChanged);
        QSignalSpy lastTick(&m, &Model::lastTickChanged);

        // Setting the screen it already shows reports nothing, unlike the plan and tasks below,
        // which report a set even with an equal list.
        m.setScreen(Screen::today);
        QCOMPARE(screen.count(), 0);
        m.setScreen(Screen::reports);
        QCOMPARE(screen.count(), 1);
        m.setPlan(m.plan());
        QCOMPARE(plan.count(), 1);
        m.setTasks(m.tasks());
        QCOMPARE(tasks.count(), 1);
        m.setWater(1.5);
        QCOMPARE(water.count(), 0);
        // NaN is not equal to itself, so the second set counts as a change too.
        m.setWater(std::nan(""));
        m.setWater(std::nan(""));
        QCOMPARE(water.count(), 2);
        QVERIFY(std::isnan(m.water()));
        // Already empty, so this reports nothing; of the three calls only the first new date does.
        m.setAddingDate(std::nullopt);
        m.setAddingDate(QStringLiteral("2026-03-11"));
        m.setAddingDate(QStringLiteral("2026-03-11"));
        QCOMPARE(addingDate.count(), 1);
        // editing reports even when it was empty and stays empty.
        m.setEditing(std::nullopt);
        m.setEditing(std::nullopt);
        QCOMPARE(editing.count(), 2);
        m.setLastTick(m.lastTick());
        QCOMPARE(lastTick.count(), 0);
        m.setLastTick(m.lastTick().addMSecs(1));
        QCOMPARE(lastTick.count(), 1);
    }

    void sourcesOutsideTheModel()
    {
        Rig rig;
        QSignalSpy sources(rig.model.get(), &Model::sourcesChanged);
        rig.tracker->setPaused(true);
        QCOMPARE(sources.count(), 1);
        Tracking::UsageStore store;
        store.apps = {{QStringLiteral("a"), QStringLiteral("A")}};
        rig.tracker->setSnapshot(store);
        QCOMPARE(sources.count(), 2);
        rig.signIn();
        QVERIFY(sources.count() >= 3);
    }

    void nowMinute()
    {
        Rig rig;
        const QDateTime opened = rig.model->opened();
        QCOMPARE(rig.model->nowMinute(opened), 860.0);
        QCOMPARE(rig.model->nowMinute(opened.addSecs(600)), 870.0);
        // 3 h 39 min are 219 minutes, and 860 + 219 = 1079, the last minute of the sample day,
        // which ends at 1080. Five hours would give 1160 and stop there too.
        QCOMPARE(rig.model->nowMinute(opened.addSecs(3 * 3600 + 39 * 60)), 1079.0);
        QCOMPARE(rig.model->nowMinute(opened.addSecs(5 * 3600)), 1079.0);
        rig.signIn();
        // With an account the real time in Berlin counts, and seconds are kept as fractions of a
        // minute.
        QCOMPARE(rig.model->nowMinute(rig.at(QTime(0, 0, 30))), 0.5);
        QCOMPARE(rig.model->nowMinute(rig.at(QTime(14, 20))), 860.0);
    }

    void tickWhilePaused()
    {
        Rig rig;
        Model &m = *rig.model;
        rig.fakes.clock.advance(60);
        m.tick(rig.fakes.clock.now());
        QCOMPARE(m.live(), 1.0);
        rig.tracker->setPaused(true);
        rig.fakes.clock.advance(600);
        m.tick(rig.fakes.clock.now());
        QCOMPARE(m.live(), 1.0);
        // lastTick moves on during the pause. If it stood still, the ten paused minutes would be
        // added at the first tick after it.
        QCOMPARE(m.lastTick(), rig.fakes.clock.now());
        rig.tracker->setPaused(false);
        rig.fakes.clock.advance(30);
        QSignalSpy live(&m, &Model::liveChanged);
        m.tick(rig.fakes.clock.now());
        QCOMPARE(m.live(), 1.5);
        QCOMPARE(live.count(), 1);
    }

    void blocks_data()
    {
        QTest::addColumn<double>("minute");
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("next");
        QTest::newRow("start of the day") << 539.0 << "" << "Draft the proposal";
        QTest::newRow("first minute") << 540.0 << "Draft the proposal" << "Team call";
        // A block holds its start and not its end: 630 ends the first block and starts the second.
        // The next block is one that starts strictly later, so it is not Team call itself.
        QTest::newRow("end is not inside") << 630.0 << "Team call" << "Build the sync screen";
        QTest::newRow("free time") << 940.0 << "" << "Design review call";
        QTest::newRow("end of review") << 930.0 << "" << "Design review call";
        QTest::newRow("last block") << 1050.0 << "Plan tomorrow" << "";
        QTest::newRow("evening") << 1100.0 << "" << "";
    }
    void blocks()
    {
        QFETCH(double, minute);
        QFETCH(QString, at);
        QFETCH(QString, next);
        Rig rig;
        const auto found = rig.model->block(minute);
        QCOMPARE(found ? found->title : QString(), at);
        const auto following = rig.model->nextBlock(minute);
        QCOMPARE(following ? following->title : QString(), next);
    }

    void nextBlockOfEqualStarts()
    {
        Rig rig;
        // The list is not in order of time: the earliest start after 500 is 600, and of the two
        // blocks there the one listed first wins.
        rig.model->setPlan({{uuid(1), QStringLiteral("late"), 700, 720, {}, false},
                            {uuid(2), QStringLiteral("first"), 600, 630, {}, false},
                            {uuid(3), QStringLiteral("second"), 600, 660, {}, false}});
        QCOMPARE(rig.model->nextBlock(500)->title, QStringLiteral("first"));
    }

    void doneBlocks()
    {
        Rig rig;
        Model &m = *rig.model;
        QVERIFY(m.isDone(rig.sample(QStringLiteral("Draft the proposal")))); // by title
        QVERIFY(!m.isDone(rig.sample(QStringLiteral("Review pull requests"))));
        QVERIFY(!m.isDone(std::nullopt));

        Account::AccountData data;
        auto row = task(1, QStringLiteral("Draft the proposal"), QStringLiteral("09:00"));
        // The model lists only rows dated today, and completed is the status that counts as done.
        row.date = rig.today();
        row.status = QStringLiteral("completed");
        data.tasks = {row};
        rig.signIn(data);
        QVERIFY(m.isDone(m.plan().first()));
        PlanBlock sameTitle = m.plan().first();
        sameTitle.id = uuid(9);
        QVERIFY(!m.isDone(sameTitle)); // with an account only the id matches
    }

    void dayRange()
    {
        Rig rig;
        Model &m = *rig.model;
        QCOMPARE(m.dayRange(), (QPair<double, double>(540, 1080)));
        // The block ends at 1090, or 18:10, and the range grows to the next full hour, 1140.
        m.changePlan([](QList<PlanBlock> &plan) { plan.append({uuid(1), QStringLiteral("late"), 1050, 1090, {}, false}); });
        QCOMPARE(m.dayRange(), (QPair<double, double>(540, 1140)));

        // The clock is set first because the range follows it. 07:15 is minute 435, rounded down
        // to the hour 420; the empty account adds no blocks.
        rig.fakes.clock.setNow(rig.at(QTime(7, 15)));
        rig.signIn();
        QCOMPARE(m.dayRange(), (QPair<double, double>(420, 1080)));
    }

    void sampleActual()
    {
        Rig rig;
        Model &m = *rig.model;
        QCOMPARE(m.actual(), m.recorded());
        // The last recorded block ends at 860 without live time, so 10 live minutes take it to
        // 870.
        m.setLive(10);
        QCOMPARE(m.actual().last().end, 870.0);
        QCOMPARE(m.actual().last().id, m.recorded().last().id);
        // 860 + 300 would be 1160; the block stops at the day's end, 1080, and keeps its start.
        m.setLive(300);
        QCOMPARE(m.actual().last().end, 1080.0);
        QCOMPARE(m.actual().last().start, 840.0);
    }

    void trackedSpans_data()
    {
        QTest::addColumn<QList<int>>("spans"); // per span: app (0 or 1), start and end as seconds after midnight
        QTest::addColumn<QList<double>>("blocks"); // per block: app, start, end in minutes
        // The gap is 36390 - 36300 = 90 seconds, so both spans join into one block from 36000 / 60
        // = 600 to 610.
        QTest::newRow("gap under two minutes") << QList<int>{0, 36000, 36300, 0, 36390, 36600}
                                               << QList<double>{0, 600, 610};
        // 120 seconds are no longer under two minutes, so the blocks stay apart, at 605 and 607.
        QTest::newRow("gap of exactly two minutes") << QList<int>{0, 36000, 36300, 0, 36420, 36600}
                                                    << QList<double>{0, 600, 605, 0, 607, 610};
        // Spans of different applications do not join even over a gap of 10 seconds; 36310 / 60 is
        // 605 and a sixth.
        QTest::newRow("two applications") << QList<int>{0, 36000, 36300, 1, 36310, 36600}
                                          << QList<double>{0, 600, 605, 1, 605 + 1.0 / 6, 610};
        // The ten minutes before midnight are cut off and the ten after it stay.
        QTest::newRow("across midnight") << QList<int>{0, -600, 600} << QList<double>{0, 0, 10};
        QTest::newRow("ended before midnight") << QList<int>{0, -900, -300} << QList<double>{};
        // Index 2 is an id missing from the store's apps, so there is no name or number to show it
        // with.
        QTest::newRow("unknown application") << QList<int>{2, 36000, 36300} << QList<double>{};
    }
    void trackedSpans()
    {
        QFETCH(QList<int>, spans);
        QFETCH(QList<double>, blocks);
        // At 23:00 the spans in the table all lie in the past.
        Rig rig(false, QDateTime(QDate(2026, 3, 10), QTime(23, 0), berlin));
        const QStringList ids{QStringLiteral("org.gnome.Terminal"), QStringLiteral("firefox"), QStringLiteral("gone")};
        Tracking::UsageStore store;
        store.apps = {{ids[0], QStringLiteral("Terminal")}, {ids[1], QStringLiteral("Firefox")}};
        // spans is optional; an empty list is set first so that there is something to append to.
        store.spans = QList<Tracking::Span>();
        const QDateTime midnight = rig.at(QTime(0, 0));
        for (qsizetype i = 0; i < spans.size(); i += 3)
            store.spans->append(span(ids[spans[i]], midnight.addSecs(spans[i + 1]), midnight.addSecs(spans[i + 2])));
        rig.tracker->setSnapshot(store);
        rig.signIn();

        const auto actual = rig.model->actual();
        QCOMPARE(actual.size(), blocks.size() / 3);
        for (qsizetype i = 0; i < actual.size(); ++i) {
            QVERIFY(actual[i].app);
            // The number of an application is its place in the store's list.
            QCOMPARE(actual[i].app->id, qint64(blocks[i * 3]));
            QCOMPARE(actual[i].app->bundle, ids[int(blocks[i * 3])]);
            // A sixth of a minute has no exact double, so the bounds are compared with a
            // tolerance.
            QVERIFY(std::abs(actual[i].start - blocks[i * 3 + 1]) < 1e-9);
            QVERIFY(std::abs(actual[i].end - blocks[i * 3 + 2]) < 1e-9);
        }
        if (!actual.isEmpty())
            QVERIFY(rig.model->actual().first().id != actual.first().id); // fresh ids on every read
    }

    void usageDays()
    {
        Rig rig;
        const auto days = rig.model->days();
        QCOMPARE(days.size(), 29);
        for (int i = 0; i < 29; ++i)
            QCOMPARE(days[i].id, i);
        QCOMPARE(days[0].date, rig.model->past().first().date);
        // hours is indexed by application and then by hour of the day and holds minutes: 55 here
        // for application 1 between 09:00 and 10:00.
        QCOMPARE(days[0].hours[1][9], 55.0);
        QCOMPARE(days[0].hours[1][10], 20.0);
        QCOMPARE(days[0].hours[0][11], 55.0);
        QCOMPARE(days[0].hours[0][12], 50.0);
        // The 20 minutes match the last recorded block, 840 to 860, in the hour from 14:00.
        QCOMPARE(days[0].hours[0][14], 20.0);
        QCOMPARE(days[5], rig.model->past()[5]);
    }

    void usageDaysWithManyApps()
    {
        // With an account, applications numbered 5 and up have no row and are left out.
        Rig rig(false, QDateTime(QDate(2026, 3, 10), QTime(12, 0), berlin));
        Tracking::UsageStore store;
        // Seven applications get the numbers 0 to 6; app.1 has a row and app.6 does not.
        for (int i = 0; i < 7; ++i)
            store.apps.append({QStringLiteral("app.%1").arg(i), QStringLiteral("App %1").arg(i)});
        const QDateTime nine = rig.at(QTime(9, 0));
        store.spans = QList<Tracking::Span>{span(QStringLiteral("app.1"), nine, nine.addSecs(600)),
                                            span(QStringLiteral("app.6"), nine.addSecs(900), nine.addSecs(1800))};
        rig.tracker->setSnapshot(store);
        rig.signIn();
        const auto days = rig.model->days();
        QCOMPARE(days[0].hours.size(), 5);
        // app.1's 600 seconds alone; the 15 minutes of app.6 do not enter the total either.
        QCOMPARE(days[0].total(), 10.0);
        QCOMPARE(days[0].hours[1][9], 10.0);
    }

    void appsDuringABlock()
    {
        Rig rig;
        const auto build = rig.model->apps(rig.sample(QStringLiteral("Build the sync screen")));
        // Each pair is an application and its minutes within the block; here the longer time comes
        // first.
        QCOMPARE(build.size(), 2);
        QCOMPARE(build[0].first.name, QStringLiteral("Xcode"));
        QCOMPARE(build[0].second, 105.0);
        QCOMPARE(build[1].first.name, QStringLiteral("FaceTime"));
        QCOMPARE(build[1].second, 5.0);
        const auto lunch = rig.model->apps(rig.sample(QStringLiteral("Lunch")));
        QCOMPARE(lunch.size(), 1);
        QCOMPARE(lunch[0].first.name, QStringLiteral("Safari"));
        QCOMPARE(lunch[0].second, 15.0);
    }

    void addTaskTitles_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("title"); // empty: nothing added
        QTest::newRow("spaces only") << "   " << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("two words") << "  Call mum  " << "Call mum";
        // Tab, ideographic space and no-break space are trimmed at the ends, as they are
        // separators within a line.
        QTest::newRow("tabs and wide spaces") << QString::fromUtf8("\t\u3000Pay rent\u00a0\t") << "Pay rent";
        // Line feeds are kept, which rules out QString::trimmed(), as it would remove them.
        QTest::newRow("line breaks stay") << "\nPost\n" << "\nPost\n";
    }
    void addTaskTitles()
    {
        QFETCH(QString, typed);
        QFETCH(QString, title);
        Rig rig;
        QSignalSpy tasks(rig.model.get(), &Model::tasksChanged);
        rig.model->addTask(typed, QStringLiteral("Personal"));
        if (title.isEmpty()) {
            QCOMPARE(rig.model->tasks().size(), 6);
            QCOMPARE(tasks.count(), 0);
            return;
        }
        QCOMPARE(rig.model->tasks().size(), 7);
        const TaskItem &added = rig.model->tasks().last();
        QCOMPARE(added.title, title);
        // In sample mode the second argument becomes the note as it is.
        QCOMPARE(added.note, QStringLiteral("Personal"));
        QVERIFY(!added.done);
        QCOMPARE(tasks.count(), 1);
    }

    void addTaskWithAnAccount()
    {
        Rig rig;
        rig.signIn();
        rig.model->addTask(QStringLiteral("  Water the plants "), QStringLiteral("Garden"));
        QCOMPARE(rig.account->edits.size(), 1);
        const auto &edit = rig.account->edits.first();
        QCOMPARE(edit.table, QStringLiteral("tasks"));
        // 36 characters are a UUID without braces.
        QCOMPARE(edit.id.size(), 36);
        QCOMPARE(edit.patch.value(QStringLiteral("title")), Sync::Value(QStringLiteral("Water the plants")));
        // Garden matches nothing in the empty account, so the row gets no project_id and the
        // category falls back to personal.
        QCOMPARE(edit.patch.value(QStringLiteral("category")), Sync::Value(QStringLiteral("personal")));
        QCOMPARE(edit.patch.value(QStringLiteral("date")), Sync::Value(rig.today()));
        QCOMPARE(edit.patch.value(QStringLiteral("project_id")), Sync::Value());
        QCOMPARE(rig.model->tasks().size(), 0); // the list follows the store's report

        rig.model->addTask(QString(201, QLatin1Char('x')), QString());
        QCOMPARE(rig.account->edits.size(), 1); // a draft with a problem sends nothing
    }

    void toggleSampleBlocks()
    {
        Rig rig;
        Model &m = *rig.model;
        const PlanBlock lunch = rig.sample(QStringLiteral("Lunch"));
        // No sample task is called Lunch, so toggling makes one, already done and without a note.
        // The second toggle finds it by its title and flips it.
        m.toggleDone(lunch);
        QCOMPARE(m.tasks().size(), 7);
        QCOMPARE(m.tasks().last().title, QStringLiteral("Lunch"));
        QVERIFY(m.tasks().last().note.isEmpty());
        QVERIFY(m.tasks().last().done);
        m.toggleDone(lunch);
        QCOMPARE(m.tasks().size(), 7);
        QVERIFY(!m.tasks().last().done);

        // This block has a task already, the first in the list and done, so that one is flipped.
        m.toggleDone(rig.sample(QStringLiteral("Draft the proposal")));
        QVERIFY(!m.tasks().first().done);

        const QUuid id = m.tasks()[3].id;
        m.toggleTask(id);
        QVERIFY(m.tasks()[3].done);
        QSignalSpy tasks(&m, &Model::tasksChanged);
        // An unknown id changes nothing and so reports nothing.
        m.toggleTask(uuid(77));
        QCOMPARE(tasks.count(), 0);
    }

    void toggleWithAnAccount()
    {
        Rig rig;
        rig.signIn();
        // The block is in no list of the account. The model passes the id on unchecked, together
        // with today's date.
        PlanBlock block{uuid(4), QStringLiteral("Run"), 600, 630, {}, false};
        rig.model->toggleDone(block);
        rig.model->toggleTask(uuid(5));
        QCOMPARE(rig.account->toggles.size(), 2);
        QCOMPARE(rig.account->toggles[0], (QPair<QUuid, QString>(uuid(4), rig.today())));
        QCOMPARE(rig.account->toggles[1], (QPair<QUuid, QString>(uuid(5), rig.today())));
        QCOMPARE(rig.model->tasks().size(), 0);
    }

    void sampleMoves_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("by");
        QTest::addColumn<double>("newStart");
        QTest::addColumn<double>("newEnd");
        QTest::newRow("earlier") << 540.0 << 630.0 << -15.0 << 525.0 << 615.0;
        QTest::newRow("later") << 540.0 << 630.0 << 15.0 << 555.0 << 645.0;
        QTest::newRow("at six") << 360.0 << 420.0 << -15.0 << 360.0 << 420.0;
        // 370 - 15 would be 355, before 06:00 at 360, so the move shrinks to -10 and the end moves
        // by the same: 420 to 410. The length stays 50.
        QTest::newRow("stops at six") << 370.0 << 420.0 << -15.0 << 360.0 << 410.0;
        // Here the end meets the bound: 1370 + 15 is past 23:00 at 1380, so both ends move by 10.
        QTest::newRow("stops at eleven") << 1300.0 << 1370.0 << 15.0 << 1310.0 << 1380.0;
        QTest::newRow("at eleven") << 1300.0 << 1380.0 << 15.0 << 1300.0 << 1380.0;
        QTest::newRow("fraction") << 540.0 << 630.0 << -15.5 << 524.5 << 614.5;
        QTest::newRow("not a number") << 540.0 << 630.0 << std::nan("") << 540.0 << 630.0;
        QTest::newRow("infinite") << 540.0 << 630.0 << -std::numeric_limits<double>::infinity() << 540.0 << 630.0;
    }
    void sampleMoves()
    {
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(double, by);
        QFETCH(double, newStart);
        QFETCH(double, newEnd);
        Rig rig;
        Model &m = *rig.model;
        // Done before the spy exists, so that only the reports of move() are counted.
        m.changePlan([&](QList<PlanBlock> &plan) {
            plan[0].start = start;
            plan[0].end = end;
        });
        QSignalSpy plan(&m, &Model::planChanged);
        m.move(m.plan()[0], by);
        QCOMPARE(m.plan()[0].start, newStart);
        QCOMPARE(m.plan()[0].end, newEnd);
        // A finite move reports the plan twice, even when the bound leaves nothing to move. A move
        // by NaN or infinity is dropped without a report.
        QCOMPARE(plan.count(), std::isfinite(by) ? 2 : 0);
        QVERIFY(m.canMove(m.plan()[0]));
    }

    void movesWithAnAccount_data()
    {
        QTest::addColumn<double>("by");
        QTest::addColumn<bool>("sends");
        QTest::addColumn<int>("sent");
        QTest::newRow("earlier") << -15.0 << true << -15;
        // The account takes whole minutes; the fraction is cut off, so -15.5 gives -15 and not
        // -16.
        QTest::newRow("fraction towards zero") << -15.5 << true << -15;
        QTest::newRow("later fraction") << 15.9 << true << 15;
        QTest::newRow("not a number") << std::nan("") << false << 0;
        // Converting a double beyond the range of the integer is undefined in C++, so such a move
        // has to be stopped before the conversion.
        QTest::newRow("out of range") << 1e300 << false << 0;
    }
    void movesWithAnAccount()
    {
        QFETCH(double, by);
        QFETCH(bool, sends);
        QFETCH(int, sent);
        Rig rig;
        rig.signIn();
        rig.model->move({uuid(3), QStringLiteral("Run"), 600, 630, {}, false}, by);
        if (!sends) {
            QVERIFY(rig.account->moves.isEmpty());
            return;
        }
        QCOMPARE(rig.account->moves.size(), 1);
        QCOMPARE(rig.account->moves.first(), (QPair<QUuid, qint64>(uuid(3), sent)));
    }

    void moveLandsAtOnce()
    {
        // Also with animations on, the plan holds the final bounds right after the call: the
        // views animate, the model does not.
        Rig rig(true);
        Model &m = *rig.model;
        const PlanBlock draft = m.plan()[0];
        QSignalSpy plan(&m, &Model::planChanged);
        m.move(draft, -15);
        QCOMPARE(plan.count(), 2);
        QCOMPARE(m.plan()[0].start, 525.0);
        QCOMPARE(m.plan()[0].end, 615.0);
        QCOMPARE(m.block(525)->id, draft.id);
        // Leaves time for an animation step, which would add a report or change the start again.
        QTest::qWait(100);
        QCOMPARE(plan.count(), 2);
        QCOMPARE(m.plan()[0].start, 525.0);

        // Two moves in a row add up and stop at the edge of the day; never below 06:00.
        m.changePlan([](QList<PlanBlock> &p) {
            p[6].start = 1350;
            p[6].end = 1365;
            p[5].start = 370;
            p[5].end = 400;
        });
        // The first move takes 1350 to 1365 and the end to 1380, the bound, so the second finds no
        // room.
        m.move(m.plan()[6], 15);
        m.move(m.plan()[6], 15);
        QCOMPARE(m.plan()[6].start, 1365.0);
        QCOMPARE(m.plan()[6].end, 1380.0);
        m.move(m.plan()[5], -15);
        QCOMPARE(m.plan()[5].start, 360.0);
        QCOMPARE(m.plan()[5].end, 390.0);
    }

    void canMoveWithAnAccount()
    {
        Rig rig;
        Account::AccountData data;
        auto once = task(1, QStringLiteral("Once"), QStringLiteral("09:00"));
        auto weekly = task(2, QStringLiteral("Weekly"), QStringLiteral("10:00"));
        // A row that repeats cannot be moved, even with just the kind of recurrence set.
        weekly.recurrence = Account::Recurrence{QStringLiteral("weekly"), std::nullopt, std::nullopt, std::nullopt,
                                                std::nullopt};
        auto untimed = task(3, QStringLiteral("Untimed"), std::nullopt);
        data.tasks = {once, weekly, untimed};
        rig.signIn(data);
        // Only the id matters here: the model looks up the row, so title and times can be empty.
        QVERIFY(rig.model->canMove({uuid(1), {}, 0, 0, {}, false}));
        QVERIFY(!rig.model->canMove({uuid(2), {}, 0, 0, {}, false}));
        QVERIFY(rig.model->canMove({uuid(3), {}, 0, 0, {}, false}));
        QVERIFY(!rig.model->canMove({uuid(9), {}, 0, 0, {}, false}));
    }

    void editTask()
    {
        Rig rig;
        QSignalSpy editing(rig.model.get(), &Model::editingChanged);
        // In sample mode there is no row to edit, so editing stays empty, but it is still
        // reported.
        rig.model->editTask(uuid(1));
        QVERIFY(!rig.model->editing());
        QCOMPARE(editing.count(), 1);
        Account::AccountData data;
        data.tasks = {task(1, QStringLiteral("Read"), std::nullopt)};
        rig.signIn(data);
        rig.model->editTask(uuid(1));
        QVERIFY(rig.model->editing());
        QCOMPARE(rig.model->editing()->title, QStringLiteral("Read"));
        // An unknown id also closes the editing of the row before it.
        rig.model->editTask(uuid(2));
        QVERIFY(!rig.model->editing());
    }

    void startTimes_data()
    {
        QTest::addColumn<QString>("start"); // "-": absent
        QTest::addColumn<int>("minutes");   // -1: absent
        QTest::addColumn<double>("blockStart"); // -1: no block
        QTest::addColumn<double>("blockEnd");
        // Without a length a block gets 30 minutes: 9 * 60 + 30 = 570 to 600.
        QTest::newRow("09:30 without length") << "09:30" << -1 << 570.0 << 600.0;
        QTest::newRow("09:30 for 45") << "09:30" << 45 << 570.0 << 615.0;
        // 1430 + 30 would be 1460; the end is cut at midnight, 1440.
        QTest::newRow("23:50 for 30") << "23:50" << 30 << 1430.0 << 1440.0;
        QTest::newRow("9:5") << "9:5" << -1 << 545.0 << 575.0;
        QTest::newRow("00:00") << "00:00" << 1440 << 0.0 << 1440.0;
        QTest::newRow("three numbers") << "09:30:00" << -1 << -1.0 << -1.0;
        QTest::newRow("absent") << "-" << -1 << -1.0 << -1.0;
        QTest::newRow("no colon") << "930" << -1 << -1.0 << -1.0;
        QTest::newRow("hour 25") << "25:00" << -1 << -1.0 << -1.0;
        QTest::newRow("minute 60") << "09:60" << -1 << -1.0 << -1.0;
        QTest::newRow("negative hour") << "-1:30" << -1 << -1.0 << -1.0;
        QTest::newRow("words") << "nine:thirty" << -1 << -1.0 << -1.0;
        // Parts that are not numbers are left out before counting, so 09 and 30 remain and make
        // 570. With nine:thirty nothing remains.
        QTest::newRow("word dropped") << "at:09:30" << -1 << 570.0 << 600.0;
        // A length of zero or less gives no block, unlike a missing one, which gives 30 minutes.
        QTest::newRow("no length") << "09:30" << 0 << -1.0 << -1.0;
        QTest::newRow("negative length") << "09:30" << -15 << -1.0 << -1.0;
    }
    void startTimes()
    {
        QFETCH(QString, start);
        QFETCH(int, minutes);
        QFETCH(double, blockStart);
        QFETCH(double, blockEnd);
        Rig rig;
        // -1 stands for no length, while 0 and -15 go through as real values so that the model has
        // to handle them.
        auto row = task(1, QStringLiteral("Plan"), start == QLatin1String("-") ? std::nullopt : std::optional(start),
                        minutes < -15 || minutes == -1 ? std::nullopt : std::optional<qint64>(minutes));
        row.date = rig.today();
        Account::AccountData data;
        data.tasks = {row};
        rig.signIn(data);
        // The task is listed in each case; a bad time or length costs only the block in the plan.
        QCOMPARE(rig.model->tasks().size(), 1);
        if (blockStart < 0) {
            QVERIFY(rig.model->plan().isEmpty());
            return;
        }
        QCOMPARE(rig.model->plan().size(), 1);
        const PlanBlock &block = rig.model->plan().first();
        QCOMPARE(block.id, uuid(1));
        QCOMPARE(block.start, blockStart);
        QCOMPARE(block.end, blockEnd);
        QVERIFY(!block.isBreak);
    }

    void copiedLists()
    {
        Rig rig;
        Account::AccountData data;
        Account::ProjectRow project;
        project.id = uuid(50);
        project.name = QStringLiteral("House");
        data.projects = {project};
        auto paint = task(1, QStringLiteral("Paint"), QStringLiteral("10:00"), 60);
        paint.project_id = uuid(50);
        // The project's name wins, so this category does not show up in the note.
        paint.category = QStringLiteral("work");
        paint.status = QStringLiteral("completed");
        auto focus = task(2, QStringLiteral("Focus"), QStringLiteral("08:00"));
        focus.project_id = uuid(51); // not loaded
        // Without a loaded project the category is used, with each word capitalised: deep wORK
        // becomes Deep Work.
        focus.category = QStringLiteral("deep wORK");
        auto plain = task(3, QStringLiteral("Walk"), std::nullopt);
        auto tomorrow = task(4, QStringLiteral("Later"), QStringLiteral("09:00"));
        tomorrow.date = Account::Day::add(rig.today(), 1);
        for (auto *t : {&paint, &focus, &plain})
            t->date = rig.today();
        data.tasks = {paint, focus, plain, tomorrow};
        rig.signIn(data);

        const auto &plan = rig.model->plan();
        // Walk has no time and Later is tomorrow's, so two of the four rows make blocks. They are
        // sorted by start: 08:00 comes before 10:00 though it was given second.
        QCOMPARE(plan.size(), 2);
        QCOMPARE(plan[0].title, QStringLiteral("Focus"));
        QVERIFY(plan[0].project.isEmpty());
        QCOMPARE(plan[1].project, QStringLiteral("House"));
        const auto &tasks = rig.model->tasks();
        QCOMPARE(tasks.size(), 3);
        QCOMPARE(tasks[0].note, QStringLiteral("Deep Work"));
        QCOMPARE(tasks[1].note, QStringLiteral("House"));
        QVERIFY(tasks[1].done);
        QVERIFY(tasks[2].note.isEmpty());
        QVERIFY(!tasks[2].done);
    }

    void sleepAndWake()
    {
        Rig rig;
        const auto before = rig.limits->settings();
        Account::AccountData data;
        data.sleep = QStringLiteral("23:15");
        rig.signIn(data);
        QCOMPARE(rig.limits->settings(), before); // wake absent: untouched
        QVERIFY(!QFile::exists(rig.limits->file()));

        QSignalSpy settings(rig.limits.get(), &Limits::settingsChanged);
        data.wake = QStringLiteral("06:30");
        rig.account->report(QStringLiteral("ada@example.com"), data);
        QCOMPARE(rig.limits->settings().sleep, QStringLiteral("23:15"));
        QCOMPARE(rig.limits->settings().wake, QStringLiteral("06:30"));
        // One report with both times gives two notifications.
        QCOMPARE(settings.count(), 2);
        QVERIFY(QFile::exists(rig.limits->file()));
    }

    void signInAndOut()
    {
        Rig rig;
        Model &m = *rig.model;
        const auto samplePlan = m.plan();
        const auto sampleTasks = m.tasks();
        // Both changes belong to the sample lists. Signing out brings back the untouched sample,
        // so they are gone afterwards.
        m.addTask(QStringLiteral("Extra"), QString());
        m.move(m.plan()[0], 15);

        auto row = task(1, QStringLiteral("Account task"), QStringLiteral("12:00"));
        row.date = rig.today();
        Account::AccountData data;
        data.tasks = {row};
        rig.signIn(data);
        QCOMPARE(m.plan().size(), 1);
        QCOMPARE(m.tasks().size(), 1);
        QCOMPARE(m.tasks().first().title, QStringLiteral("Account task"));

        rig.account->report(std::nullopt);
        QCOMPARE(m.plan(), samplePlan);
        QCOMPARE(m.tasks(), sampleTasks);
        // The move above did not reach the sample kept aside; otherwise it would come back moved.
        QCOMPARE(m.samplePlan(), samplePlan);
    }
};

QTEST_MAIN(TestModel)
#include "tst_model.moc"
