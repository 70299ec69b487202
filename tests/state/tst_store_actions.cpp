#include "StoreServer.h"

#include "account/Day.h"

#include <QtTest>

using Plenwick::AccountStore;

namespace {

// step takes no day and the store works it out from the clock, so this text must match the day the
// fake clock starts on, or value() looks under the wrong key.
const QString today = QStringLiteral("2026-01-01"); // the fake clock's day, in UTC

// A store signed in as Ann, with rows of her own on the server.
struct Actions : StoreServer {
    QString ann;
    explicit Actions(const QList<std::pair<QString, QJsonObject>> &rows = {})
    {
        // ann holds the user id that addUser returns, not the address; the rows and the timer key
        // are built from it.
        ann = addUser(QStringLiteral("ann@example.com"));
        // Each pair is copied by auto, so user_id is added to the copy and the caller's const list
        // stays as it was.
        for (auto [table, row] : rows) {
            row.insert(QStringLiteral("user_id"), ann);
            server.putRow(table, row);
        }
        // Comes last: rows put on the server after this would miss the load. The tests read habits
        // straight after construction, so signIn must not return before the load is done.
        signIn(QStringLiteral("ann@example.com"));
    }
    // Refers into the store's own list, so the tests ask for it again at each use instead of
    // holding it across a step.
    const Account::HabitRow &habit(int i = 0) const { return store->data().habits.at(i); }
    std::optional<double> value(const Account::HabitRow &h, const QString &day = today) const
    {
        // Tells "no log for that day" (nullopt) from "a log of 0". An unticked habit has the
        // second, a habit never tapped the first, and value() alone would give 0 for both.
        const QString key = Account::logKey(h, day);
        if (!store->data().habitValues.contains(key))
            return std::nullopt;
        return store->data().habitValues.value(key);
    }
    QString timerKey() const { return QStringLiteral("habitTimer-") + ann; }
    // On a timeout QTRY_COMPARE returns from settle only, so the calling test runs on and its
    // later checks may fail as well.
    void settle() { QTRY_COMPARE(store->unsent(), 0); }
};

// Builds a row without user_id, which Actions adds. An undefined kind leaves the key out and a
// null one is written as null; for unit, null is the default and leaves the key out.
QJsonObject habitRow(const QString &id, const QJsonValue &kind, const QJsonValue &unit = QJsonValue())
{
    QJsonObject row{{QStringLiteral("id"), id}, {QStringLiteral("name"), QStringLiteral("Habit")}};
    if (!kind.isUndefined())
        row.insert(QStringLiteral("kind"), kind);
    if (!unit.isNull())
        row.insert(QStringLiteral("unit"), unit);
    return row;
}

// Lower case with hyphens and no braces, the same text the store puts into row ids. Log and
// occurrence ids are compared as strings, so another spelling of the same id would not match.
const QString habitId = QStringLiteral("6f1c2b3a-4d5e-4f60-8a7b-9c0d1e2f3a4b");
const QString taskId = QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3d");

} // namespace

class StoreActionsTest : public QObject {
    Q_OBJECT

private slots:
    void aCheckHabitTapTicksAndUnticks()
    {
        // With no kind in the row the habit works as a plain check: a tap goes from nothing to 1,
        // the next from 1 to 0.
        Actions f({{QStringLiteral("habits"), habitRow(habitId, QJsonValue::Undefined)}});
        QCOMPARE(f.store->data().habits.size(), 1);
        f.store->step(f.habit());
        QCOMPARE(f.value(f.habit()), std::optional<double>(1)); // at once
        // Sends the tick before the second tap, so the untick has to change a row that is already
        // on the server.
        f.settle();
        f.store->step(f.habit());
        QCOMPARE(f.value(f.habit()), std::optional<double>(0));
        f.settle();
        // A log's id is the habit id, an underscore and the day, so there is one row per habit and
        // day and a second tap updates it.
        const auto row = f.server.row(QStringLiteral("habit_logs"), habitId + QStringLiteral("_") + today);
        QVERIFY(row);
        // Unticking writes 0 and leaves the row in place.
        QCOMPARE(row->value(QStringLiteral("value")).toDouble(), 0.0);
        QCOMPARE(row->value(QStringLiteral("habit_id")).toString(), habitId);
    }

