/*
 * Checks the question asked when a long habit timer is stopped: which minutes it proposes, how
 * typed text is read, and what each answer does to the log and to the timer. The tests put a
 * review in the store, directly or by stopping a timer, wait for the sheet to open, answer it, and
 * then read the store. Timers are counted back from the rig's fixed start, 21 December 2026 at
 * 14:20, so days and minutes come out the same on every run.
 */
#include "rigs/SheetsRig.h"

#include "account/Day.h"
#include "app/state/AccountStore.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Plenwick;

namespace {

// The seeded account with a timed habit of its own.
struct TimedHabit : SheetsOn<SeededAccount> {
    static QUuid habit() { return QUuid(SeededAccount::id(13)); }

    // The habit is put in place on construction, before any test signs in, so that the first load
    // already brings it.
    TimedHabit()
    {
        put(QStringLiteral("habits"), {{QStringLiteral("id"), SeededAccount::id(13)}, {QStringLiteral("name"), QStringLiteral("Piano")},
                                       {QStringLiteral("kind"), QStringLiteral("timer")}, {QStringLiteral("unit"), QStringLiteral("min")},
                                       {QStringLiteral("daily_target"), 30}, {QStringLiteral("sort_order"), 3}});
    }

    // A timer started `secondsAgo` before the rig's now, on the day it started.
    Account::HabitTimer timer(qint64 secondsAgo) const
    {
        // Counted from the rig's start and not from its clock, so advancing the clock makes the
        // timer longer. 18h 20m back from 14:20 is 20:00 on the day before, and a negative number
        // starts the timer in the future.
        const QDateTime started = ViewRig::start().addSecs(-secondsAgo);
        return Account::HabitTimer(habit(), started.date().toString(Qt::ISODate), started);
    }

    // Empty when there is no entry for the day, which differs from an entry of 0. The tests rely
    // on that to tell "nothing logged" from "logged zero".
    std::optional<double> logged(const QString &day)
    {
        for (const Account::HabitRow &h : store().data().habits)
            if (h.id == habit()) {
                const QString key = Account::logKey(h, day);
                if (store().data().habitValues.contains(key))
                    return store().data().habitValues.value(key);
            }
        return std::nullopt;
    }

    // Looks at the saved settings and not at the store's timer, so the tests can check that the
    // two agree.
    bool timerKept() const
    {
        for (const QString &key : fakes.defaults.values.keys())
            if (key.startsWith(QLatin1String("habitTimer-")))
                return true;
        return false;
    }

    // Starts the timer, stops it and waits for the question.
    TimerReview *stopLongTimer(const Account::HabitTimer &running)
    {
        store().saveTimer(running);
        store().stopTimer();
        TimerReview *review = nullptr;
        // The sheet opens some time after the stop, so the condition fetches it again on each try.
        // Callers must check for null, which means that no question came in time.
        if (!QTest::qWaitFor([&] { return (review = sheet<TimerReview>()) != nullptr; }))
            return nullptr;
        return review;
    }
};

} // namespace

