/*
 * Puts a NeedsAccount gate in front of an account on a test server and checks which view it shows,
 * what state it reports and how often it builds the screen behind it. Most tests make a
 * SeededAccount, then a Gate on its model, move the account through the rig's store and server,
 * and read the gate again. A failure or a hold has to be set up before the sign-in or load it is
 * meant to meet. The window title test builds a whole PlenwickApp instead, with a gate around each
 * screen.
 */
#include "rigs/SeededAccount.h"
#include "rigs/Shots.h"

#include "app/look/ContentUnavailable.h"
#include "app/look/ScreenHeader.h"
#include "app/shared/NeedsAccount.h"
#include "app/shell/PlenwickApp.h"
#include "app/shell/RootView.h"
#include "app/shell/ViewMakers.h"
#include "app/state/AccountStore.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Plenwick;

namespace {

// The read that marks a load: tests make it fail, and look for it in the server's log to tell that
// a load has begun.
const StandIn::Match firstRead = StandIn::match("GET", QStringLiteral("/rest/v1/habits"));

// A gate on the seeded account whose maker counts its runs and gives the screen a header.
struct Gate {
    // Held by reference, so the rig must outlive the Gate. The tests declare the rig first, and
    // locals are destroyed in reverse order.
    SeededAccount &rig;
    int made = 0;
    std::unique_ptr<NeedsAccount> gate;

    // The maker captures this to count its runs, so a Gate must stay where it was built; after a
    // move the maker would still count in the old object.
    Gate(SeededAccount &r, const QString &title = QStringLiteral("Planner")) : rig(r)
    {
        gate = std::make_unique<NeedsAccount>(*rig.model, title, [this] {
            ++made;
            auto *screen = new QWidget;
            // A plain QWidget has no type that shows() could test for, so it is told by this name.
            screen->setObjectName(QStringLiteral("screen"));
            auto *header = new ScreenHeader(screen);
            // The gate's own title has to win: states() expects "Planner" in the header, so this
            // text coming through would fail there.
            header->setTitle(QStringLiteral("ignored"));
            header->setSubtitle(QStringLiteral("21 December to 27 December"));
            header->addAction(QStringLiteral("Add Task"), QStringLiteral("plus"));
            return screen;
        });
        gate->resize(900, 600);
    }

