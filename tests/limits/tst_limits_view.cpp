/*
 * Tests LimitsView at three depths: its static functions that turn settings and an instant into
 * texts and flags, a view on a real limits file, and the view inside a whole PlenwickApp. The view
 * tests seed settings through rig.set, act through the view's methods or simulated input, then
 * read the result from the widgets, from rig.limits->settings() and from rig.saved(). Time is
 * moved with rig.fakes.clock.advance, and a refresh or a tracker tick afterwards brings the screen
 * up to date.
 */
#include "LimitsRig.h"

#include "app/limits/AddLimitSheet.h"
#include "app/limits/AppList.h"
#include "app/look/Controls.h"
#include "app/look/ScreenHeader.h"
#include "app/look/SheetPresenter.h"
#include "app/look/TintLabel.h"
#include "app/look/Widgets.h"
#include "app/shared/InstalledApps.h"
#include "app/shell/PlenwickApp.h"
#include "app/shell/RootView.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <limits>

using namespace Plenwick;
using Tracking::AppLimit;
using Tracking::FocusRecord;
using Tracking::FocusSession;
using Tracking::Instant;
using Tracking::LimitedApp;
using Tracking::LimitSettings;

namespace {

// The expected times of day are worked out from this instant: a session of 3600 seconds ends at
// 10:00. The date is in winter, so Berlin is one hour ahead of UTC; moving it into summer time
// would change the Berlin rows.
const QDateTime nine(QDate(2026, 12, 21), QTime(9, 0), QTimeZone::utc());
// Marks an absent time in the double columns. Zero and negative numbers are real test values
// there, so they can't serve as the marker. NaN is unequal even to itself, so a reader has to ask
// std::isnan instead of comparing with none.
constexpr double none = std::numeric_limits<double>::quiet_NaN();

LimitedApp app(const char *id, const char *name) { return {QString::fromUtf8(id), QString::fromUtf8(name)}; }

// Keeps the order given, because the card's sentence names the apps in that order. "Mail" becomes
// the id org.example.Mail with the name Mail.
QList<LimitedApp> named(const QStringList &names)
{
    QList<LimitedApp> out;
    for (const QString &n : names)
        out.append({QStringLiteral("org.example.") + n, n});
    return out;
}

// Searches by object name and type at any depth below the parent. Callers use the result at once,
// so the warning is what names the widget when an object name or its type changes in the view.
template <typename T>
T *child(QObject *parent, const char *name)
{
    T *w = parent->findChild<T *>(QString::fromLatin1(name));
    if (!w)
        qWarning("no child %s", name);
    return w;
}

// Returns the rows from top to bottom. findChildren gives the order of the object tree, not of the
// screen, hence the sort by y. The positions are current only after the layout has run, so compare
// the order with a QTRY macro.
QList<QWidget *> limitRows(const LimitsView &view)
{
    QList<QWidget *> rows;
    // In a shown view a hidden row doesn't count; in a view not yet shown every row does.
    for (QWidget *w : view.findChildren<QWidget *>(QStringLiteral("limitRow")))
        if (w->isVisibleTo(&view) || !view.isVisible())
            rows.append(w);
    std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    return rows;
}

// Asks isHidden, the row's own hide flag, and not isVisible, which would be false for every row
// until the view is shown. This lets tests look up rows in a view they never show.
QWidget *rowOf(const LimitsView &view, const QString &id)
{
    for (QWidget *w : view.findChildren<QWidget *>(QStringLiteral("limitRow")))
        if (w->property("limitId").toString() == id && !w->isHidden())
            return w;
    return nullptr;
}

// Sends the click to the viewport, which is the widget that takes an item view's mouse input. A
// row without a valid rectangle is reported with its id.
void clickRow(AppList &list, const QString &id)
{
    const QRect r = list.rowRect(id);
    QVERIFY2(r.isValid(), qPrintable(id));
    QTest::mouseClick(list.view()->viewport(), Qt::LeftButton, {}, r.center());
}

// One compare of the joined text checks the members, their number and their order together, and a
// failure prints both lists readably.
QString ids(const QList<LimitedApp> &apps)
{
    QStringList out;
    for (const LimitedApp &a : apps)
        out << a.id;
    return out.join(QLatin1Char(','));
}

} // namespace

// Each private slot is a test, and one with a twin ending in _data runs once for every row of that
// twin. Tests that need a view make their own rig, so clock steps and settings don't reach the
// next test.
class TestLimitsView : public QObject {
    Q_OBJECT
private slots:
    // ---- Texts

    void focusCard_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("apps");
        QTest::addColumn<double>("until");       // seconds from now; NaN: no session
        QTest::addColumn<int>("breaksUsed");
        QTest::addColumn<double>("breakUntil");  // seconds from now; NaN: none
        QTest::addColumn<bool>("running");
        // The title and line columns are compared only for running rows and idleLine only for the
        // others, so the columns a row doesn't use are left as QString().
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("idleLine");
        QTest::addColumn<bool>("canStart");
        QTest::addColumn<bool>("canBreak");

