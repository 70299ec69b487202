#include "AppRig.h"

#include "backend/FollowLink.h"
#include "app/shell/HeaderStrip.h"
#include "app/shell/ReloadLoop.h"
#include "app/shell/TrackingButton.h"
#include "app/look/Palette.h"
#include "app/look/SheetPresenter.h"
#include "app/state/AccountStore.h"
#include "account/Session.h"

#include <QActionGroup>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace Plenwick;

namespace {

using SampleApp = AppOn<ViewRig>;
using SeededApp = AppOn<SeededAccount>;

// A session the client takes as signed in (the token names the user; nothing checks it offline).
Account::Session offlineSession(const QDateTime &now)
{
    // A token is three parts joined by dots. The middle one is JSON in base64url without padding,
    // and its "sub" names the user, here u-1. The expiry is an hour after the given time, so
    // callers pass the rig's clock and not the real one.
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("sub"), QStringLiteral("u-1")}})
                                .toJson(QJsonDocument::Compact)
                                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return Account::Session{QStringLiteral("eyJhbGciOiJub25lIn0.") + QString::fromLatin1(body) + QStringLiteral(".sig"),
                            QStringLiteral("refresh"), now.addSecs(3600), QStringLiteral("ada@example.com")};
}

// Searches the window's children at any depth by object name, and gives null if there is none.
QAction *action(QWidget *window, const QString &name)
{
    return window->findChild<QAction *>(name);
}


// A load asks for the habits once, so the number of these requests in the server's log is the
// number of loads since the log was last cleared.
int loadsSeen(SeededApp &a) { return int(a.server.log(StandIn::match("GET", QStringLiteral("/rest/v1/habits"))).size()); }

} // namespace