class TestReview : public QObject {
    Q_OBJECT
private slots:
    void minutesTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("minutes");
        QTest::newRow("empty") << QString() << qint64(0);
        QTest::newRow("30") << QStringLiteral("30") << qint64(30);
        QTest::newRow("+30") << QStringLiteral("+30") << qint64(30);
        QTest::newRow("-20 is held at 0") << QStringLiteral("-20") << qint64(0);
        QTest::newRow("a leading space") << QStringLiteral(" 30") << qint64(0);
        QTest::newRow("a trailing letter") << QStringLiteral("30m") << qint64(0);
        QTest::newRow("a fraction") << QStringLiteral("30.5") << qint64(0);
        QTest::newRow("1440") << QStringLiteral("1440") << qint64(1440);
        QTest::newRow("5000 is held at 1440") << QStringLiteral("5000") << qint64(1440);
        // Too long for a 64-bit integer, so it doesn't parse and counts as 0. Only a number that
        // can be read, such as 5000, is held at 1440.
        QTest::newRow("25 digits") << QStringLiteral("1234567890123456789012345") << qint64(0);
        QTest::newRow("-25 digits") << QStringLiteral("-1234567890123456789012345") << qint64(0);
    }
    void minutesTyped()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, minutes);
        QCOMPARE(TimerReview::minutesOf(typed), minutes);
    }

    void proposal_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("message");
        // 5740 seconds are 95 full minutes; the 40 seconds left over are dropped, not rounded up.
        QTest::newRow("95 min 40 s") << qint64(95 * 60 + 40) << QStringLiteral("95")
                                     << QStringLiteral("The timer ran for 1h 35m, starting 21 Dec 2026, 12:44.");
        // 259800 seconds are 4330 minutes. The message gives the whole 72h 10m, while the field
        // stops at one day, 1440.
        QTest::newRow("started days ago") << qint64(3 * 86400 + 600) << QStringLiteral("1440")
                                          << QStringLiteral("The timer ran for 72h 10m, starting 18 Dec 2026, 14:10.");
        QTest::newRow("started later than now") << qint64(-120) << QStringLiteral("0")
                                                << QStringLiteral("The timer ran for 0m, starting 21 Dec 2026, 14:22.");
    }
    void proposal()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, proposed);
        QFETCH(QString, message);
        TimedHabit a;
        a.open();
        a.signIn();
        a.store().setReview(a.timer(secondsAgo));
        QTRY_VERIFY(a.sheet<TimerReview>());
        TimerReview *review = a.sheet<TimerReview>();
        QCOMPARE(review->minutesField().text(), proposed);
        QCOMPARE(review->messageText(), message);
        QVERIFY(review->logButton().isDefault());
    }

    void aReviewWaitingBeforeTheWindowIsProposedToo()
    {
        TimedHabit a;
        // The usual order is turned round: the review is already in the store when the window
        // opens, so no change made afterwards can announce it.
        a.signIn();
        a.store().saveTimer(a.timer(95 * 60 + 40));
        a.store().setReview(a.timer(95 * 60 + 40));
        a.open();
        QTRY_VERIFY(a.sheet<TimerReview>());
        TimerReview *review = a.sheet<TimerReview>();
        QCOMPARE(review->minutesField().text(), QStringLiteral("95"));
        // So the default button logs the proposal, not nothing.
        QTest::keyClick(&review->minutesField(), Qt::Key_Return);
        // 95 minutes before 14:20 is still the same day, so the entry falls on the 21st.
        QTRY_COMPARE(a.logged(QStringLiteral("2026-12-21")), std::optional<double>(95));
        QCOMPARE(a.store().timer(), std::nullopt);
        QCOMPARE(a.store().review(), std::nullopt);
    }

    void answers_data()
    {
        QTest::addColumn<QString>("typed"); // "proposal": leave the proposed minutes
        QTest::addColumn<QString>("answer"); // log, discard, cancel or escape
        QTest::addColumn<double>("logged");  // -1: nothing logged
        QTest::addColumn<bool>("timerKept");
        // The timer ran 18h 20m from 20:00 yesterday.
        QTest::newRow("Log It the proposal") << "proposal" << "log" << 1100.0 << false;
        QTest::newRow("Log It 5000 logs 1440") << "5000" << "log" << 1440.0 << false;
        QTest::newRow("Log It +30") << "+30" << "log" << 30.0 << false;
        // An empty field counts as 0 minutes: nothing is logged, yet the timer ends. Only Cancel
        // and Esc keep it.
        QTest::newRow("Log It emptied ends the timer") << "" << "log" << -1.0 << false;
        QTest::newRow("Log It ' 30' ends the timer") << " 30" << "log" << -1.0 << false;
        QTest::newRow("Log It -20 ends the timer") << "-20" << "log" << -1.0 << false;
        QTest::newRow("Discard") << "proposal" << "discard" << -1.0 << false;
        QTest::newRow("Cancel keeps the timer") << "proposal" << "cancel" << -1.0 << true;
        QTest::newRow("Esc keeps the timer") << "12" << "escape" << -1.0 << true;
    }
    void answers()
    {
        QFETCH(QString, typed);
        QFETCH(QString, answer);
        QFETCH(double, logged);
        QFETCH(bool, timerKept);
        TimedHabit a;
        a.open();
        a.signIn();
        const Account::HabitTimer running = a.timer(18 * 3600 + 20 * 60);
        // The timer must have started on the day before, or the checks on the two days at the end
        // could not tell the starting day from today.
        QCOMPARE(running.date, QStringLiteral("2026-12-20"));
        TimerReview *review = a.stopLongTimer(running);
        QVERIFY(review);
        QCOMPARE(a.store().timer(), running); // still running while asked
        QVERIFY(a.timerKept());
        QCOMPARE(review->minutesField().text(), QStringLiteral("1100"));
        if (typed != QLatin1String("proposal"))
            review->minutesField().setText(typed);
        if (answer == QLatin1String("log"))
            QTest::mouseClick(&review->logButton(), Qt::LeftButton);
        else if (answer == QLatin1String("discard"))
            QTest::mouseClick(&review->discardButton(), Qt::LeftButton);
        else if (answer == QLatin1String("cancel"))
            QTest::mouseClick(&review->cancelButton(), Qt::LeftButton);
        else
            QTest::keyClick(&review->minutesField(), Qt::Key_Escape);

        // Every answer ends the question.
        QTRY_VERIFY(!a.sheet<TimerReview>());
        QCOMPARE(a.store().review(), std::nullopt);
        QCOMPARE(a.store().timer(), timerKept ? std::optional<Account::HabitTimer>(running) : std::nullopt);
        QCOMPARE(a.timerKept(), timerKept);
        // The minutes land on the day the timer started.
        if (logged >= 0)
            QTRY_COMPARE(a.logged(QStringLiteral("2026-12-20")), std::optional<double>(logged));
        else
            QCOMPARE(a.logged(QStringLiteral("2026-12-20")), std::nullopt);
        // Nothing may land on the day the question was answered.
        QCOMPARE(a.logged(QStringLiteral("2026-12-21")), std::nullopt);
    }

    void aLogRefusedBeforeTheLoadKeepsTheTimer()
    {
        TimedHabit a;
        // Set before the sign-in, so that the load is the request held back and the store stays
        // unloaded until releaseHeld.
        a.holdNext();
        a.open();
        a.signIn(false);
        QVERIFY(!a.store().loadedAt());
        const Account::HabitTimer running = a.timer(18 * 3600 + 20 * 60);
        TimerReview *review = a.stopLongTimer(running);
        QVERIFY(review);
        QTest::mouseClick(&review->logButton(), Qt::LeftButton);
        QTRY_VERIFY(!a.sheet<TimerReview>());
        // Nothing could be logged yet: the timer runs on and can be stopped again.
        QCOMPARE(a.store().timer(), running);
        QVERIFY(a.timerKept());
        QCOMPARE(a.store().review(), std::nullopt);
        // Waits until the server really holds the request; released earlier, there might be
        // nothing to let go.
        QTRY_COMPARE(a.server.heldCount(), 1);
        a.releaseHeld();
        QTRY_VERIFY(a.store().loadedAt());
        // The refused answer is not kept for later: the load alone logs nothing, and the timer has
        // to be stopped and answered again.
        QCOMPARE(a.logged(QStringLiteral("2026-12-20")), std::nullopt);
        review = a.stopLongTimer(running);
        QVERIFY(review);
        QTest::mouseClick(&review->logButton(), Qt::LeftButton);
        QTRY_COMPARE(a.logged(QStringLiteral("2026-12-20")), std::optional<double>(1100));
        QCOMPARE(a.store().timer(), std::nullopt);
    }

    void waitsWhileAnotherSheetShows()
    {
        TimedHabit a;
        a.open();
        a.signIn();
        a.appModel().setSearching(true);
        QTRY_VERIFY(a.sheet<SearchSheet>());
        a.fakes.clock.advance(60);
        a.store().setReview(a.timer(300 * 60));
        // The review is in the store, but the search sheet is still open, so the question has to
        // wait until that one closes.
        QVERIFY(!a.sheet<TimerReview>());
        a.sheet<SearchSheet>()->reject();
        QTRY_VERIFY(a.sheet<TimerReview>());
        // Proposed when it opens, not when it was asked for.
        QCOMPARE(a.sheet<TimerReview>()->minutesField().text(), QStringLiteral("301"));
    }
};

QTEST_MAIN(TestReview)
#include "tst_review.moc"
