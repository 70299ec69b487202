/*
 * Tests the rules that turn an app's used seconds, the time of day and the focus session into one
 * verdict. verdict() asks in a fixed order: bedtime, running focus session, used-up or nearly
 * used-up limit, and last a bedtime about to start; ids that canBlock() refuses skip the bedtime
 * and focus steps. The small helpers are tested first, then the combined table, then the life of a
 * focus session from startFocus() through takeBreak() to endFocus(). Instants are passed in, so
 * the results do not hang on the real clock.
 */
#include "TrackingFixture.h"

#include "tracking/LimitSettings.h"

#include <limits>

using namespace Tracking;
using namespace TrackingFixture;

Q_DECLARE_METATYPE(Tracking::Verdict)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {
enum class Focus { none, running, onBreak, ranOut };
} // namespace
Q_DECLARE_METATYPE(Focus)

class VerdictTest : public QObject {
    Q_OBJECT

    // An evening with game and chat limits, bedtime 22:30 to 04:45 in Berlin.
    static LimitSettings evening()
    {
        // Sleep and wake are not set here, so the 22:30 and 04:45 come from the defaults of
        // LimitSettings; changing those moves the bedtime rows of the table.
        LimitSettings s;
        s.bedtimeOn = true;
        s.bedtimeApps = {{"game", "Game"}, {"both", "Both"}, {"app.plenwick.Plenwick", "Plenwick"}, {"org.gnome.Nautilus", "Files"}};
        s.focusApps = {{"chat", "Chat"}, {"both", "Both"}, {"app.plenwick.Plenwick", "Plenwick"}};
        // Limits are in minutes and the last field says whether the app is to be blocked: chat
        // runs out at 600 s, game at 1800 s, mail at 300 s without blocking. The lowest and
        // highest values overflow when turned into seconds. dup stands twice to show which entry
        // counts.
        s.limits = {AppLimit{"chat", "Chat", 10, true},
                    AppLimit{"game", "Game", 30, true},
                    AppLimit{"mail", "Mail", 5, false},
                    AppLimit{"both", "Both", 0, true},
                    AppLimit{"app.plenwick.Plenwick", "Plenwick", 0, true},
                    AppLimit{"dup", "Dup", 0, false},
                    AppLimit{"dup", "Dup", 100, true},
                    AppLimit{"huge", "Huge", std::numeric_limits<qint64>::max(), true},
                    AppLimit{"negative", "Negative", std::numeric_limits<qint64>::min(), true}};
        return s;
    }

private slots:
    void canBlockSkipsTheNeverClosedApps_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<bool>("blockable");
        QTest::newRow("own id") << "app.plenwick.Plenwick" << false;
        QTest::newRow("own preview") << "app.plenwick.Plenwick.preview" << false;
        QTest::newRow("dock") << "com.apple.dock" << false;
        QTest::newRow("security agent") << "com.apple.SecurityAgent" << false;
        QTest::newRow("dock in other case") << "COM.APPLE.DOCK" << true;
        QTest::newRow("file manager") << "org.gnome.Nautilus" << false;
        QTest::newRow("plasma shell") << "org.kde.plasmashell" << false;
        QTest::newRow("polkit agent") << "polkit-gnome-authentication-agent-1" << false;
        QTest::newRow("text editor") << "org.gnome.TextEditor" << true;
        QTest::newRow("browser") << "firefox-esr" << true;
        QTest::newRow("empty") << "" << true;
    }

    void canBlockSkipsTheNeverClosedApps()
    {
        QFETCH(QString, app);
        QFETCH(bool, blockable);
        QCOMPARE(canBlock(app), blockable);
    }

    void neverBlockListKeepsItsEleven()
    {
        const QStringList &ids = neverBlockApps();
        QCOMPARE(ids.size(), 11);
        QCOMPARE(ids.first(), QStringLiteral("app.plenwick.Plenwick"));
        QCOMPARE(ids[1], QStringLiteral("app.plenwick.Plenwick.preview"));
        QCOMPARE(ids.last(), QStringLiteral("com.apple.SecurityAgent"));
        for (const QString &id : neverBlockLinuxComponents())
            QVERIFY2(!ids.contains(id), qPrintable(id));
    }

    void clockMinutesReadsLoosely_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("minutes");
        const std::optional<qint64> absent;
        // The text is split at colons, pieces that are not whole numbers are dropped, and the
        // first two left count as hours and minutes: 22 * 60 + 30 = 1350.
        QTest::newRow("plain") << "22:30" << std::optional<qint64>(1350);
        QTest::newRow("short digits") << "7:5" << std::optional<qint64>(425);
        QTest::newRow("no range check") << "25:99" << std::optional<qint64>(1599);
        QTest::newRow("letters first") << "x:22:30" << std::optional<qint64>(1350);
        QTest::newRow("doubled colon") << "22::30" << std::optional<qint64>(1350);
        QTest::newRow("outer colons") << ":22:30:" << std::optional<qint64>(1350);
        QTest::newRow("extra numbers ignored") << "1:2:3" << std::optional<qint64>(62);
        QTest::newRow("signs") << "+1:-5" << std::optional<qint64>(55);
        QTest::newRow("one number") << "22" << absent;
        QTest::newRow("empty") << "" << absent;
        QTest::newRow("blank inside") << "22: 30" << absent;
        QTest::newRow("bare sign") << "-:30:5" << std::optional<qint64>(1805);
        QTest::newRow("non-ASCII digits") << QString::fromUtf8("\u0661\u0662:30") << absent;
        QTest::newRow("overflows on multiply") << "999999999999999999:0" << absent;
        // The product is 9223372036854775800, only 7 below the 64-bit maximum, so the
        // multiplication succeeds and adding 999 is what overflows.
        QTest::newRow("overflows on add") << "153722867280912930:999" << absent;
        QTest::newRow("lowest hour") << "-9223372036854775808:0" << absent;
        // A piece too large for 64 bits is dropped like a word, and 1 and 2 move up. In the
        // overflow rows above the piece itself fits, so it stays and the whole text is rejected.
        QTest::newRow("piece beyond 64 bits dropped") << "99999999999999999999:1:2" << std::optional<qint64>(62);
    }

    void clockMinutesReadsLoosely()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, minutes);
        QCOMPARE(clockMinutes(text), minutes);
    }

    void bedtimeWindow_data()
    {
        QTest::addColumn<QString>("sleep");
        QTest::addColumn<QString>("wake");
        QTest::addColumn<qint64>("minute");
        QTest::addColumn<bool>("inside");
        // Sleep is later than wake, so the window wraps around midnight: inside means from minute
        // 1350 on or before minute 285. The sleep minute belongs to it, the wake minute does not.
        QTest::newRow("04:44 inside") << "22:30" << "04:45" << qint64(4 * 60 + 44) << true;
        QTest::newRow("04:45 outside") << "22:30" << "04:45" << qint64(4 * 60 + 45) << false;
        QTest::newRow("22:30 inside") << "22:30" << "04:45" << qint64(22 * 60 + 30) << true;
        QTest::newRow("22:29 outside") << "22:30" << "04:45" << qint64(22 * 60 + 29) << false;
        QTest::newRow("midnight inside") << "22:30" << "04:45" << qint64(0) << true;
        QTest::newRow("12:59 outside day window") << "13:00" << "15:00" << qint64(12 * 60 + 59) << false;
        QTest::newRow("13:00 inside day window") << "13:00" << "15:00" << qint64(13 * 60) << true;
        QTest::newRow("14:59 inside day window") << "13:00" << "15:00" << qint64(14 * 60 + 59) << true;
        QTest::newRow("15:00 outside day window") << "13:00" << "15:00" << qint64(15 * 60) << false;
        // Equal times mean no bedtime at all, not a whole day. An unreadable or overflowing text
        // likewise leaves the window empty.
        QTest::newRow("equal times are empty") << "22:30" << "22:30" << qint64(22 * 60 + 30) << false;
        QTest::newRow("unreadable wake") << "22:30" << "soon" << qint64(23 * 60) << false;
        QTest::newRow("unreadable sleep") << "" << "04:45" << qint64(60) << false;
        QTest::newRow("overflowing sleep") << "999999999999999999:0" << "04:45" << qint64(60) << false;
    }

    void bedtimeWindow()
    {
        QFETCH(QString, sleep);
        QFETCH(QString, wake);
        QFETCH(qint64, minute);
        QFETCH(bool, inside);
        QCOMPARE(inBedtime(minute, sleep, wake), inside);
    }

    void verdictTable_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<qint64>("used");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<Focus>("focus");
        QTest::addColumn<Verdict>("expected");

        // both is on the bedtime and focus lists and has a used-up limit of 0 minutes, so three
        // rules apply and the first one wins.
        QTest::newRow("bedtime beats focus") << "both" << qint64(0) << 23 << 0 << Focus::running << Verdict::bedtime();
        QTest::newRow("bedtime from 22:30") << "game" << qint64(0) << 22 << 30 << Focus::none << Verdict::bedtime();
        QTest::newRow("bedtime at 04:44") << "game" << qint64(0) << 4 << 44 << Focus::none << Verdict::bedtime();
        QTest::newRow("no bedtime at 04:45") << "game" << qint64(0) << 4 << 45 << Focus::none << Verdict::none();
        // Only the last five minutes are announced: 1350 - 1345 = 5 at 22:25, while 22:24 leaves 6
        // and gives nothing.
        QTest::newRow("bedtime soon at 22:25") << "game" << qint64(0) << 22 << 25 << Focus::none << Verdict::bedtimeSoon(5);
        QTest::newRow("bedtime soon at 22:29") << "game" << qint64(0) << 22 << 29 << Focus::none << Verdict::bedtimeSoon(1);
        QTest::newRow("nothing at 22:24") << "game" << qint64(0) << 22 << 24 << Focus::none << Verdict::none();
        QTest::newRow("not a bedtime app") << "chat" << qint64(0) << 23 << 0 << Focus::none << Verdict::none();
        QTest::newRow("focus beats used-up limit") << "chat" << qint64(5000) << 12 << 0 << Focus::running << Verdict::focus();
        // A break lifts the focus block but not the limit: 5000 s are used of 600.
        QTest::newRow("limit on a break") << "chat" << qint64(5000) << 12 << 0 << Focus::onBreak << Verdict::timeUp(true);
        QTest::newRow("warning on a break") << "chat" << qint64(400) << 12 << 0 << Focus::onBreak << Verdict::warn(200);
        QTest::newRow("session run out") << "chat" << qint64(0) << 12 << 0 << Focus::ranOut << Verdict::none();
        QTest::newRow("not a focus app") << "game" << qint64(0) << 12 << 0 << Focus::running << Verdict::none();
        // The warning covers 1 to 300 s left. mail has exactly 300 from the start; chat with 299
        // used has 301 and is still quiet.
        QTest::newRow("300 left warns") << "mail" << qint64(0) << 12 << 0 << Focus::none << Verdict::warn(300);
        QTest::newRow("301 left") << "chat" << qint64(299) << 12 << 0 << Focus::none << Verdict::none();
        QTest::newRow("1 left") << "chat" << qint64(599) << 12 << 0 << Focus::none << Verdict::warn(1);
        QTest::newRow("0 left") << "chat" << qint64(600) << 12 << 0 << Focus::none << Verdict::timeUp(true);
        QTest::newRow("not blocking") << "mail" << qint64(301) << 12 << 0 << Focus::none << Verdict::timeUp(false);
        QTest::newRow("0 minutes from the start") << "both" << qint64(0) << 12 << 0 << Focus::none << Verdict::timeUp(true);
        QTest::newRow("first duplicate decides") << "dup" << qint64(0) << 12 << 0 << Focus::none << Verdict::timeUp(false);
        // Bedtime is 4 minutes off, but 1800 - 1700 = 100 s left comes first. The soon notice
        // appears only when the limit has nothing to say.
        QTest::newRow("warning before bedtime soon") << "game" << qint64(1700) << 22 << 26 << Focus::none << Verdict::warn(100);
        QTest::newRow("time up before bedtime soon") << "game" << qint64(1800) << 22 << 26 << Focus::none << Verdict::timeUp(true);
        QTest::newRow("plenty left, bedtime soon") << "game" << qint64(0) << 22 << 27 << Focus::none << Verdict::bedtimeSoon(3);
        // For an id that may not be blocked, the verdict stays timeUp but its flag turns false,
        // although the limit asks for blocking.
        QTest::newRow("never-closed: no focus, no block") << "app.plenwick.Plenwick" << qint64(0) << 12 << 0 << Focus::running << Verdict::timeUp(false);
        QTest::newRow("never-closed: no bedtime") << "app.plenwick.Plenwick" << qint64(0) << 23 << 0 << Focus::none << Verdict::timeUp(false);
        QTest::newRow("never-closed: no bedtime soon") << "org.gnome.Nautilus" << qint64(0) << 22 << 28 << Focus::none << Verdict::none();
        // Both the product with 60 and the later subtraction of -5 would pass the 64-bit maximum;
        // they stop at it, so plenty is left instead of a wrapped negative rest.
        QTest::newRow("huge limit saturates") << "huge" << qint64(-5) << 12 << 0 << Focus::none << Verdict::none();
        QTest::newRow("lowest limit saturates") << "negative" << std::numeric_limits<qint64>::max() << 12 << 0 << Focus::none << Verdict::timeUp(true);
    }

    void verdictTable()
    {
        QFETCH(QString, app);
        QFETCH(qint64, used);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(Focus, focus);
        QFETCH(Verdict, expected);

        LimitSettings s = evening();
        // 30 s past the minute shows that seconds are dropped: at 22:25:30 bedtime is still
        // reported as 5 minutes away, not 4.
        const Instant now = at(2026, 7, 1, hour, minute, 30);
        if (focus != Focus::none) {
            // Sessions last 3600 s. One begun 7200 s ago ran out an hour ago but is still stored;
            // one begun 600 s ago has 3000 s left.
            s.startFocus(60, focus == Focus::ranOut ? now - 7200 : now - 600);
            // The break began 60 s ago and lasts 300, so 240 s of it remain.
            if (focus == Focus::onBreak)
                s.takeBreak(5, now - 60);
        }
        const LimitSettings before = s;
        QCOMPARE(s.verdict(app, used, now, berlin()), expected);
        QCOMPARE(s, before);
    }

    void verdictWithOddBedtimes_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("sleep");
        QTest::addColumn<QString>("wake");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<Verdict>("expected");
        QTest::newRow("equal times: no bedtime") << true << "22:30" << "22:30" << 22 << 40 << Verdict::none();
        // The notice needs only the sleep time, so it still comes when the window is empty or wake
        // cannot be read. An unreadable sleep time silences both.
        QTest::newRow("equal times: still soon") << true << "22:30" << "22:30" << 22 << 27 << Verdict::bedtimeSoon(3);
        QTest::newRow("bad wake: no bedtime") << true << "22:30" << "later" << 23 << 0 << Verdict::none();
        QTest::newRow("bad wake: still soon") << true << "22:30" << "later" << 22 << 26 << Verdict::bedtimeSoon(4);
        QTest::newRow("bad sleep: nothing soon") << true << "" << "04:45" << 22 << 26 << Verdict::none();
        QTest::newRow("off: no bedtime") << false << "22:30" << "04:45" << 23 << 0 << Verdict::none();
        QTest::newRow("off: nothing soon") << false << "22:30" << "04:45" << 22 << 26 << Verdict::none();
        // The distance is taken around the clock: from minute 1439 to minute 2 is -1437, plus 1440
        // gives 3.
        QTest::newRow("soon across midnight") << true << "00:02" << "06:00" << 23 << 59 << Verdict::bedtimeSoon(3);
        // 25:00 is minute 1500, which is 60 within a day, and 60 - 57 = 3.
        QTest::newRow("sleep beyond the day") << true << "25:00" << "26:00" << 0 << 57 << Verdict::bedtimeSoon(3);
        QTest::newRow("overflowing sleep") << true << "999999999999999999:0" << "04:45" << 1 << 0 << Verdict::none();
        // This sleep time reads as 9223372036854775800 minutes. Adding a day to it would overflow,
        // so it must be reduced to its place in the day first, which is 18:00, six hours after
        // noon.
        QTest::newRow("large sleep, no overflow") << true << "153722867280912930:0" << "04:45" << 12 << 0 << Verdict::none();
    }

    void verdictWithOddBedtimes()
    {
        QFETCH(bool, on);
        QFETCH(QString, sleep);
        QFETCH(QString, wake);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(Verdict, expected);
        LimitSettings s;
        s.bedtimeOn = on;
        s.bedtimeApps = {{"game", "Game"}};
        s.sleep = sleep;
        s.wake = wake;
        QCOMPARE(s.verdict("game", 0, at(2026, 7, 1, hour, minute), berlin()), expected);
    }

    void verdictUsesTheGivenZone()
    {
        LimitSettings s = evening();
        // 22:40 in Berlin (summer) is 20:40 in UTC.
        const Instant now = at(2026, 7, 1, 22, 40);
        QCOMPARE(s.verdict("game", 0, now, berlin()), Verdict::bedtime());
        // Sleep times are wall clock times in the zone passed in, so the same instant is 110
        // minutes before bedtime here.
        QCOMPARE(s.verdict("game", 0, now, QTimeZone::utc()), Verdict::none());
        QCOMPARE(s.verdict("game", 0, utc(2026, 7, 1, 22, 27), QTimeZone::utc()), Verdict::bedtimeSoon(3));
        // A Berlin winter evening is one hour ahead of UTC.
        QCOMPARE(s.verdict("game", 0, utc(2026, 12, 1, 21, 27), berlin()), Verdict::bedtimeSoon(3));
    }

    void startFocusMakesANewSession()
    {
        LimitSettings s;
        const Instant now{800000000.5};
        s.startFocus(25, now);
        // until is the start plus 25 * 60 = 1500 s, and that instant itself no longer counts as
        // focusing.
        QCOMPARE(s.session, (FocusSession{now + 1500, 0, std::nullopt, now}));
        QVERIFY(s.focusing(now + 1499.9));
        QVERIFY(!s.focusing(now + 1500));

        s.takeBreak(5, now + 10);
        s.startFocus(60, now + 100); // replaced without a record
        // The break count and the running break go with the old session. It had lasted 100 s,
        // enough for a record had endFocus() been called.
        QCOMPARE(s.session, (FocusSession{now + 100 + 3600, 0, std::nullopt, now + 100}));
        QVERIFY(!s.past);
    }

    void breaks()
    {
        LimitSettings s;
        const Instant t0{800000000};
        s.takeBreak(5, t0);
        QVERIFY(!s.session); // no session: nothing

        s.startFocus(60, t0);
        s.takeBreak(5, t0 + 100);
        QCOMPARE(s.session->breaksUsed, 1);
        QCOMPARE(s.session->breakUntil, std::optional<Instant>(t0 + 400));
        QVERIFY(s.focusing(t0 + 200)); // a break does not stop the session

        LimitSettings during = s;
        during.takeBreak(5, t0 + 399); // a break during a break
        QCOMPARE(during, s);

        // The end of a break is exclusive: 300 s from t0 + 100 end at t0 + 400, so a new one may
        // begin right then, but not at 399.
        s.takeBreak(5, t0 + 400); // the first one is over at its end
        s.takeBreak(5, t0 + 1000);
        QCOMPARE(s.session->breaksUsed, 3);
        // Breaks do not lengthen the session.
        QCOMPARE(s.session->until, t0 + 3600);

        LimitSettings fourth = s;
        // No break is running here and the session has 1600 s left, so it is the limit of three
        // breaks that refuses this one.
        fourth.takeBreak(5, t0 + 2000);
        QCOMPARE(fourth, s);

        LimitSettings late;
        late.startFocus(25, t0);
        const LimitSettings before = late;
        late.takeBreak(5, t0 + 1500); // at until: the session has run out
        QCOMPARE(late, before);
    }

    void endFocus_data()
    {
        QTest::addColumn<double>("endAfter");
        QTest::addColumn<qint64>("recorded"); // -1: no record
        // Records need at least 60 s, count whole seconds, and stop at until: 5100 s after the
        // start still gives 1500.
        QTest::newRow("59.9 seconds") << 59.9 << qint64(-1);
        QTest::newRow("exactly 60 seconds") << 60.0 << qint64(60);
        QTest::newRow("fraction cut off") << 61.99 << qint64(61);
        QTest::newRow("an hour after until") << 25 * 60 + 3600.0 << qint64(1500);
        QTest::newRow("before it started") << -500.0 << qint64(-1);
    }

    void endFocus()
    {
        QFETCH(double, endAfter);
        QFETCH(qint64, recorded);
        const Instant t0{800000000.75};
        LimitSettings s;
        // A record is put in first to show that new ones go to the end. It also keeps past set for
        // the rows that add none, since the last line dereferences it.
        s.past = QList<FocusRecord>{FocusRecord{Instant{1}, 120}};
        s.startFocus(25, t0);
        s.endFocus(t0 + endAfter);
        QVERIFY(!s.session);
        QList<FocusRecord> expected{FocusRecord{Instant{1}, 120}};
        if (recorded >= 0)
            expected.append(FocusRecord{t0, recorded});
        QCOMPARE(*s.past, expected);
    }

    void endFocusEdgeCases()
    {
        LimitSettings s;
        s.session = FocusSession{Instant{1000}, 0, std::nullopt, std::nullopt};
        s.endFocus(Instant{900});
        QVERIFY(!s.session && !s.past); // no start: cleared, no record

        const LimitSettings none;
        s = none;
        s.endFocus(Instant{900});
        QCOMPARE(s, none);

        s.startFocus(25, Instant{0});
        s.endFocus(Instant{1000});
        // The first record creates the list. 1000 s is below the session's 1500, so it is taken as
        // it is.
        QCOMPARE(s.past, std::optional<QList<FocusRecord>>(QList<FocusRecord>{FocusRecord{Instant{0}, 1000}}));

        // Instants too far apart for whole seconds leave no record rather than a wrapped one.
        s.session = FocusSession{Instant{1e300}, 0, std::nullopt, Instant{-1e300}};
        s.endFocus(Instant{1e300});
        QCOMPARE(s.past->size(), 1);
    }
};

QTEST_GUILESS_MAIN(VerdictTest)
#include "tst_verdict.moc"