class TestShell : public QObject {
    Q_OBJECT
private slots:
    void screenShortcuts_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Screen>("screen");
        QTest::newRow("1 Today") << int(Qt::Key_1) << Screen::today;
        QTest::newRow("2 Screen Time") << int(Qt::Key_2) << Screen::screenTime;
        QTest::newRow("3 Planner") << int(Qt::Key_3) << Screen::planner;
        QTest::newRow("4 Habits") << int(Qt::Key_4) << Screen::habits;
        QTest::newRow("5 Projects") << int(Qt::Key_5) << Screen::projects;
        QTest::newRow("6 Limits and Focus") << int(Qt::Key_6) << Screen::limits;
        QTest::newRow("7 Reports") << int(Qt::Key_7) << Screen::reports;
    }
    void screenShortcuts()
    {
        QFETCH(int, key);
        QFETCH(Screen, screen);
        SampleApp a;
        MainWindow &w = a.open();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Today is the screen at the start, so without moving away first Ctrl+1 would pass even if
        // it did nothing.
        if (screen == Screen::today)
            a.appModel().setScreen(Screen::reports);
        QTest::keyClick(&w, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(a.appModel().screen(), screen);
        QCOMPARE(a.root().sidebar().currentRow(), int(allScreens().indexOf(screen)));
    }

    void menusHoldTheCommandsInOrder()
    {
        SampleApp a;
        MainWindow &w = a.open();
        QStringList titles;
        // One flat list over all menus, with "-" for a separator. Submenus are not entered, so
        // Appearance stands here by its title alone and its entries are checked in the look tests.
        for (QAction *menu : w.menuBar()->actions())
            for (QAction *item : menu->menu()->actions())
                titles << (item->isSeparator() ? QStringLiteral("-") : item->text());
        QCOMPARE(titles, QStringList({"Add Task", "-", "Quit Plenwick", "Search and Commands", "Old Today Design", "Today",
                                      "Screen Time", "Planner", "Habits", "Projects", "Limits and Focus", "Reports",
                                      "Appearance", "-"}));
    }

    void addTaskClearsTheDayFirst()
    {
        SampleApp a;
        MainWindow &w = a.open();
        Model &m = a.appModel();
        // Set before the two connections below, so this change is not in the recorded order.
        m.setAddingDate(QStringLiteral("2026-12-24"));
        QStringList order;
        connect(&m, &Model::addingDateChanged, this, [&] { order << QStringLiteral("date:") + m.addingDate().value_or("none"); });
        connect(&m, &Model::addingChanged, this, [&] { order << QStringLiteral("adding:") + (m.adding() ? "yes" : "no"); });
        action(&w, QStringLiteral("addTask"))->trigger();
        // The sheet opens because of the adding flag and takes its day from the model. In the
        // other order it could open with 24 December still set.
        QCOMPARE(order, QStringList({"date:none", "adding:yes"}));
        QTRY_COMPARE(a.made.last(), QStringLiteral("addTask")); // without an account, the quick sheet
    }

    void searchFromATextField()
    {
        // The menu's Ctrl+K wins over the field's own "delete to the end of the line".
        SampleApp a;
        MainWindow &w = a.open();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto *field = new QLineEdit(a.root().detail());
        field->setText(QStringLiteral("keep me"));
        field->show();
        field->setFocus();
        // From position 0, deleting to the end of the line would empty the field, so the text
        // tells which of the two handled the key.
        field->setCursorPosition(0);
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier);
        QVERIFY(a.appModel().searching());
        QCOMPARE(field->text(), QStringLiteral("keep me"));
    }

    void oldTodayDesignPersists()
    {
        SampleApp a;
        MainWindow &w = a.open();
        QCOMPARE(a.made.last(), QStringLiteral("dayView"));
        QAction *old = action(&w, QStringLiteral("classicToday"));
        QVERIFY(!old->isChecked());
        old->trigger();
        QCOMPARE(a.fakes.defaults.boolean(QStringLiteral("classicToday")), std::optional<bool>(true));
        QCOMPARE(a.made.last(), QStringLiteral("todayView"));
        // A new application on the same settings starts with it.
        a.app.reset();
        a.app = std::make_unique<PlenwickApp>(a.fakes.services(), a.environment(),
                                              [&a](PlenwickApp &) { return a.makers(); });
        MainWindow &again = a.open();
        QVERIFY(action(&again, QStringLiteral("classicToday"))->isChecked());
        QCOMPARE(a.made.last(), QStringLiteral("todayView"));
    }

    void classicTodayReadsOnlyABoolean_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("classic");
        QTest::newRow("true") << QVariant(true) << true;
        QTest::newRow("false") << QVariant(false) << false;
        // QVariant::toBool() gives true for "banana" and for 7. Both rows expect false, so the
        // stored value's type has to be checked before it is used.
        QTest::newRow("a word") << QVariant(QStringLiteral("banana")) << false;
        QTest::newRow("a number") << QVariant(7) << false;
        QTest::newRow("empty") << QVariant(QString()) << false;
    }
    void classicTodayReadsOnlyABoolean()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, classic);
        SampleApp a;
        a.fakes.defaults.values.insert(QStringLiteral("classicToday"), stored);
        // The value was stored after the rig had made its application, so classic() has to look at
        // the settings now and not at a copy from the start.
        QCOMPARE(a.app->classic(), classic);
        a.open();
        QCOMPARE(a.made.last(), classic ? QStringLiteral("todayView") : QStringLiteral("dayView"));
    }

    void look_data()
    {
        QTest::addColumn<QVariant>("look"); // invalid: never set
        QTest::addColumn<int>("desktop");   // -1 no preference, 0 light, 1 dark
        QTest::addColumn<QString>("checked");
        QTest::addColumn<bool>("dark");
        QTest::newRow("unset, desktop dark") << QVariant() << 1 << "system" << true;
        QTest::newRow("unset, desktop light") << QVariant() << 0 << "system" << false;
        // With no preference from the desktop, following it means light.
        QTest::newRow("system, no preference") << QVariant(QStringLiteral("system")) << -1 << "system" << false;
        QTest::newRow("light over a dark desktop") << QVariant(QStringLiteral("light")) << 1 << "light" << false;
        QTest::newRow("dark over a light desktop") << QVariant(QStringLiteral("dark")) << 0 << "dark" << true;
        // Names are matched with their case. An unknown one checks no menu entry and follows the
        // desktop, which is light here. The empty text below does the same over a dark desktop.
        QTest::newRow("Dark is not dark") << QVariant(QStringLiteral("Dark")) << 0 << "" << false;
        QTest::newRow("empty follows the desktop") << QVariant(QString()) << 1 << "" << true;
    }
    void look()
    {
        QFETCH(QVariant, look);
        QFETCH(int, desktop);
        QFETCH(QString, checked);
        QFETCH(bool, dark);
        SampleApp a;
        // An invalid QVariant stands for a key that was never written. That differs from a stored
        // empty text: the first checks "system", the second checks nothing.
        if (look.isValid())
            a.fakes.defaults.values.insert(QStringLiteral("look"), look);
        a.fakes.appearance.dark = desktop < 0 ? std::nullopt : std::optional<bool>(desktop == 1);
        MainWindow &w = a.open();
        QCOMPARE(Look::isDark(), dark);
        // Lightness runs from 0 to 255, so a window colour below 128 counts as dark. This checks
        // that the look reached the application's palette as well as its own flag.
        QCOMPARE(QApplication::palette().color(QPalette::Window).lightness() < 128, dark);
        auto *menu = w.findChild<QMenu *>(QStringLiteral("appearance"));
        // The names of all checked entries are joined, so two checked at once would give something
        // like "systemlight" and fail.
        QString on;
        for (QAction *item : menu->actions())
            if (item->isChecked())
                on += item->data().toString();
        QCOMPARE(on, checked);
    }

    void lookFollowsTheDesktopAndTheMenu()
    {
        SampleApp a;
        a.fakes.appearance.dark = false;
        MainWindow &w = a.open();
        QVERIFY(!Look::isDark());
        a.fakes.appearance.set(true);
        QVERIFY(Look::isDark());
        auto *menu = w.findChild<QMenu *>(QStringLiteral("appearance"));
        // The entries are used by position: 0 is Match System and 1 is Light.
        menu->actions().at(1)->trigger(); // Light
        QVERIFY(!Look::isDark());
        QCOMPARE(a.fakes.defaults.string(QStringLiteral("look")), std::optional<QString>(QStringLiteral("light")));
        a.fakes.appearance.set(true);
        QVERIFY(!Look::isDark()); // chosen, so the desktop no longer decides
        // The desktop is still dark, so going back to Match System must turn the look dark at
        // once, without a new signal from the desktop.
        menu->actions().at(0)->trigger(); // Match System
        QVERIFY(Look::isDark());
        // The look belongs to the whole process, so it is set back to light for the tests that
        // follow.
        Look::apply(false);
    }

    void captions_data()
    {
        QTest::addColumn<Screen>("screen");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("caption");
        QTest::newRow("today, sample") << Screen::today << false << "This page is sample data";
        QTest::newRow("planner, sample") << Screen::planner << false << "Not signed in";
        // Screen Time has the same caption with and without an account. On the other screens the
        // caption depends on the sign-in, and Today has its own text for the sample.
        QTest::newRow("screen time, sample") << Screen::screenTime << false << "Saved on this computer";
        QTest::newRow("reports, sample") << Screen::reports << false << "Not signed in";
        QTest::newRow("today, signed in") << Screen::today << true << "Signed in";
        QTest::newRow("limits, signed in") << Screen::limits << true << "Signed in";
        QTest::newRow("screen time, signed in") << Screen::screenTime << true << "Saved on this computer";
    }
    void captions()
    {
        QFETCH(Screen, screen);
        QFETCH(bool, signedIn);
        QFETCH(QString, caption);
        SampleApp a;
        a.open();
        if (signedIn)
            a.store().adopt(offlineSession(a.fakes.clock.now()));
        a.appModel().setScreen(screen);
        // The cast is not checked at run time. It holds as long as the root builds a
        // TrackingButton here.
        auto &button = static_cast<TrackingButton &>(a.root().trackingButton());
        QCOMPARE(button.caption(), caption);
        // isVisibleTo asks whether the widget would show if the root did, so the answer does not
        // depend on the window being on screen. One of the two buttons is there, never both.
        QCOMPARE(a.root().findChild<QToolButton *>(QStringLiteral("signIn"))->isVisibleTo(&a.root()), !signedIn);
        QCOMPARE(a.root().findChild<QToolButton *>(QStringLiteral("accountMenu"))->isVisibleTo(&a.root()), signedIn);
    }

    void trackingButtonPausesTheTracker()
    {
        SampleApp a;
        a.open();
        auto &button = static_cast<TrackingButton &>(a.root().trackingButton());
        QCOMPARE(button.toolTip(), QStringLiteral("Pause tracking"));
        QCOMPARE(button.headline(), QStringLiteral("Tracking is on"));
        // 4 pixels from the right edge, far from the start of the text, so the whole width has to
        // take the click.
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(button.width() - 4, button.height() / 2));
        QVERIFY(a.tracker->paused());
        QCOMPARE(button.headline(), QStringLiteral("Tracking paused"));
        QCOMPARE(button.toolTip(), QStringLiteral("Resume tracking"));
        // The button changes because the tracker did, not because it was clicked, so it has to
        // listen to the tracker.
        a.tracker->setPaused(false); // from elsewhere (the menu-bar panel)
        QCOMPARE(button.headline(), QStringLiteral("Tracking is on"));
    }

    void accountFooter()
    {
        SeededApp a;
        a.open();
        a.signIn();
        auto *unsent = a.root().findChild<QLabel *>(QStringLiteral("unsent"));
        auto *error = a.root().findChild<QLabel *>(QStringLiteral("accountError"));
        auto *menu = a.root().findChild<QToolButton *>(QStringLiteral("accountMenu"));
        QCOMPARE(menu->text(), a.email);
        QVERIFY(!unsent->isVisibleTo(&a.root()));
        QVERIFY(!error->isVisibleTo(&a.root()));
        QVERIFY(!a.root().findChild<QLabel *>(QStringLiteral("sessionNotice"))->isVisibleTo(&a.root()));

        // Edits the server does not take stay unsent: 1, then 3.
        a.server.failNext(StandIn::match("PATCH"), 100, 503, "{}");
        a.server.failNext(StandIn::match("POST", QStringLiteral("/rest/v1/tasks")), 100, 503, "{}");
        a.server.failNext(StandIn::match("POST", QStringLiteral("/rest/v1/task_occurrences")), 100, 503, "{}");
        a.store().toggleDone(QUuid(SeededAccount::id(1)), QStringLiteral("2026-12-21"));
        // Sending takes a trip through the event loop, so the count and the error are waited for.
        // The second wait goes from 1 to 3: edits that failed stay counted while new ones join
        // them.
        QTRY_COMPARE(unsent->text(), QStringLiteral("1 not sent yet"));
        QVERIFY(unsent->isVisibleTo(&a.root()));
        QTRY_VERIFY(!error->text().isEmpty());
        QVERIFY(error->isVisibleTo(&a.root()));
        a.store().toggleDone(QUuid(SeededAccount::id(2)), QStringLiteral("2026-12-21"));
        a.store().toggleDone(QUuid(SeededAccount::id(3)), QStringLiteral("2026-12-21"));
        QTRY_COMPARE(unsent->text(), QStringLiteral("3 not sent yet"));

        // Signing out leaves the error behind with the account.
        QAction *signOut = menu->menu()->actions().at(1);
        QCOMPARE(signOut->text(), QStringLiteral("Sign Out"));
        signOut->trigger();
        // No waiting here: the footer has to be cleared by the time the sign-out action returns.
        QVERIFY(!error->isVisibleTo(&a.root()));
        QVERIFY(!unsent->isVisibleTo(&a.root()));
        QVERIFY(a.root().findChild<QToolButton *>(QStringLiteral("signIn"))->isVisibleTo(&a.root()));
    }

    void theFooterSaysWhenTheKeyringKeepsNoSignIn()
    {
        SeededApp a;
        // Switched off before the sign-in, because the notice is about keeping that session. The
        // sign-in itself still succeeds.
        a.fakes.keychain.available = false;
        a.open();
        a.signIn();
        auto *notKept = a.root().findChild<QLabel *>(QStringLiteral("sessionNotice"));
        QTRY_VERIFY(notKept->isVisibleTo(&a.root()));
        QCOMPARE(notKept->text(),
                 QStringLiteral("Signed in for this session only: the keyring could not keep your sign-in."));
        a.store().signOut();
        QVERIFY(!notKept->isVisibleTo(&a.root()));
    }

    void errorIsPlainText()
    {
        SampleApp a;
        a.open();
        a.store().adopt(offlineSession(a.fakes.clock.now()));
        a.store().setError(QStringLiteral("<b>bold</b> & more"));
        auto *error = a.root().findChild<QLabel *>(QStringLiteral("accountError"));
        QCOMPARE(error->textFormat(), Qt::PlainText);
        // The label has a zero-width space after the slash. It cannot be seen and gives a long
        // line a place to wrap. The accessible name keeps the text as it was set.
        QCOMPARE(error->text(), QStringLiteral("<b>bold</\u200Bb> & more"));
        QCOMPARE(error->accessibleName(), QStringLiteral("<b>bold</b> & more"));
    }

    void detail_data()
    {
        QTest::addColumn<bool>("classic");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<Screen>("screen");
        QTest::addColumn<QString>("maker");
        QTest::addColumn<QString>("title");
        QTest::newRow("today") << false << false << Screen::today << "dayView" << "dayView — Plenwick";
        QTest::newRow("classic today") << true << false << Screen::today << "todayView" << "todayView — Plenwick";
        // The old design is for the sample only: with an account, Today is dayView whatever the
        // setting says.
        QTest::newRow("classic but signed in") << true << true << Screen::today << "dayView" << "dayView — Plenwick";
        QTest::newRow("signed in today") << false << true << Screen::today << "dayView" << "dayView — Plenwick";
        // The setting changes Today alone, so Planner is the same with it on.
        QTest::newRow("planner") << true << false << Screen::planner << "planner" << "planner — Plenwick";
        QTest::newRow("screen time") << false << true << Screen::screenTime << "screenTime" << "screenTime — Plenwick";
        QTest::newRow("limits") << false << false << Screen::limits << "limits" << "limits — Plenwick";
        QTest::newRow("habits") << false << true << Screen::habits << "habits" << "habits — Plenwick";
        QTest::newRow("projects") << false << false << Screen::projects << "projects" << "projects — Plenwick";
        QTest::newRow("reports") << false << false << Screen::reports << "reports" << "reports — Plenwick";
    }
    void detail()
    {
        QFETCH(bool, classic);
        QFETCH(bool, signedIn);
        QFETCH(Screen, screen);
        QFETCH(QString, maker);
        QFETCH(QString, title);
        SampleApp a;
        // Setting, account and screen are all in place before the window opens, so the right view
        // must be the first one built. made with a single entry shows that no other was built and
        // thrown away.
        a.fakes.defaults.setBool(QStringLiteral("classicToday"), classic);
        if (signedIn)
            a.store().adopt(offlineSession(a.fakes.clock.now()));
        a.appModel().setScreen(screen);
        MainWindow &w = a.open();
        QCOMPARE(a.made, QStringList{maker});
        QCOMPARE(a.root().detailKind(), maker);
        QCOMPARE(w.windowTitle(), title);
        QCOMPARE(a.root().detail()->property("standInTitle").toString(), maker);
    }

    void detailIsRebuiltOnlyWhenTheViewChanges()
    {
        SampleApp a;
        a.fakes.defaults.setBool(QStringLiteral("classicToday"), true);
        a.open();
        QCOMPARE(a.made, QStringList{"todayView"});
        // Neither setting the same screen again nor an error in the store changes which view is
        // due, so nothing is built again and the view keeps what it holds.
        a.appModel().setScreen(Screen::today); // the same screen
        a.store().setError(QStringLiteral("x"));
        QCOMPARE(a.made, QStringList{"todayView"});
        // Signing in turns the old design off, so the due view goes from todayView to dayView with
        // no change of screen.
        a.store().adopt(offlineSession(a.fakes.clock.now()));
        QCOMPARE(a.made, QStringList({"todayView", "dayView"}));
        a.appModel().setScreen(Screen::planner);
        a.store().signOut(); // the gate follows the account itself
        QCOMPARE(a.made, QStringList({"todayView", "dayView", "planner"}));
        a.appModel().setScreen(Screen::today);
        // Signing out on Planner built nothing, as Planner is the same view either way. Back on
        // Today with no account, the stored setting counts again.
        QCOMPARE(a.made.last(), QStringLiteral("todayView"));
    }

    void sidebarAlwaysHasAScreen()
    {
        SampleApp a;
        a.open();
        QListWidget &list = a.root().sidebar();
        QCOMPARE(list.count(), 7);
        // The sidebar's order is not that of the shortcuts: row 3 is Limits and focus, while
        // Ctrl+4 is Habits, here row 4. Rows and screens are matched through allScreens(), not by
        // the number on the key.
        QCOMPARE(list.item(3)->text(), QStringLiteral("Limits and focus"));
        list.setCurrentRow(4);
        QCOMPARE(a.appModel().screen(), Screen::habits);
        // A list view lets its selection be cleared. The sidebar has to select the current
        // screen's row again, or no screen would be marked.
        list.clearSelection();
        QCOMPARE(a.appModel().screen(), Screen::habits);
        QCOMPARE(list.selectedItems().size(), 1);
        QCOMPARE(list.currentRow(), 4);
        // A click below the last row keeps the screen too.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(20, list.viewport()->height() - 2));
        QCOMPARE(a.appModel().screen(), Screen::habits);
        QCOMPARE(list.selectedItems().size(), 1);
    }

    void sheetsWriteBackAndWait()
    {
        SampleApp a;
        MainWindow &w = a.open();
        Model &m = a.appModel();
        SheetPresenter &sheets = SheetPresenter::of(&w);
        m.setSearching(true);
        QTRY_COMPARE(sheets.currentKey(), QStringLiteral("searching"));
        QCOMPARE(sheets.current()->windowModality(), Qt::WindowModal);
        // The window shows one sheet at a time. The flag is set at once, but the sign-in sheet is
        // not even built until the search has gone, as the count of 0 shows.
        m.setSigningIn(true); // waits for the search to close
        QCOMPARE(sheets.currentKey(), QStringLiteral("searching"));
        QCOMPARE(a.made.count(QStringLiteral("signIn")), 0);
        sheets.current()->reject();
        // Closing the sheet must clear the flag that opened it, at once. Were it left set, setting
        // it again would be no change.
        QVERIFY(!m.searching());
        QTRY_COMPARE(sheets.currentKey(), QStringLiteral("signingIn"));
        QVERIFY(m.signingIn());
        // The model closing its flag closes the sheet.
        m.setSigningIn(false);
        QTRY_VERIFY(!sheets.current());

        // Editing: the edit sheet for that task, closed back to none.
        Account::TaskRow row;
        row.id = QUuid::createUuid();
        row.title = QStringLiteral("Pay rent");
        m.setEditing(row);
        // The record itself is the state here: a task set in editing opens the sheet for that
        // task, and none closes it.
        QTRY_COMPARE(a.made.last(), QStringLiteral("editTask:Pay rent"));
        sheets.current()->reject();
        QVERIFY(!m.editing());
    }

    void signedInAddOpensTheEditorWithTheDay()
    {
        SampleApp a;
        a.store().adopt(offlineSession(a.fakes.clock.now()));
        MainWindow &w = a.open();
        // Set before the adding flag, as the editor takes its day when it is built.
        a.appModel().setAddingDate(QStringLiteral("2026-12-23"));
        a.appModel().setAdding(true);
        QTRY_COMPARE(a.made.last(), QStringLiteral("newTask:2026-12-23"));
        SheetPresenter::of(&w).current()->reject();
        QVERIFY(!a.appModel().adding());
        // The menu's action clears the day before it opens the sheet, so the editor has none, even
        // after one was used above.
        action(&w, QStringLiteral("addTask"))->trigger();
        QTRY_COMPARE(a.made.last(), QStringLiteral("newTask:none"));
    }

    void aReviewSetBeforeTheWindowIsShown()
    {
        SampleApp a;
        Account::HabitTimer timer{QUuid::createUuid(), QStringLiteral("2026-12-20"), a.fakes.clock.now().addDays(-1)};
        // There is no window yet to hear of this change, so the new window has to read the store's
        // state when it opens and not wait for the next signal.
        a.store().setReview(timer);
        MainWindow &w = a.open();
        QTRY_COMPARE(a.made.last(), QStringLiteral("timerReview"));
        SheetPresenter::of(&w).current()->reject();
        QCOMPARE(a.store().review(), std::nullopt);
    }

    void links_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("sheet");
        QTest::newRow("password reset link") << "reset" << true;
        QTest::newRow("failed link") << "failed" << true;
        QTest::newRow("good sign-in link") << "good" << false;
        QTest::newRow("not our link") << "other" << false;
    }
    void links()
    {
        QFETCH(QString, kind);
        QFETCH(bool, sheet);
        SeededApp a(false);
        a.open();
        a.window()->close(); // a link also reaches a closed window
        // Closing deletes the window a little later, so the test waits until it is gone. Only then
        // does a window at the end prove that the link opened it.
        QTRY_VERIFY(!a.window());
        QString text;
        if (kind == QLatin1String("reset") || kind == QLatin1String("good")) {
            // waitFor runs the event loop until the coroutine ends, so the mail is in the server's
            // outbox on the next line.
            QCOMPARE(QCoro::waitFor(a.store().sendLink(kind == QLatin1String("reset"), a.email)), AccountStore::Sent::yes);
            text = StandIn::followOnce(a.server.outbox().last().link);
        } else if (kind == QLatin1String("failed")) {
            QCOMPARE(QCoro::waitFor(a.store().sendLink(false, a.email)), AccountStore::Sent::yes);
            // The address is one the application knows, but its code is not. It counts as
            // delivered, and the failure shows in the sign-in sheet.
            text = QStringLiteral("wrenfold://auth-callback?code=bogus");
        } else {
            text = QStringLiteral("wrenfold://elsewhere?code=1");
        }
        const bool delivered = a.fakes.urls.deliver(text);
        // The answer tells only whether the link was meant for this application, not whether it
        // worked: the failed link gives true as well.
        QCOMPARE(delivered, kind != QLatin1String("other"));
        if (kind == QLatin1String("good"))
            QTRY_VERIFY(a.store().email());
        // For the rows that expect no sheet, the check below would pass at once. This pause gives
        // a sheet opened by mistake the time to appear.
        QTest::qWait(200);
        QTRY_COMPARE(a.appModel().signingIn(), sheet);
        // A window comes back only if there is a sheet to show. A good link signs in without
        // opening one.
        QCOMPARE(a.window() != nullptr, sheet);
        if (sheet)
            QTRY_COMPARE(a.made.last(), QStringLiteral("signIn"));
    }

    void reloadLoop()
    {
        SeededApp a;
        // A saved sign-in, found at the start.
        a.signIn();
        a.app.reset();
        // Cleared after the old application is gone, so its loads are not counted and the new one
        // starts from 0.
        a.server.clearLog();
        a.app = std::make_unique<PlenwickApp>(a.fakes.services(), a.environment(),
                                              [&a](PlenwickApp &) { return a.makers(); },
                                              PlenwickApp::Options{300});
        MainWindow &w = a.open();
        QTRY_VERIFY(a.store().email());
        QTRY_COMPARE(loadsSeen(a), 1); // restore's own load
        // With 300 ms between loads, the second and third come from the loop and not from the
        // start.
        QTRY_COMPARE(loadsSeen(a), 2);
        QTRY_COMPARE(loadsSeen(a), 3);
        QVERIFY(a.root().reload().isRunning());

        // Closing while the loop waits: one last load, then no more.
        QTRY_VERIFY(a.root().reload().isWaiting());
        const int before = loadsSeen(a);
        w.close();
        QTRY_COMPARE(loadsSeen(a), before + 1);
        // More than two of the loop's 300 ms waits, so a loop still running would have loaded
        // again.
        QTest::qWait(800);
        QCOMPARE(loadsSeen(a), before + 1);

        // Reopening restores again (the session is already held) and loops again.
        a.open();
        QTRY_COMPARE(loadsSeen(a), before + 2);
        QVERIFY(a.root().reload().isRunning());
    }

    void wakingAfterTheWaitLoadsAtOnce()
    {
        SeededApp a;
        a.signIn();
        a.app.reset();
        a.server.clearLog();
        // A wait of a full minute is longer than the test runs, so a second load can only come
        // from waking.
        a.app = std::make_unique<PlenwickApp>(a.fakes.services(), a.environment(),
                                              [&a](PlenwickApp &) { return a.makers(); },
                                              PlenwickApp::Options{60'000});
        a.open();
        QTRY_COMPARE(loadsSeen(a), 1);
        QTRY_VERIFY(a.root().reload().isWaiting());
        QTRY_VERIFY(!a.store().loading()); // restore's own load has ended
        a.fakes.session.wake(); // woke early: the wait goes on
        QCOMPARE(loadsSeen(a), 1);
        // Only the fake clock moves, past the 60 seconds, so after waking the time passed has to
        // be read from the clock and not from a timer that stood still during sleep.
        a.fakes.clock.advance(61); // asleep past the minute
        a.fakes.session.wake();
        QTRY_COMPARE(loadsSeen(a), 2);
    }

    void closingKeepsTheApplication()
    {
        SampleApp a;
        // Otherwise closing the only window would end the application, and with it the tracker and
        // the handling of links.
        QVERIFY(!QApplication::quitOnLastWindowClosed());
        MainWindow &w = a.open();
        QSignalSpy windows(a.app.get(), &PlenwickApp::windowChanged);
        w.close();
        QTRY_VERIFY(!a.window());
        a.app->showMainWindow();
        QVERIFY(a.window());
        // Kept to compare addresses: a second call must bring up the same window and not replace
        // it.
        MainWindow *first = a.window();
        a.app->showMainWindow(); // never a second window
        QCOMPARE(a.window(), first);
        QCOMPARE(QApplication::topLevelWidgets().count(QWidget::find(first->winId())), 1);
    }

    void activationRequestBringsTheWindow()
    {
        SampleApp a;
        // The test has not opened a window, so the request itself has to create one, not just
        // raise one that exists.
        emit a.fakes.urls.activationRequested();
        QVERIFY(a.window());
        QCOMPARE(a.window()->objectName(), QStringLiteral("main"));
        QCOMPARE(a.window()->minimumSize(), QSize(1020, 640));
        // The size of a first opening, as nothing is stored in the fake settings.
        QCOMPARE(a.window()->size(), QSize(1280, 840));
    }
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