    void tapsAddTheHabitsStep_data()
    {
        QTest::addColumn<QJsonValue>("kind");
        QTest::addColumn<QJsonValue>("unit");
        QTest::addColumn<std::optional<double>>("afterTwoTaps");
        // 500 after two taps means 250 for each, which goes with the unit ml; the count habit in
        // pages gets 1 a tap and ends at 2.
        QTest::newRow("ml") << QJsonValue(QStringLiteral("count")) << QJsonValue(QStringLiteral("ml"))
                            << std::optional<double>(500);
        QTest::newRow("other unit") << QJsonValue(QStringLiteral("count")) << QJsonValue(QStringLiteral("pages"))
                                    << std::optional<double>(2);
        // A timed habit takes no taps, so the expected value is nullopt, not 0.
        QTest::newRow("timed") << QJsonValue(QStringLiteral("timer")) << QJsonValue() << std::optional<double>();
    }
    void tapsAddTheHabitsStep()
    {
        QFETCH(QJsonValue, kind);
        QFETCH(QJsonValue, unit);
        QFETCH(std::optional<double>, afterTwoTaps);
        Actions f({{QStringLiteral("habits"), habitRow(habitId, kind, unit)}});
        f.store->step(f.habit());
        f.settle();
        f.store->step(f.habit());
        f.settle();
        QCOMPARE(f.value(f.habit()), afterTwoTaps);
        // The empty method matches any method, so a single request on this path shows that neither
        // tap sent a write.
        if (!afterTwoTaps)
            QCOMPARE(f.requests("", QStringLiteral("/rest/v1/habit_logs")), 1); // the load's pull only
    }

    void theAddingTransform_data()
    {
        QTest::addColumn<Sync::Data>("fields");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("value");
        // Each row gives the fields already stored, the amount to add and the value expected in
        // the patch. With no fields the sum starts from 0: 0 + 250 = 250.
        QTest::newRow("new row") << Sync::Data{} << 250.0 << 250.0;
        QTest::newRow("adds to the value") << Sync::Data{{QStringLiteral("value"), 3.0}} << 2.0 << 5.0;
        // A deleted_at that is present but null counts as live, so the old value is kept: 3 + 1 =
        // 4.
        QTest::newRow("live with null deleted_at")
            << Sync::Data{{QStringLiteral("value"), 3.0}, {QStringLiteral("deleted_at"), Sync::Value()}} << 1.0 << 4.0;
        // The 3 belongs to a deleted log and is dropped: 0 + 1 = 1.
        QTest::newRow("deleted log starts from 0")
            << Sync::Data{{QStringLiteral("value"), 3.0}, {QStringLiteral("deleted_at"), "2026-01-01T08:00:00Z"}}
            << 1.0 << 1.0;
        // The text "3" is not converted to a number. It counts as 0, so the result is 1 and not 4.
        QTest::newRow("value not a number") << Sync::Data{{QStringLiteral("value"), "3"}} << 1.0 << 1.0;
        // 0 - 1 would be -1 and is held at 0.
        QTest::newRow("never below 0") << Sync::Data{{QStringLiteral("value"), 0.0}} << -1.0 << 0.0;
    }
    void theAddingTransform()
    {
        QFETCH(Sync::Data, fields);
        QFETCH(double, amount);
        QFETCH(double, value);
        const Account::HabitRow habit(QUuid(habitId), QStringLiteral("Water"), QStringLiteral("count"), std::nullopt,
                                      std::nullopt, std::nullopt);
        // adding is static and works from its arguments alone, so these cases need neither a store
        // nor a server.
        const Sync::Data patch = AccountStore::adding(amount, habit, today, fields);
        QCOMPARE(patch.value(QStringLiteral("value")), Sync::Value(value));
        QCOMPARE(patch.value(QStringLiteral("deleted_at")), Sync::Value());
        // value() also gives an empty Value for a missing key, so the line above would pass
        // without it. The null has to be in the patch itself, or a deleted log would keep its
        // deleted_at when it is added to.
        QVERIFY(patch.contains(QStringLiteral("deleted_at")));
        QCOMPARE(patch.value(QStringLiteral("date")), Sync::Value(today));
        QCOMPARE(patch.value(QStringLiteral("habit_id")), Sync::Value(habitId));
    }