    // What shows: "invite", "loading", "error" or "screen".
    QString shows() const
    {
        // The two views with types of their own are tried first and any other view answers with
        // its object name. With nothing shown the result is a null string, which matches none of
        // the expected words.
        QWidget *shown = gate->shown();
        if (qobject_cast<ContentUnavailable *>(shown))
            return QStringLiteral("invite");
        if (auto *waiting = qobject_cast<Waiting *>(shown))
            return waiting->showsError() ? QStringLiteral("error") : QStringLiteral("loading");
        return shown ? shown->objectName() : QString();
    }
};

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data has filled
// in.
class TestGate : public QObject {
    Q_OBJECT
private slots:
    // The scenario column picks the steps that states() takes; the other three hold what must be
    // true after them.
    void states_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<NeedsAccount::State>("state");
        QTest::addColumn<QString>("shows");
        QTest::addColumn<int>("made");
        QTest::newRow("signed out") << "signedOut" << NeedsAccount::State::signedOut << "invite" << 0;
        QTest::newRow("first load running") << "loading" << NeedsAccount::State::loading << "loading" << 0;
        // A failed first load is no state of its own: the gate still reports loading, and only the
        // waiting view turns to the error.
        QTest::newRow("first load failed") << "failed" << NeedsAccount::State::loading << "error" << 0;
        QTest::newRow("loaded") << "ready" << NeedsAccount::State::ready << "screen" << 1;
        // A later failure must not take away a screen that has already loaded, nor build it a
        // second time.
        QTest::newRow("loaded, then a load failed") << "readyThenFailed" << NeedsAccount::State::ready << "screen" << 1;
        // The count is of builds, not of living screens, so it stays at 1 after the sign-out.
        QTest::newRow("signed out while shown") << "signOut" << NeedsAccount::State::signedOut << "invite" << 1;
    }
    void states()
    {
        QFETCH(QString, scenario);
        SeededAccount rig;
        Gate g(rig);
        if (scenario == QLatin1String("loading")) {
            // The sign-in awaits its first load, which the server holds; do not wait for it.
            rig.holdNext();
            rig.store().signIn(rig.email, rig.password);
            // The logged request proves that the load is under way while its answer is held, so
            // the checks below really meet the loading state.
            QTRY_VERIFY(!rig.server.log(firstRead).isEmpty());
        } else if (scenario == QLatin1String("failed")) {
            rig.server.failNext(firstRead, 1, 503, "{}");
            rig.signIn(false);
            QTRY_VERIFY(rig.store().error());
        } else if (scenario != QLatin1String("signedOut")) {
            // Three scenarios come through here: "ready" is done with this, while
            // "readyThenFailed" and "signOut" need a loaded account before their own step below.
            rig.signIn();
        }
        if (scenario == QLatin1String("readyThenFailed")) {
            rig.server.failNext(firstRead, 1, 503, "{}");
            // Waits until the load has finished, so the error can be read at once on the next
            // line.
            QCoro::waitFor(rig.store().load());
            QVERIFY(rig.store().error());
        } else if (scenario == QLatin1String("signOut")) {
            rig.store().signOut();
        }
        QTEST(g.gate->state(), "state");
        QTEST(g.shows(), "shows");
        QTEST(g.made, "made");
        // Only the shown view is left in the gate once the old one has gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A view given to deleteLater() stays a child until its event is delivered, which is why
        // those events are sent by hand before counting.
        QCOMPARE(g.gate->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
        // A header must exist in each scenario, also where made is 0 and no screen has brought
        // one.
        ScreenHeader *header = ScreenHeader::of(g.gate.get());
        QVERIFY(header);
        QCOMPARE(header->title(), QStringLiteral("Planner"));
        // The screen's subtitle and toolbar show only while the screen does.
        const bool ready = g.shows() == QLatin1String("screen");
        QCOMPARE(header->subtitle().isEmpty(), !ready);
        QCOMPARE(header->actions().size(), ready ? 1 : 0);
        // Letting the held answer go must bring the gate to ready without further help, with the
        // screen built once.
        if (scenario == QLatin1String("loading")) {
            rig.releaseHeld();
            QTRY_COMPARE(g.gate->state(), NeedsAccount::State::ready);
            QCOMPARE(g.made, 1);
        }
    }

    void invitationAndSignIn()
    {
        SeededAccount rig;
        Gate g(rig, QStringLiteral("Habits"));
        auto *invite = qobject_cast<ContentUnavailable *>(g.gate->shown());
        QVERIFY(invite);
        QCOMPARE(invite->symbol(), QStringLiteral("person.crop.circle"));
        QCOMPARE(invite->title(), QStringLiteral("Habits"));
        QCOMPARE(invite->description(), QStringLiteral("Sign in to see yours."));
        QVERIFY(invite->button());
        QCOMPARE(invite->button()->text(), QStringLiteral("Sign In"));
        g.gate->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.gate.get()));
        QTest::mouseClick(invite->button(), Qt::LeftButton);
        // The click only starts the sign-in; nothing has loaded yet, so the screen must still be
        // unbuilt.
        QVERIFY(rig.model->signingIn());
        QCOMPARE(g.made, 0);
    }

    void waitingShowsTheErrorAsPlainTextAndTriesAgainOnce()
    {
        SeededAccount rig;
        Gate g(rig);
        rig.server.failNext(firstRead, 1, 503, "{}");
        rig.signIn(false);
        QTRY_VERIFY(rig.store().error());
        // This pointer is used up to the two clicks below, so the gate has to keep the same
        // waiting view while the error text changes.
        auto *waiting = qobject_cast<Waiting *>(g.gate->shown());
        QVERIFY(waiting);
        QCOMPARE(waiting->errorText(), *rig.store().error());
        // Every line of it shows.
        g.gate->resize(900, 600);
        g.gate->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.gate.get()));
        const auto *shown = waiting->findChild<QLabel *>(QStringLiteral("waitingError"));
        // The label must be as wide as the whole text set on one line, and as tall as that width
        // asks for, or part of the error would be cut off.
        QVERIFY(shown->width() >= shown->fontMetrics().horizontalAdvance(shown->text()));
        QVERIFY(shown->height() >= shown->heightForWidth(shown->width()));
        const QString markup = QStringLiteral("<b>Server</b> said <i>no</i> & more");
        rig.store().setError(markup);
        QCOMPARE(waiting->errorText(), markup);
        auto *label = waiting->findChild<QLabel *>(QStringLiteral("waitingError"));
        // Left to detect the format itself, a QLabel would take this string for rich text and hide
        // its tags.
        QCOMPARE(label->textFormat(), Qt::PlainText);

        g.gate->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.gate.get()));
        // Drops the failed first read from the log, so the counts below are of retries alone.
        rig.server.clearLog();
        // Holding the answer keeps the first retry running when the second click arrives, which is
        // the case where a second read could start.
        rig.holdNext();
        QTest::mouseClick(waiting->tryAgain(), Qt::LeftButton);
        QTest::mouseClick(waiting->tryAgain(), Qt::LeftButton);
        QTRY_COMPARE(rig.server.log(firstRead).size(), 1);
        QCOMPARE(g.made, 0);
        rig.releaseHeld();
        QTRY_COMPARE(g.gate->state(), NeedsAccount::State::ready);
        // The earlier check passes as soon as one read is logged. Counting again after the load
        // has ended catches a second one that came later.
        QCOMPARE(rig.server.log(firstRead).size(), 1);
        QCOMPARE(g.made, 1);
    }

    void windowTitles_data()
    {
        QTest::addColumn<Screen>("screen");
        QTest::addColumn<QString>("title");
        QTest::newRow("planner") << Screen::planner << "Planner";
        QTest::newRow("habits") << Screen::habits << "Habits";
        QTest::newRow("projects") << Screen::projects << "Projects";
        QTest::newRow("reports") << Screen::reports << "Reports";
    }
    void windowTitles()
    {
        QFETCH(Screen, screen);
        QFETCH(QString, title);
        ViewRig rig;
        // The rig's own model goes first, so it does not run beside the one PlenwickApp brings;
        // the makers below take theirs from the app.
        rig.model.reset();
        PlenwickApp app(rig.fakes.services(), rig.environment(), [](PlenwickApp &a) {
            ViewMakers m;
            Model &model = a.model();
            // Returns a maker that runs later, so the title is captured by value: the string
            // passed in is gone by then. The model belongs to the app and is captured by
            // reference.
            const auto gated = [&model](const QString &t) {
                return [&model, t] { return new NeedsAccount(model, t, [t] { return standInView(t); }); };
            };
            m.planner = gated(QStringLiteral("Planner"));
            m.habits = gated(QStringLiteral("Habits"));
            m.projects = gated(QStringLiteral("Projects"));
            m.reports = gated(QStringLiteral("Reports"));
            return m;
        });
        app.showMainWindow();
        app.model().setScreen(screen);
        QCOMPARE(app.window()->windowTitle(), title + QStringLiteral(" — Plenwick"));
        auto *gate = qobject_cast<NeedsAccount *>(app.window()->root().detail());
        QVERIFY(gate);
        // Nobody has signed in, so the gate shows its invitation, and that must carry the title of
        // the chosen screen.
        QCOMPARE(qobject_cast<ContentUnavailable *>(gate->shown())->title(), title);
    }

    // One gate passes through three looks in turn, so the order of the steps matters: each picture
    // builds on the state the one before it left.
    void pictures()
    {
        SeededAccount rig;
        Gate g(rig);
        Shots::inBothLooks([&](bool) { Shots::take(*g.gate, QStringLiteral("today-gate-invitation")); });
        rig.server.failNext(firstRead, 1, 503, "{}");
        rig.signIn(false);
        QTRY_VERIFY(rig.store().error());
        Shots::inBothLooks([&](bool) { Shots::take(*g.gate, QStringLiteral("today-gate-error")); });
        // Clearing the error while the account is still not loaded brings the waiting view back to
        // its loading look without a new request.
        rig.store().setError(std::nullopt);
        Shots::inBothLooks([&](bool) { Shots::take(*g.gate, QStringLiteral("today-gate-loading")); });
    }
};

QTEST_MAIN(TestGate)
#include "tst_gate.moc"