        const QString choose = QStringLiteral("Choose the apps that pull you away. They close while you focus.");
        // canStart depends on the app list alone: this is the only row where it is false, and it
        // stays true while a session runs.
        QTest::newRow("no apps: start disabled") << "en_US" << QStringList{} << none << 0 << none << false << QString()
                                                 << QString() << choose << false << false;
        QTest::newRow("one app") << "en_US" << QStringList{"Mail"} << none << 0 << none << false << QString()
                                 << QString() << "Closes Mail. You get three short breaks." << true << false;
        QTest::newRow("two apps") << "en_US" << QStringList{"Mail", "Chat"} << none << 0 << none << false << QString()
                                  << QString() << "Closes Mail and Chat. You get three short breaks." << true << false;
        QTest::newRow("three apps, in their order") << "en_US" << QStringList{"Web", "Mail", "Chat"} << none << 0 << none
                                                    << false << QString() << QString()
                                                    << "Closes Web, Mail, and Chat. You get three short breaks." << true
                                                    << false;
        // canBreak needs a running session, no break in progress and fewer than three breaks used.
        // The rows from here on take these conditions away one at a time.
        QTest::newRow("running") << "en_GB" << QStringList{"Mail"} << 3600.0 << 0 << none << true
                                 << "Focusing until 10:00" << "1h to go. 3 breaks left." << QString() << true << true;
        // The two texts treat seconds differently. The end, 09:00:30, drops them and reads 09:00,
        // while the 30 seconds to go round up to 1m.
        QTest::newRow("30 s before the end shows 1m") << "en_GB" << QStringList{"Mail"} << 30.0 << 0 << none << true
                                                      << "Focusing until 09:00" << "1m to go. 3 breaks left." << QString()
                                                      << true << true;
        // The break ended 60 seconds ago, so the title is back to the session. One of three breaks
        // is left, which also checks the singular "break".
        QTest::newRow("two breaks used") << "en_GB" << QStringList{"Mail"} << 1500.0 << 2 << -60.0 << true
                                         << "Focusing until 09:25" << "25m to go. 1 break left." << QString() << true << true;
        QTest::newRow("three breaks used") << "en_GB" << QStringList{"Mail"} << 1500.0 << 3 << -60.0 << true
                                           << "Focusing until 09:25" << "25m to go. 0 breaks left." << QString() << true
                                           << false;
        // 3 - 7 is negative, and the text has to stop at 0.
        QTest::newRow("more breaks used than allowed (a damaged file)")
            << "en_GB" << QStringList{"Mail"} << 1500.0 << 7 << none << true << "Focusing until 09:25"
            << "25m to go. 0 breaks left." << QString() << true << false;
        // Title and line count to different ends here: the title to the break's, 300 seconds away
        // at 09:05, the line to the session's, 1500 seconds or 25m away. The break in progress is
        // already counted as used, so 3 - 1 = 2 are left.
        QTest::newRow("on a break: the end counts to the session's end") << "en_GB" << QStringList{"Mail"} << 1500.0 << 1
                                                                         << 300.0 << true << "On a break until 09:05"
                                                                         << "25m to go. 2 breaks left." << QString()
                                                                         << true << false;
        // breakUntil equal to now means the break is over; its end instant no longer belongs to
        // it.
        QTest::newRow("break over") << "en_GB" << QStringList{"Mail"} << 1500.0 << 1 << 0.0 << true
                                    << "Focusing until 09:25" << "25m to go. 2 breaks left." << QString() << true << true;
        // The session is still in the settings, yet one second past its end the card already reads
        // as idle.
        QTest::newRow("until passed: idle") << "en_GB" << QStringList{"Mail"} << -1.0 << 0 << none << false << QString()
                                            << QString() << "Closes Mail. You get three short breaks." << true << false;
    }
    void focusCard()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, apps);
        QFETCH(double, until);
        QFETCH(int, breaksUsed);
        QFETCH(double, breakUntil);
        const Instant now = Instant::fromDateTime(nine);
        LimitSettings s;
        s.focusApps = named(apps);
        if (!std::isnan(until)) {
            // Filled in by hand and not through startFocus and takeBreak, so that a row can hold a
            // state those calls wouldn't produce, such as seven breaks used. The fields are the
            // end, the breaks used, the break's end and the start.
            FocusSession session{now + until, breaksUsed, std::nullopt, now - 600};
            if (!std::isnan(breakUntil))
                session.breakUntil = now + breakUntil;
            s.session = session;
        }
        const FocusCardState state = LimitsView::focusState(s, now, 60, QLocale(locale), QTimeZone::utc());
        QTEST(state.running, "running");
        QTEST(state.canStart, "canStart");
        QTEST(state.canBreak, "canBreak");
        if (state.running) {
            QTEST(state.title, "title");
            QTEST(state.line, "line");
        } else {
            QTEST(state.idleLine, "idleLine");
        }
        // Only one row is on a break, so the expected value comes from the row's tag. Renaming
        // that row means changing this string too.
        QCOMPARE(state.onBreak, QTest::currentDataTag() == QByteArrayLiteral("on a break: the end counts to the session's end"));
    }

    void startLabel_data()
    {
        QTest::addColumn<qint64>("length");
        QTest::addColumn<QString>("label");
        QTest::newRow("25") << qint64(25) << "Start until 09:25";
        QTest::newRow("60") << qint64(60) << "Start until 10:00";
        QTest::newRow("120") << qint64(120) << "Start until 11:00";
        // Nine in UTC is 10:00 in Berlin, and 240 minutes later it is 14:00.
        QTest::newRow("240 in Berlin") << qint64(240) << "Start until 14:00";
    }
    void startLabel()
    {
        QFETCH(qint64, length);
        // The zone hangs on the tag: a row has "Berlin" in its name to be computed there, all
        // others use UTC.
        const bool berlin = QByteArray(QTest::currentDataTag()).contains("Berlin");
        const QTimeZone zone = berlin ? QTimeZone(QByteArrayLiteral("Europe/Berlin")) : QTimeZone::utc();
        // The empty settings show that the label needs neither apps nor a session, only the
        // instant, the length, the locale and the zone.
        QTEST(LimitsView::focusState({}, Instant::fromDateTime(nine), length, QLocale(QStringLiteral("en_GB")), zone).startLabel,
              "label");
    }

    // Times of day asked again and again, as the per-second refresh does: the same minute in
    // another zone or locale, a later second of it, and the next minute each read as their own.
    void timeText_data()
    {
        QTest::addColumn<double>("seconds"); // past nine
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("nine") << 0.0 << QByteArray("UTC") << "en_GB" << "09:00";
        QTest::newRow("in Berlin") << 0.0 << QByteArray("Europe/Berlin") << "en_GB" << "10:00";
        // Kathmandu is 5:45 ahead of UTC, so this row also covers an offset that isn't a whole
        // number of hours: 9:00 + 5:45 = 14:45.
        QTest::newRow("in Kathmandu") << 0.0 << QByteArray("Asia/Kathmandu") << "en_GB" << "14:45";
        // The American form, as this system's locale data writes nine in the morning.
        QTest::newRow("in the US") << 0.0 << QByteArray("UTC") << "en_US"
                                   << QLocale(QStringLiteral("en_US")).toString(QTime(9, 0), QLocale::ShortFormat);
        // Seconds are cut off, not rounded: 09:00:59.5 still reads 09:00.
        QTest::newRow("later that minute") << 59.5 << QByteArray("UTC") << "en_GB" << "09:00";
        QTest::newRow("next minute") << 60.0 << QByteArray("UTC") << "en_GB" << "09:01";
        QTest::newRow("next minute in Berlin") << 61.0 << QByteArray("Europe/Berlin") << "en_GB" << "10:01";
        // The order of the rows is part of the test. This one returns to the first minute after a
        // later minute and another zone, so a text kept from the call before would show up as
        // 10:01.
        QTest::newRow("back to nine") << 1.0 << QByteArray("UTC") << "en_GB" << "09:00";
    }
    void timeText()
    {
        QFETCH(double, seconds);
        QFETCH(QByteArray, zone);
        QFETCH(QString, locale);
        QTEST(LimitsView::timeText(Instant::fromDateTime(nine) + seconds, QLocale(locale), QTimeZone(zone)), "text");
    }

    void lengthLabel_data()
    {
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<QString>("label");
        QTest::newRow("25") << qint64(25) << "25 min";
        QTest::newRow("59") << qint64(59) << "59 min";
        // The unit changes at 60, so 59 and 60 pin the border from both sides; 60 also needs the
        // singular "hour".
        QTest::newRow("60") << qint64(60) << "1 hour";
        QTest::newRow("120") << qint64(120) << "2 hours";
        QTest::newRow("240") << qint64(240) << "4 hours";
    }
    void lengthLabel()
    {
        QFETCH(qint64, minutes);
        QTEST(LimitsView::lengthLabel(minutes), "label");
    }

    void limitRow_data()
    {
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<qint64>("used");
        QTest::addColumn<QString>("left");
        QTest::addColumn<bool>("timeUp");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("usedText");
        // Still a valid qint64 as minutes, but about 8.6 times the largest value once multiplied
        // by 60 to get seconds.
        const qint64 huge = std::numeric_limits<qint64>::max() / 7;
        QTest::newRow("10 of 30 minutes") << qint64(30) << qint64(600) << "20m left" << false << 1.0 / 3 << "10m used today";
        // 1800 - 1771 leaves 29 seconds, which rounds to 0m, yet the time isn't up until no second
        // is left. The used time rounds the same way: 1771 seconds are 29.5 minutes and read 30m.
        QTest::newRow("29 s left rounds to 0m") << qint64(30) << qint64(1771) << "0m left" << false << 1771.0 / 1800
                                                << "30m used today";
        QTest::newRow("nothing left") << qint64(30) << qint64(1800) << "Time's up" << true << 1.0 << "30m used today";
        // The progress stops at 1.0 although twice the limit was used, while the used text keeps
        // telling the real 2h.
        QTest::newRow("2h on a 1-hour limit") << qint64(60) << qint64(7200) << "Time's up" << true << 1.0 << "2h used today";
        // A limit of zero is used up from the start. Its progress is set to 1.0, since dividing 0
        // by 0 would give NaN; the negative limit below reads the same.
        QTest::newRow("0 minutes") << qint64(0) << qint64(0) << "Time's up" << true << 1.0 << "0m used today";
        QTest::newRow("negative minutes") << qint64(-5) << qint64(0) << "Time's up" << true << 1.0 << "0m used today";
        // Saturates instead of overflowing: all but nothing is left (the text is checked for its end only).
        QTest::newRow("huge minutes do not overflow") << huge << qint64(60) << QString() << false << 0.0 << "1m used today";
    }
    void limitRow()
    {
        QFETCH(qint64, minutes);
        QFETCH(qint64, used);
        QFETCH(double, progress);
        const LimitRowState s = LimitsView::limitRow({QStringLiteral("org.example.Web"), QStringLiteral("Web"), minutes, true}, used);
        QFETCH(QString, left);
        // An empty expectation marks the row with huge minutes. " left" takes five characters, so
        // a text of more than ten has at least six for the time itself, which a wrapped or zeroed
        // value such as "0m left" wouldn't reach.
        if (left.isEmpty())
            QVERIFY2(s.left.endsWith(QLatin1String(" left")) && s.left.size() > 10, qPrintable(s.left));
        else
            QCOMPARE(s.left, left);
        QTEST(s.timeUp, "timeUp");
        // The tolerance covers the rounding in 1.0 / 3, and in the huge row the tiny but nonzero
        // share that 60 seconds are of the saturated limit.
        QVERIFY2(std::abs(s.progress - progress) < 1e-9, qPrintable(QString::number(s.progress)));
        QTEST(s.used, "usedText");
        QVERIFY(s.canClose);
        // The limit asks for closing, as the one above does, so the difference comes from the app
        // id alone: this app must not offer to close itself.
        QVERIFY(!LimitsView::limitRow({QString::fromLatin1(Tracking::ownAppId), QStringLiteral("Me"), 30, true}, 0).canClose);
    }

    // ---- Focus actions on a real limits file

    void startBreakEnd()
    {
        LimitsRig rig(nine);
        rig.set([](LimitSettings &s) { s.focusApps = named({"Mail"}); });
        auto view = rig.makeView();
        // Counts the changes from here on; the seeding above is not in it.
        QSignalSpy changed(rig.limits.get(), &Limits::settingsChanged);

        // A break with no session is refused and writes nothing.
        QFile::remove(rig.limits->file());
        view->takeBreak(5);
        QCOMPARE(changed.count(), 0);
        // The file was removed just before the call, so its absence shows that nothing was
        // written, not merely that the content stayed equal.
        QVERIFY(!QFile::exists(rig.limits->file()));

        view->setLength(120);
        QCOMPARE(child<QAbstractButton>(view.get(), "start")->text(), QStringLiteral("Start until 11:00"));
        view->startFocus();
        QCOMPARE(changed.count(), 1);
        const Instant t = rig.now();
        // 120 minutes are 7200 seconds. A fresh session has no break used and none running, and it
        // remembers its start, from which the length of a later record is taken.
        const FocusSession want{t + 7200, 0, std::nullopt, t};
        // Checked in memory and as saved, since an action has to reach both.
        QCOMPARE(rig.limits->settings().session, std::optional<FocusSession>(want));
        QCOMPARE(rig.saved().session, std::optional<FocusSession>(want));
        QCOMPARE(child<QLabel>(view.get(), "focusTitle")->text(), QStringLiteral("Focusing until 11:00"));

        // It is now 09:10, so a break of ten minutes lasts until 09:20, and the session's own end
        // stays at 11:00.
        rig.fakes.clock.advance(600);
        view->takeBreak(10);
        QCOMPARE(rig.saved().session->breakUntil, std::optional<Instant>(rig.now() + 600));
        QCOMPARE(child<QLabel>(view.get(), "focusTitle")->text(), QStringLiteral("On a break until 09:20"));
        QVERIFY(!child<QPushButton>(view.get(), "break5")->isEnabled());
        // Ending has to stay possible during a break, when starting another break is not.
        QVERIFY(child<QPushButton>(view.get(), "endFocus")->isEnabled());
        // A second break during the first is refused: nothing changes, nothing is written.
        changed.clear();
        view->takeBreak(5);
        QCOMPARE(changed.count(), 0);
        // The break's end passes: the next second shows the session again.
        rig.fakes.clock.advance(601);
        // 601 seconds are one past the break's 600. Advancing the fake clock alone doesn't redraw
        // the card; refresh stands in for the tick of the next second.
        view->refresh();
        QCOMPARE(child<QLabel>(view.get(), "focusTitle")->text(), QStringLiteral("Focusing until 11:00"));
        // One of three breaks is used, so the next is on offer as soon as the first is over.
        QVERIFY(child<QPushButton>(view.get(), "break5")->isEnabled());
    }

    void endEarly_data()
    {
        QTest::addColumn<double>("after");
        QTest::addColumn<qint64>("recorded"); // 0: no record
        QTest::newRow("45 s: not recorded") << 45.0 << qint64(0);
        QTest::newRow("25 minutes") << 1500.0 << qint64(1500);
        // The record holds the time focused, never more than the session's length: 9000 seconds
        // after the start of a 60-minute session it still says 3600.
        QTest::newRow("late end clamps to the session's end") << 9000.0 << qint64(3600);
    }
    void endEarly()
    {
        QFETCH(double, after);
        QFETCH(qint64, recorded);
        LimitsRig rig(nine);
        const Instant start = rig.now();
        rig.set([&](LimitSettings &s) { s.startFocus(60, start); });
        auto view = rig.makeView();
        rig.fakes.clock.advance(after);
        view->endFocus();
        QVERIFY(!rig.saved().session);
        // For the short session past must be unset, not an empty list. The session itself is gone
        // in every row, recorded or not.
        if (recorded == 0)
            QVERIFY(!rig.saved().past);
        else
            QCOMPARE(rig.saved().past, std::optional<QList<FocusRecord>>(QList<FocusRecord>{{start, recorded}}));
    }

    // A session that ran out but that the enforcement tick has not ended yet (a locked screen, say)
    // is recorded when a new one starts, in the same write.
    void startOverExpiredSession()
    {
        LimitsRig rig(nine);
        // The session ran from 08:00 to 08:25, so at nine it has been over for 35 minutes but
        // still sits in the settings.
        const Instant eight = rig.now() - 3600;
        rig.set([&](LimitSettings &s) {
            s.focusApps = named({"Mail"});
            s.startFocus(25, eight);
        });
        auto view = rig.makeView();
        // The expired session already counts as idle on the card, which is why the start button is
        // offered and startFocus can be reached.
        QVERIFY(child<QWidget>(view.get(), "start")->isVisibleTo(view.get()));
        QSignalSpy changed(rig.limits.get(), &Limits::settingsChanged);
        view->startFocus();
        // A single signal shows that recording the old session and starting the new one are one
        // change; no one sees a state with the old session gone and the new one missing.
        QCOMPARE(changed.count(), 1);
        const LimitSettings saved = rig.saved();
        // The record is 25 * 60 = 1500 seconds, the session's length, and not the 3600 that passed
        // since it began.
        QCOMPARE(saved.past, std::optional<QList<FocusRecord>>(QList<FocusRecord>{{eight, 1500}}));
        QCOMPARE(saved.session->started, std::optional<Instant>(rig.now()));
        // setLength was not called, so the new session has the view's starting length of 60
        // minutes.
        QCOMPARE(saved.session->until, rig.now() + 3600);
    }

    void endConfirmation()
    {
        LimitsRig rig(nine);
        rig.set([&](LimitSettings &s) { s.startFocus(60, rig.now() - 1500); });
        // Kept to show below that "Keep Going" leaves every setting as it was, not just the
        // session.
        const LimitSettings before = rig.limits->settings();
        auto view = rig.makeView();
        view->show();
        QTest::mouseClick(child<QPushButton>(view.get(), "endFocus"), Qt::LeftButton);
        QVERIFY(view->ending());
        QMessageBox *box = view->confirmation();
        QVERIFY(box && box->isVisible());
        QCOMPARE(box->text(), QStringLiteral("End this focus session early?"));
        QPushButton *keep = nullptr;
        QPushButton *end = nullptr;
        // The buttons are found by their text, because QMessageBox arranges them by role and by
        // platform style, so a position says nothing.
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == QLatin1String("Keep Going"))
                keep = qobject_cast<QPushButton *>(b);
            if (b->text() == QLatin1String("End Focus"))
                end = qobject_cast<QPushButton *>(b);
        }
        QVERIFY(keep && end);
        QCOMPARE(box->buttonRole(end), QMessageBox::DestructiveRole);
        // Escape has to mean "Keep Going", so that dismissing the question can't end the session.
        QCOMPARE(box->escapeButton(), keep);
        keep->click();
        QVERIFY(!view->ending());
        QCOMPARE(rig.limits->settings(), before);

        view->setEnding(true);
        // This time the question is asked through the view's state instead of the button. The
        // macro lets events run until the new box is there.
        QTRY_VERIFY(view->confirmation());
        for (QAbstractButton *b : view->confirmation()->buttons())
            if (b->text() == QLatin1String("End Focus"))
                b->click();
        QVERIFY(!view->ending());
        QVERIFY(!rig.limits->settings().session);
        // The session was 25 minutes old, long enough to be recorded, so past is set and holds one
        // entry.
        QCOMPARE(rig.limits->settings().past->size(), 1);
    }

    // ---- Limits card

    void limitEdits()
    {
        LimitsRig rig(nine);
        rig.set([](LimitSettings &s) {
            s.limits = {{"org.example.A", "A", 30, true}, {"org.example.B", "B", 60, false}, {"org.example.C", "C", 15, true}};
        });
        auto view = rig.makeView();
        // The edit goes by id. Comparing the whole AppLimit afterwards shows that the name and the
        // close flag stayed as they were.
        view->setMinutes(90, QStringLiteral("org.example.A"));
        QCOMPARE(rig.saved().limits.first(), (AppLimit{"org.example.A", "A", 90, true}));
        auto *menuButton = child<QPushButton>(rowOf(*view, QStringLiteral("org.example.A")), "dailyTime");
        QCOMPARE(menuButton->text(), QStringLiteral("1h 30m"));
        QCOMPARE(menuButton->accessibleName(), QStringLiteral("Daily time for A"));
        // The menu's items are the ten choices; picking one stores it.
        QMenu *menu = menuButton->menu();
        QStringList items;
        for (QAction *a : menu->actions())
            items << a->text();
        QCOMPARE(items, (QStringList{"5m", "15m", "30m", "45m", "1h", "1h 30m", "2h", "3h", "4h", "6h"}));
        // Index 9 is the last entry, "6h", stored as 360 minutes. Adding a choice before it shifts
        // this index along with the list above.
        menu->actions().at(9)->trigger();
        QCOMPARE(rig.saved().limits.first().minutes, qint64(360));

        auto *close = child<Switch>(rowOf(*view, QStringLiteral("org.example.B")), "closeApp");
        QVERIFY(!close->isChecked());
        QCOMPARE(close->toolTip(), QStringLiteral("Off: it only tells you"));
        // So far only methods and a menu action were used. The simulated clicks that follow aim at
        // places on the switch and the button, so the view is shown and laid out first.
        view->show();
        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(rig.saved().limits.at(1), (AppLimit{"org.example.B", "B", 60, true}));

        // Looked up anew after the switch was clicked, as in the rest of this test;
        // rowsStayInPlace is where the identity of a row is checked.
        auto *remove = child<QToolButton>(rowOf(*view, QStringLiteral("org.example.B")), "remove");
        QCOMPARE(remove->accessibleName(), QStringLiteral("Remove"));
        QCOMPARE(remove->toolTip(), QStringLiteral("Remove this limit"));
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(rig.saved().limits, (QList<AppLimit>{{"org.example.A", "A", 360, true}, {"org.example.C", "C", 15, true}}));
        // The saved settings are compared at once, but the row on screen may take a turn of the
        // event loop to go, so its count is waited for.
        QTRY_COMPARE(limitRows(*view).size(), 2);

        view->removeLimit(QStringLiteral("org.example.A"));
        view->removeLimit(QStringLiteral("org.example.C"));
        QVERIFY(rig.saved().limits.isEmpty());
        // With the last limit gone the card offers its own button to add one.
        QVERIFY(child<QPushButton>(view.get(), "addLimit")->isVisibleTo(view.get()));
    }

    void neverClosedApp()
    {
        LimitsRig rig(nine);
        // Closing is stored as on here. The switch must be off limits all the same, because the
        // app's id decides it and not the setting.
        rig.set([](LimitSettings &s) { s.limits = {{"org.gnome.Nautilus", "Files", 30, true}}; });
        auto view = rig.makeView();
        auto *close = child<Switch>(rowOf(*view, QStringLiteral("org.gnome.Nautilus")), "closeApp");
        QVERIFY(!close->isEnabled());
        QCOMPARE(close->toolTip(), QStringLiteral("This app is never closed"));
    }

    // Rows are keyed by id: ticks and edits update them in place, and an open menu survives.
    void rowsStayInPlace()
    {
        LimitsRig rig(nine);
        // 600 seconds are used, so A's 30-minute limit has 20m left. Neither row ever closes its
        // app; that flag plays no part here.
        rig.useToday({{QStringLiteral("org.example.A"), 600}});
        rig.set([](LimitSettings &s) { s.limits = {{"org.example.A", "A", 30, false}, {"org.example.B", "B", 60, false}}; });
        auto view = rig.makeView();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QWidget *a = rowOf(*view, QStringLiteral("org.example.A"));
        QCOMPARE(child<QLabel>(a, "left")->text(), QStringLiteral("20m left"));
        QMenu *menu = child<QPushButton>(a, "dailyTime")->menu();
        menu->popup(a->mapToGlobal(QPoint(0, 0)));
        QVERIFY(menu->isVisible());
        // The total is compared after the ticks: rebuilding the rows and forgetting old ones would
        // raise it, even where the texts still look right.
        const qsizetype widgets = view->findChildren<QWidget *>().size();
        for (int tick = 0; tick < 3; ++tick) {
            rig.fakes.clock.advance(1);
            view->refresh();
        }
        QCOMPARE(view->findChildren<QWidget *>().size(), widgets);
        // Compares pointers, not texts. A rebuilt row would look the same but would have taken the
        // open menu down with it.
        QCOMPARE(rowOf(*view, QStringLiteral("org.example.A")), a);
        QCOMPARE(child<QPushButton>(a, "dailyTime")->menu(), menu);
        QVERIFY(menu->isVisible());
        menu->hide();

        // A change elsewhere keeps the row, in its place.
        rig.set([](LimitSettings &s) { s.limits[0].minutes = 45; });
        QCOMPARE(rowOf(*view, QStringLiteral("org.example.A")), a);
        // 45 - 10 = 35. Advancing the clock by three seconds added no use, since no tracker tick
        // ran.
        QCOMPARE(child<QLabel>(a, "left")->text(), QStringLiteral("35m left"));
        rig.set([](LimitSettings &s) { s.limits.move(0, 1); });
        QCOMPARE(rowOf(*view, QStringLiteral("org.example.A")), a);
        // A is now the second of two. Its new place is known only after the layout has run, hence
        // the waiting compare.
        QTRY_COMPARE(limitRows(*view).last(), a);
    }

    // The screen refreshes with the tracker's tick, so a row shows the second just counted;
    // nothing else moves it.
    void rowsFollowTheTrackersTick()
    {
        LimitsRig rig(nine);
        rig.useToday({{QStringLiteral("org.example.A"), 600}});
        rig.set([](LimitSettings &s) { s.limits = {{"org.example.A", "A", 30, false}}; });
        // The tracker counts time for the app in front, so A has to be there before the first
        // tick.
        rig.fakes.workspace.setFront(QStringLiteral("org.example.A"), QStringLiteral("A"));
        auto view = rig.makeView();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        auto left = [&] { return child<QLabel>(rowOf(*view, QStringLiteral("org.example.A")), "left")->text(); };
        QCOMPARE(left(), QStringLiteral("20m left"));
        rig.tracker->tick(); // the first tick has no interval to count
        // Sixty ticks one second apart add 60 seconds to the 600, which leaves 1800 - 660 = 1140
        // seconds, or 19m. The loop never calls view->refresh(), so the new text shows that the
        // tick itself reaches the screen.
        for (int second = 0; second < 60; ++second) {
            rig.fakes.clock.advance(1);
            rig.tracker->tick();
        }
        QCOMPARE(left(), QStringLiteral("19m left"));
    }

    // ---- Bedtime card

    void bedtime()
    {
        LimitsRig rig(nine);
        // Only Game is installed. The other app set below has no entry to take an icon from, which
        // gives found() one case of each kind.
        rig.install(QStringLiteral("org.example.Game"), QStringLiteral("Game"), Qt::red);
        auto view = rig.makeView();
        // No times have been set in this test, so the card shows the ones the settings start with.
        QCOMPARE(child<QLabel>(view.get(), "window")->text(), QStringLiteral("22:30 to 04:45"));
        QVERIFY(child<QWidget>(view.get(), "noBedtimeApps")->isVisibleTo(view.get()));

        rig.set([](LimitSettings &s) {
            s.bedtimeApps = {app("org.example.Game", "Game"), app("org.example.Gone", "Old <b>Game</b>")};
            // Neither text is a time of day. The card has to show both as they are stored, without
            // parsing, correcting or dropping them.
            s.sleep = QStringLiteral("late");
            s.wake = QStringLiteral("25:99");
        });
        QCOMPARE(child<QLabel>(view.get(), "window")->text(), QStringLiteral("late to 25:99"));
        QVERIFY(!child<QWidget>(view.get(), "noBedtimeApps")->isVisibleTo(view.get()));
        QStringList shown;
        QList<bool> icons;
        for (QWidget *row : view->findChildren<QWidget *>(QStringLiteral("bedtimeApp"))) {
            shown << row->findChild<CappedLabel *>()->text();
            icons << row->findChild<InstalledIcon *>()->found();
        }
        // The apps appear in their stored order, and the one that isn't installed keeps its row
        // and its stored name.
        QCOMPARE(shown, (QStringList{"Game", "Old <b>Game</b>"}));
        QCOMPARE(icons, (QList<bool>{true, false}));

        view->show();
        auto *toggle = child<Switch>(view.get(), "bedtime");
        QVERIFY(!toggle->isChecked());
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(rig.saved().bedtimeOn);
        // Switching it leaves the window line and the apps in place.
        QCOMPARE(child<QLabel>(view.get(), "window")->text(), QStringLiteral("late to 25:99"));
        QCOMPARE(view->findChildren<QWidget *>(QStringLiteral("bedtimeApp")).size(), 2);
    }

    // Names from files are shown as they stand, never as markup.
    void plainText()
    {
        LimitsRig rig(nine);
        rig.set([](LimitSettings &s) {
            s.focusApps = {app("x", "<b>x</b>")};
            s.limits = {{"x", "<b>x</b>", 30, false}};
        });
        auto view = rig.makeView();
        auto *idle = child<QLabel>(view.get(), "idleLine");
        QCOMPARE(idle->text(), QStringLiteral("Closes <b>x</b>. You get three short breaks."));
        // text() returns the source whether or not it is drawn as markup, so the compare above
        // can't tell. A QLabel's default, Qt::AutoText, would recognise the tags and draw a bold
        // x.
        QCOMPARE(idle->textFormat(), Qt::PlainText);
        QCOMPARE(child<CappedLabel>(rowOf(*view, QStringLiteral("x")), "name")->text(), QStringLiteral("<b>x</b>"));
        QCOMPARE(child<QPushButton>(rowOf(*view, QStringLiteral("x")), "dailyTime")->accessibleName(),
                 QStringLiteral("Daily time for <b>x</b>"));
    }

    // ---- Layout

    void layout_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        // 820 and 821 pin the switch between the two layouts to the pixel.
        QTest::newRow("820 is narrow") << 820 << false;
        QTest::newRow("821 is wide") << 821 << true;
        QTest::newRow("2000: at most 1240, centred") << 2000 << true;
    }
    void layout()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        LimitsRig rig(nine);
        auto view = rig.makeView({width, 2400});
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QCOMPARE(view->isWide(), wide);
        QWidget *main = child<QWidget>(view.get(), "mainColumn");
        QWidget *bed = child<QWidget>(view.get(), "bedtimeCard");
        QWidget *frame = child<QWidget>(view.get(), "frame");
        // Widths are measured against the viewport and not the view, since a vertical scroll bar
        // would take its share of the view's width.
        QWidget *viewport = child<QScrollArea>(view.get(), "scroll")->viewport();
        // Column, card and frame may have different parents, so their own coordinates can't be
        // compared. Mapping all three to the viewport puts them into one system.
        const QRect m(main->mapTo(viewport, QPoint(0, 0)), main->size());
        const QRect b(bed->mapTo(viewport, QPoint(0, 0)), bed->size());
        const QRect f(frame->mapTo(viewport, QPoint(0, 0)), frame->size());
        if (wide) {
            QCOMPARE(b.width(), 290);
            QCOMPARE(b.top(), m.top());
            // QRect::right() is left + width - 1, the last pixel inside, so the 1 steps just
            // outside the column and 18 is the gap. The narrow case does the same downwards with
            // bottom().
            QCOMPARE(b.left(), m.right() + 1 + 18);
        } else {
            QCOMPARE(b.width(), m.width());
            QCOMPARE(b.top(), m.bottom() + 1 + 18);
        }
        QCOMPARE(m.left(), f.left() + 24);
        // Below 1240 the frame fills the viewport; above it the frame stops growing and the rest
        // is shared out on both sides. With a viewport of 2000 its left edge is at (2000 - 1240) /
        // 2 = 380.
        QCOMPARE(f.width(), std::min(viewport->width(), 1240));
        // An odd remainder can't be halved evenly, so one pixel either way is accepted.
        QVERIFY(std::abs(f.left() - (viewport->width() - f.width()) / 2) <= 1);
    }

    // ---- Sheets

    void filter_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty: all") << "" << "fire,starter,place,mail";
        QTest::newRow("capitals find lower case") << "FIRE" << "fire,starter,place";
        QTest::newRow("the id is not searched") << "org.example" << "";
        // Trimmed, "Fire " would find all three names with "fire" in them. Kept whole, it matches
        // only "Fire Starter", where the space follows.
        QTest::newRow("a trailing space is kept") << "Fire " << "starter";
    }
    void filter()
    {
        // The names cover a match at the start of a word, one before a space and one all in lower
        // case, plus one that doesn't match. The results are expected in this order, since
        // filtering must not sort.
        const QList<LimitedApp> apps{app("fire", "Firefox"), app("starter", "Fire Starter"), app("place", "fireplace"),
                                     app("mail", "Mail")};
        QFETCH(QString, search);
        QTEST(ids(AppList::filter(apps, search)), "shown");
    }

    void chooser()
    {
        LimitsRig rig(nine);
        for (const char *n : {"A", "B", "C"})
            rig.install(QStringLiteral("org.example.") + QLatin1String(n), QString::fromLatin1(n));
        auto view = rig.makeView();
        view->show();
        view->setPicking(LimitsView::Picking::bedtime);
        // Taken from the presenter as the current sheet and then cast, so the test fails if
        // picking bedtime apps opened another kind of sheet.
        auto *sheet = SheetPresenter::of(view.get()).current();
        auto *chooser = qobject_cast<AppChooser *>(sheet);
        QVERIFY(chooser);
        QCOMPARE(chooser->title(), QStringLiteral("Closed at bedtime"));
        QCOMPARE(chooser->width(), 420);
        QCOMPARE(ids(chooser->list().shown()), QStringLiteral("org.example.A,org.example.B,org.example.C"));
        // Clicked out of the list's order on purpose: the settings keep the order of choosing, B,
        // A, C, while the list goes on showing A, B, C.
        for (const char *n : {"B", "A", "C"})
            clickRow(chooser->list(), QStringLiteral("org.example.") + QLatin1String(n));
        QCOMPARE(ids(rig.saved().bedtimeApps), QStringLiteral("org.example.B,org.example.A,org.example.C"));
        // The card follows while the sheet is open.
        QCOMPARE(view->findChildren<QWidget *>(QStringLiteral("bedtimeApp")).size(), 3);
        // Screen readers get the check mark through this role, which makes it readable here
        // without looking at pixels. Row 0 is A.
        const QAbstractItemModel *model = chooser->list().view()->model();
        QCOMPARE(model->index(0, 0).data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Chosen"));
        // A second click takes an app out again; the others keep their order. Each click is saved
        // at once, so there is nothing left for "Done" to store.
        clickRow(chooser->list(), QStringLiteral("org.example.A"));
        QCOMPARE(ids(rig.saved().bedtimeApps), QStringLiteral("org.example.B,org.example.C"));
        QCOMPARE(model->index(0, 0).data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Not chosen"));
        // Return is the "Done" button's: it closes and keeps every change.
        QTest::keyClick(chooser->list().searchField(), Qt::Key_Return);
        // The sheet may need the event loop to go away, so its end is waited for. picking() has to
        // be cleared with it, as it says which sheet is open.
        QTRY_VERIFY(!SheetPresenter::of(view.get()).current());
        QCOMPARE(view->picking(), std::nullopt);
        QCOMPARE(ids(rig.saved().bedtimeApps), QStringLiteral("org.example.B,org.example.C"));
    }

    void addLimitSheet()
    {
        LimitsRig rig(nine);
        rig.install(QStringLiteral("org.example.A"), QStringLiteral("Apple"));
        rig.install(QStringLiteral("org.example.B"), QStringLiteral("Banana"));
        rig.set([](LimitSettings &s) {
            // B's stored name differs from the installed one, to see which survives a replacement.
            // X isn't installed and must come through all edits untouched.
            s.limits = {{"org.example.B", "old name", 30, true}, {"org.example.X", "X", 45, false}};
        });
        auto view = rig.makeView();
        view->show();

        // Nothing picked: "Add Limit" is off and Return does nothing.
        view->setPicking(LimitsView::Picking::limit);
        auto *sheet = qobject_cast<AddLimitSheet *>(SheetPresenter::of(view.get()).current());
        QVERIFY(sheet);
        QCOMPARE(sheet->width(), 420);
        QVERIFY(!sheet->addButton()->isEnabled());
        // Return in the search field reaches the dialog's default button. Push buttons in a dialog
        // are autoDefault unless told otherwise, so Cancel must have that off or it could take
        // over Return when it has the focus.
        QVERIFY(sheet->addButton()->isDefault());
        QVERIFY(!child<QPushButton>(sheet, "cancel")->autoDefault());
        QTest::keyClick(sheet->list().searchField(), Qt::Key_Return);
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->minutes(), qint64(60));
        QVERIFY(!sheet->block());

        // Picking moves the check; a search that hides the pick keeps it.
        clickRow(sheet->list(), QStringLiteral("org.example.A"));
        clickRow(sheet->list(), QStringLiteral("org.example.B"));
        // The repeated click on B is meant: here a row that is picked stays picked, while in the
        // chooser a second click removes it.
        clickRow(sheet->list(), QStringLiteral("org.example.B"));
        QCOMPARE(sheet->app()->id, QStringLiteral("org.example.B"));
        const QAbstractItemModel *model = sheet->list().view()->model();
        // The rows are sorted as Apple, Banana. The check has left A, because this sheet holds one
        // pick at a time.
        QCOMPARE(model->index(0, 0).data(Qt::AccessibleDescriptionRole).toString(), QString());
        QCOMPARE(model->index(1, 0).data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Chosen"));
        // From here B is out of sight, and adding still has to use it: the pick belongs to the
        // sheet, not to the rows shown.
        QTest::keyClicks(sheet->list().searchField(), QStringLiteral("App"));
        QCOMPARE(ids(sheet->list().shown()), QStringLiteral("org.example.A"));
        QComboBox *time = sheet->minutesPicker();
        QCOMPARE(time->itemText(5), QStringLiteral("1h 30m"));
        // Chosen by its text, so the test doesn't depend on where "2h" stands in the list; it is
        // stored as 120.
        time->setCurrentIndex(time->findText(QStringLiteral("2h")));
        // Replaces B's limit in its place, with the scanned name, not closing.
        QTest::keyClick(sheet->list().searchField(), Qt::Key_Return);
        QTRY_VERIFY(!SheetPresenter::of(view.get()).current());
        // B stays first and changes in all three respects: the name from "old name" to "Banana",
        // 30 minutes to 120, closing from on to off.
        QCOMPARE(rig.saved().limits, (QList<AppLimit>{{"org.example.B", "Banana", 120, false}, {"org.example.X", "X", 45, false}}));
        QCOMPARE(view->picking(), std::nullopt);

        // The defaults: 60 minutes that only warn, appended.
        view->setPicking(LimitsView::Picking::limit);
        // Each opening is fetched from the presenter again; the pointer to the sheet that was
        // closed must not be used any more.
        sheet = qobject_cast<AddLimitSheet *>(SheetPresenter::of(view.get()).current());
        QVERIFY(sheet);
        clickRow(sheet->list(), QStringLiteral("org.example.A"));
        QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
        QTRY_VERIFY(!SheetPresenter::of(view.get()).current());
        QCOMPARE(rig.saved().limits.last(), (AppLimit{"org.example.A", "Apple", 60, false}));

        // The same limit again changes nothing and writes no file.
        QFile::remove(rig.limits->file());
        view->setPicking(LimitsView::Picking::limit);
        sheet = qobject_cast<AddLimitSheet *>(SheetPresenter::of(view.get()).current());
        clickRow(sheet->list(), QStringLiteral("org.example.A"));
        // Calls what the button would do. The limits in memory still hold A at 60 minutes, not
        // closing, although the file was removed, so the result equals what is there and no write
        // may follow.
        sheet->add();
        QTRY_VERIFY(!SheetPresenter::of(view.get()).current());
        QVERIFY(!QFile::exists(rig.limits->file()));

        // Cancel stores nothing.
        view->setPicking(LimitsView::Picking::limit);
        sheet = qobject_cast<AddLimitSheet *>(SheetPresenter::of(view.get()).current());
        clickRow(sheet->list(), QStringLiteral("org.example.B"));
        QTest::keyClick(sheet->list().searchField(), Qt::Key_Escape);
        QTRY_VERIFY(!SheetPresenter::of(view.get()).current());
        // The file is still missing from the removal before the last case, so this also shows that
        // a pick made before Escape isn't stored.
        QVERIFY(!QFile::exists(rig.limits->file()));
    }

    // ---- The screen in the application

    void inTheApplication()
    {
        LimitsRig rig(nine);
        rig.install(QStringLiteral("org.example.Mail"), QStringLiteral("Mail"), Qt::blue);
        rig.install(QStringLiteral("org.example.Chat"), QStringLiteral("Chat"), Qt::green);
        // The application builds its own Model on the same fakes and environment. The rig's goes
        // first, so that two of them don't work on one limits file.
        rig.model.reset();
        PlenwickApp plenwick(rig.fakes.services(), rig.environment(), [](PlenwickApp &a) {
            ViewMakers makers;
            // Only the limits screen gets its real view here. fillMissing comes after it, as it
            // supplies the makers still unset.
            makers.limits = [&a] {
                // The view is given the parts of the application's own model, so an edit in it and
                // the rest of the window work on the same state.
                Model &m = a.model();
                return new LimitsView(m.limits(), m.tracker(), m.clock(), m.calendar(), a.services().desktopEntries);
            };
            makers.fillMissing();
            return makers;
        });
        plenwick.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(plenwick.window()));
        plenwick.model().setScreen(Screen::limits);
        // The cast fails, and the test with it, if the window shows anything but the real limits
        // view for this screen.
        auto *view = qobject_cast<LimitsView *>(plenwick.window()->root().detail());
        QVERIFY(view);
        QCOMPARE(plenwick.window()->root().title(), QStringLiteral("Limits and focus"));
        ScreenHeader *header = ScreenHeader::of(view);
        QCOMPARE(header->subtitle(), QStringLiteral("For this computer only. Your phone keeps its own."));
        QCOMPARE(header->actions().size(), 1);
        QCOMPARE(header->actions().first()->text(), QStringLiteral("Add Limit"));
        QCOMPARE(header->actions().first()->toolTip(), QStringLiteral("Add a daily limit for an app"));

        // "Choose Apps", a row, "Done": the app is stored and the card names it.
        QTest::mouseClick(child<QPushButton>(view, "chooseFocusApps"), Qt::LeftButton);
        auto *chooser = qobject_cast<AppChooser *>(SheetPresenter::of(view).current());
        QVERIFY(chooser);
        QCOMPARE(chooser->title(), QStringLiteral("Closed during focus"));
        clickRow(chooser->list(), QStringLiteral("org.example.Mail"));
        QTest::mouseClick(child<QPushButton>(chooser, "done"), Qt::LeftButton);
        QTRY_VERIFY(!SheetPresenter::of(view).current());
        // The application's model made this change, and rig.saved() sees it because both use the
        // same environment.
        QCOMPARE(rig.saved().focusApps, (QList<LimitedApp>{app("org.example.Mail", "Mail")}));
        QCOMPARE(child<QLabel>(view, "idleLine")->text(), QStringLiteral("Closes Mail. You get three short breaks."));

        // The toolbar's "Add Limit" opens the sheet while a session runs.
        view->setLength(25);
        QTest::mouseClick(child<QAbstractButton>(view, "start"), Qt::LeftButton);
        QVERIFY(rig.saved().session);
        header->actions().first()->trigger();
        QVERIFY(qobject_cast<AddLimitSheet *>(SheetPresenter::of(view).current()));
        QCOMPARE(view->picking(), std::optional<LimitsView::Picking>(LimitsView::Picking::limit));
        // Closed without adding, so the running session is the only other change to the settings
        // before the screen is left.
        SheetPresenter::of(view).current()->reject();
        QTRY_VERIFY(!SheetPresenter::of(view).current());

        // Leaving the screen and coming back starts from a length of 60 again.
        plenwick.model().setScreen(Screen::today);
        plenwick.model().setScreen(Screen::limits);
        // Fetched again, since the view from before the change of screen may be gone; the old
        // pointer must not be used past this point.
        view = qobject_cast<LimitsView *>(plenwick.window()->root().detail());
        QVERIFY(view);
        // The length was set to 25 above. It lives in the view and not in the settings, so a new
        // view starts from its own default.
        QCOMPARE(view->length(), qint64(60));
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include below it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestLimitsView)
#include "tst_limits_view.moc"