    void tickingARepeatingTaskChangesOnlyThatDay()
    {
        const QJsonObject task{{QStringLiteral("id"), taskId},
                               {QStringLiteral("title"), QStringLiteral("Stretch")},
                               {QStringLiteral("date"), today},
                               {QStringLiteral("status"), QStringLiteral("not_started")},
                               {QStringLiteral("recurrence"), QJsonObject{{QStringLiteral("freq"), QStringLiteral("daily")}}}};
        Actions f({{QStringLiteral("tasks"), task}});
        const QString tomorrow = QStringLiteral("2026-01-02");
        // An occurrence's id has the same shape as a log's: task id, underscore, day. The task
        // starts today and repeats daily, so tomorrow is one of its days.
        const QString occurrence = taskId + QStringLiteral("_") + tomorrow;
        f.store->toggleDone(QUuid(taskId), tomorrow);
        QCOMPARE(f.store->data().occurrences.value(occurrence), QStringLiteral("completed"));
        f.settle();
        QCOMPARE(f.server.row(QStringLiteral("task_occurrences"), occurrence)->value(QStringLiteral("status")).toString(),
                 QStringLiteral("completed"));
        // The task row keeps its own status; a change there would not be limited to one day.
        QCOMPARE(f.server.row(QStringLiteral("tasks"), taskId)->value(QStringLiteral("status")).toString(),
                 QStringLiteral("not_started"));
        QVERIFY(!f.store->data().occurrences.contains(taskId + QStringLiteral("_") + today));
        f.store->toggleDone(QUuid(taskId), tomorrow);
        // Ticking back keeps the entry and sets it to not_started. This change is left unsent on
        // purpose, for the count below.
        QCOMPARE(f.store->data().occurrences.value(occurrence), QStringLiteral("not_started"));
        // A day on which the task does not occur: nothing happens.
        f.store->toggleDone(QUuid(taskId), QStringLiteral("2025-12-31"));
        // The 1 is the tick taken back above. 2025-12-31 lies before the task's first day, so that
        // call adds nothing; otherwise this would be 2.
        QCOMPARE(f.store->unsent(), 1);
        f.settle();
    }

    void tickingAPlainTask()
    {
        // Starts as completed and without completed_at, so the time checked at the end can only
        // come from the second toggle.
        const QJsonObject task{{QStringLiteral("id"), taskId},
                               {QStringLiteral("title"), QStringLiteral("Call")},
                               {QStringLiteral("date"), today},
                               {QStringLiteral("status"), QStringLiteral("completed")}};
        Actions f({{QStringLiteral("tasks"), task}});
        f.store->toggleDone(QUuid(taskId), today);
        // A task without recurrence changes its own status, with no occurrence row involved.
        QCOMPARE(f.store->data().tasks.first().status, std::optional<QString>(QStringLiteral("not_started")));
        f.settle();
        f.store->toggleDone(QUuid(taskId), today);
        f.settle();
        const auto row = f.server.row(QStringLiteral("tasks"), taskId);
        QCOMPARE(row->value(QStringLiteral("status")).toString(), QStringLiteral("completed"));
        // The time is the fake clock's, which stands at noon UTC.
        QCOMPARE(row->value(QStringLiteral("completed_at")).toString(), QStringLiteral("2026-01-01T12:00:00Z"));
    }

    void movingATask_data()
    {
        QTest::addColumn<QJsonValue>("start");
        QTest::addColumn<bool>("repeats");
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<std::optional<QString>>("moved");
        QTest::newRow("later") << QJsonValue(QStringLiteral("09:30")) << false << qint64(15)
                               << std::optional<QString>(QStringLiteral("09:45"));
        // 00:10 less 15 minutes would fall on the day before, so the start stops at 00:00 and the
        // task stays on its date.
        QTest::newRow("held at midnight") << QJsonValue(QStringLiteral("00:10")) << false << qint64(-15)
                                          << std::optional<QString>(QStringLiteral("00:00"));
        // An empty "moved" means the call must do nothing: here because the task repeats, below
        // because there is no start time to move.
        QTest::newRow("repeating") << QJsonValue(QStringLiteral("09:30")) << true << qint64(15)
                                   << std::optional<QString>();
        QTest::newRow("no start") << QJsonValue() << false << qint64(15) << std::optional<QString>();
    }
    void movingATask()
    {
        QFETCH(QJsonValue, start);
        QFETCH(bool, repeats);
        QFETCH(qint64, minutes);
        QFETCH(std::optional<QString>, moved);
        QJsonObject task{{QStringLiteral("id"), taskId}, {QStringLiteral("title"), QStringLiteral("Write")},
                         {QStringLiteral("date"), today}, {QStringLiteral("start_time"), start}};
        if (repeats)
            task.insert(QStringLiteral("recurrence"), QJsonObject{{QStringLiteral("freq"), QStringLiteral("weekly")}});
        Actions f({{QStringLiteral("tasks"), task}});
        f.store->moveTask(QUuid(taskId), minutes);
        if (!moved) {
            // Read before the event loop runs again, so a change queued by moveTask would still be
            // counted here.
            QCOMPARE(f.store->unsent(), 0);
            QCOMPARE(f.requests("", QStringLiteral("/rest/v1/tasks")), 1); // the load's pull
            return;
        }
        QCOMPARE(f.store->data().tasks.first().start_time, moved);
        f.settle();
        QCOMPARE(f.server.row(QStringLiteral("tasks"), taskId)->value(QStringLiteral("start_time")).toString(), *moved);
    }

    void aTimerIsKeptPerUserAndSurvivesARestart()
    {
        Actions f({{QStringLiteral("habits"), habitRow(habitId, QStringLiteral("timer"))}});
        f.store->startTimer(QUuid(habitId));
        // The timer holds the habit, the day it started and the start time. The comparison needs
        // the clock to stand still between the two calls.
        const Account::HabitTimer started(QUuid(habitId), today, f.fakes.clock.now());
        QCOMPARE(f.store->timer(), std::optional<Account::HabitTimer>(started));
        // The timer is written to the defaults as soon as it starts. value_or keeps a missing
        // entry from being dereferenced, so the check fails instead of the program.
        QCOMPARE(Account::HabitTimer::fromJsonText(f.fakes.defaults.data(f.timerKey()).value_or(QByteArray())),
                 std::optional<Account::HabitTimer>(started));
        // The call for another habit is ignored and the running timer keeps its start time.
        f.store->startTimer(QUuid::createUuid()); // one timer at a time
        QCOMPARE(f.store->timer(), std::optional<Account::HabitTimer>(started));

        // The new store has nothing in memory: restore brings the session back from the keychain
        // and the timer from the defaults, under the key with this user's id.
        f.restart();
        QCoro::waitFor(f.store->restore());
        QTRY_VERIFY(f.store->loadedAt());
        QCOMPARE(f.store->timer(), std::optional<Account::HabitTimer>(started));

        f.store->signOut(); // memory only: the same user finds it again
        QVERIFY(!f.store->timer());
        QVERIFY(f.fakes.defaults.data(f.timerKey()));
    }

    void stoppingATimer_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<std::optional<double>>("logged");
        // Runs count in whole minutes. 59 s makes none, so the timer ends with nothing logged.
        QTest::newRow("59 s") << qint64(59) << false << std::optional<double>();
        // 240 * 60 + 59 is 14459 s, still 240 whole minutes and logged without asking; one second
        // more makes 241, and the user is asked.
        QTest::newRow("240 min") << qint64(240 * 60 + 59) << false << std::optional<double>(240);
        QTest::newRow("241 min") << qint64(241 * 60) << true << std::optional<double>();
        // 12 hours and 1 minute from noon ends at 00:01 on the next day.
        QTest::newRow("past midnight") << qint64(12 * 3600 + 60) << true << std::optional<double>();
    }
    void stoppingATimer()
    {
        QFETCH(qint64, seconds);
        QFETCH(bool, asks);
        QFETCH(std::optional<double>, logged);
        Actions f({{QStringLiteral("habits"), habitRow(habitId, QStringLiteral("timer"))}});
        f.store->startTimer(QUuid(habitId));
        f.fakes.clock.advance(double(seconds));
        f.store->stopTimer();
        // While a review is open the timer and its saved copy both stay, so the run is not lost
        // before the user answers. Without a review both are gone once stopTimer returns.
        QCOMPARE(f.store->review().has_value(), asks);
        QCOMPARE(f.store->timer().has_value(), asks);
        QCOMPARE(f.fakes.defaults.data(f.timerKey()).has_value(), asks);
        QCOMPARE(f.value(f.habit()), logged);
        f.settle();
    }

    void aConfirmedRunIsLoggedToItsStartDay()
    {
        Actions f({{QStringLiteral("habits"), habitRow(habitId, QStringLiteral("timer"))}});
        // 23:50 plus 20 minutes is 00:10 on the next day. 20 minutes is far below 240, so passing
        // midnight is enough by itself to ask.
        f.fakes.clock.setNow(QDateTime(QDate(2026, 1, 1), QTime(23, 50), QTimeZone::utc()));
        f.store->startTimer(QUuid(habitId));
        f.fakes.clock.advance(20 * 60);
        f.store->stopTimer();
        QVERIFY(f.store->review());
        // Logs the minutes it is given to the day held in the timer, then clears the timer, the
        // review and the saved copy.
        f.store->finishTimer(*f.store->review(), 20);
        QCOMPARE(f.value(f.habit(), today), std::optional<double>(20));
        QCOMPARE(f.value(f.habit(), QStringLiteral("2026-01-02")), std::nullopt);
        QVERIFY(!f.store->timer());
        QVERIFY(!f.store->review());
        QVERIFY(!f.fakes.defaults.data(f.timerKey()));
        f.settle();
        QCOMPARE(f.server.row(QStringLiteral("habit_logs"), habitId + QStringLiteral("_") + today)
                     ->value(QStringLiteral("value")).toDouble(), 20.0);
    }

    void finishingBeforeTheFirstLoadKeepsTheTimer()
    {
        // A bare StoreServer, because Actions would sign in with a load and the habits would be
        // there.
        StoreServer f;
        const QString ann = f.addUser(QStringLiteral("ann@example.com"));
        f.store->adopt(f.serverSession(ann));
        const Account::HabitTimer t(QUuid(habitId), today, f.fakes.clock.now());
        f.store->saveTimer(t);
        f.store->setReview(t);
        // No habit is loaded that the 30 minutes could be logged to, so timer and review must both
        // stay for a later try.
        f.store->finishTimer(t, 30);
        QCOMPARE(f.store->timer(), std::optional<Account::HabitTimer>(t));
        QCOMPARE(f.store->review(), std::optional<Account::HabitTimer>(t));
        f.store->finishTimer(t, 0); // nothing to log: discarded
        QVERIFY(!f.store->timer());
        QVERIFY(!f.store->review());
    }
};

// No GUI is needed, only an event loop for the waits. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(StoreActionsTest)
#include "tst_store_actions.moc"
