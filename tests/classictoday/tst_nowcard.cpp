/*
 * Drives a NowCard over a model and fake services and checks its texts, buttons, visibility and
 * moving sky. The widget tests build the rig first, then the card on it, and find its parts by
 * object name. The rig's clock stands at 14:20, minute 860 of the day, inside the sample block
 * from 14:00 to 15:30, and the expected texts follow from that. Model and settings changes must
 * reach the card unasked, while a moved clock shows after refresh(). Motion is one static switch
 * that the rig turns off, so movement tests turn it on after building the rig and off at the end.
 */
#include "ClassicRig.h"
#include "rigs/SeededAccount.h"
#include "rigs/ViewRig.h"

#include "app/classictoday/NowCard.h"
#include "app/look/Motion.h"
#include "app/state/Limits.h"

#include <QLabel>
#include <QLayout>
#include <QTest>

using namespace Plenwick;

namespace {

// Looks a child up by object name and by type, so a part that exists under another class counts as
// missing. qFatal ends the whole run, which is why callers use the pointer without a null check.
template <typename T = QWidget>
T *part(const NowCard &card, const char *name)
{
    auto *w = card.findChild<T *>(QString::fromLatin1(name));
    if (!w)
        qFatal("no %s", name);
    return w;
}

QString text(const NowCard &card, const char *name) { return part<QLabel>(card, name)->text(); }

// Measures the end of the session from the fake clock, not the real one; a negative number gives a
// session that is already over.
void startFocus(ViewRig &rig, qint64 secondsFromNow)
{
    rig.limits->changeSettings([&](Tracking::LimitSettings &s) {
        Tracking::FocusSession session;
        session.until = Tracking::Instant::fromDateTime(rig.fakes.clock.now().addSecs(secondsFromNow));
        s.session = session;
    });
}

} // namespace

class TestNowCard : public QObject {
    Q_OBJECT
private slots:
    void countdown_data()
    {
        QTest::addColumn<double>("left");
        QTest::addColumn<QString>("text");
        // The input is in minutes: 1.5 is 90 seconds. The hours field appears from 60 minutes on.
        QTest::newRow("a minute and a half") << 1.5 << QStringLiteral("01:30");
        QTest::newRow("a hundredth, rounded up") << 0.01 << QStringLiteral("00:01");
        // One second is 1000 of a minute's 60000 milliseconds, so 69.98333 minutes remain, or 4199
        // seconds. The subtraction can leave a tiny floating point error, and rounding up must not
        // turn that into 1:10:00.
        QTest::newRow("a second in, from a millisecond clock") << (930 - (860 + 1000 / 60000.0)) << QStringLiteral("1:09:59");
        QTest::newRow("an hour") << 60.0 << QStringLiteral("1:00:00");
        QTest::newRow("an hour and a bit") << 61.5 << QStringLiteral("1:01:30");
        QTest::newRow("nothing left") << 0.0 << QStringLiteral("00:00");
    }
    void countdown()
    {
        QFETCH(double, left);
        QFETCH(QString, text);
        QCOMPARE(countdownText(left), text);
    }

    void meshPoints_data()
    {
        QTest::addColumn<double>("t");
        QTest::newRow("still") << 0.0;
        QTest::newRow("moving") << 1.0;
    }
    void meshPoints()
    {
        QFETCH(double, t);
        // The mesh is three rows of three points, indexed row by row, so 4 is the centre. The
        // corners stay put, the middle of an edge slides along that edge alone, and the centre
        // moves both ways. At t = 0 the sine is 0 and the cosine 1, which leaves s = 0 and c =
        // 0.14.
        const float s = 0.14f * float(std::sin(t));
        const float c = 0.14f * float(std::cos(0.8 * t));
        const auto p = Sky::points(t);
        const auto near = [](QPointF a, double x, double y) {
            return std::abs(a.x() - x) < 1e-6 && std::abs(a.y() - y) < 1e-6;
        };
        QVERIFY(near(p[0], 0, 0) && near(p[2], 1, 0) && near(p[6], 0, 1) && near(p[8], 1, 1));
        QVERIFY(near(p[1], 0.5 + s, 0));
        QVERIFY(near(p[3], 0, 0.5 + c));
        QVERIFY(near(p[4], 0.55 + c, 0.5 + s));
        QVERIFY(near(p[5], 1, 0.5 - c));
        QVERIFY(near(p[7], 0.5 - s, 1));
        if (t == 0) {
            // The still mesh as it is drawn under reduce motion.
            QVERIFY(near(p[3], 0, 0.64) && near(p[4], 0.69, 0.5) && near(p[5], 1, 0.36));
        }
    }

    void phase()
    {
        // Ten seconds into 2001 in UTC must give 2.0, which fits a fifth of the seconds counted
        // from there. With the second argument true the same moment gives 0, the phase of the
        // still mesh.
        const QDateTime tenSeconds(QDate(2001, 1, 1), QTime(0, 0, 10), QTimeZone::utc());
        QCOMPARE(Sky::phase(tenSeconds, false), 2.0);
        QCOMPARE(Sky::phase(tenSeconds, true), 0.0);
    }

    void focusing_data()
    {
        QTest::addColumn<std::optional<qint64>>("until"); // seconds from now; none: no session
        QTest::addColumn<bool>("focusing");
        QTest::newRow("ends later") << std::optional<qint64>(600) << true;
        QTest::newRow("has ended") << std::optional<qint64>(-1) << false;
        QTest::newRow("none") << std::optional<qint64>() << false;
    }
    void focusing()
    {
        QFETCH(std::optional<qint64>, until);
        QFETCH(bool, focusing);
        ViewRig rig;
        NowCard card(*rig.model, rig.fakes.services(), false);
        // The session starts after the card was built and no refresh() follows, so the checks
        // below also prove that the card follows a change of the limit settings.
        if (until)
            startFocus(rig, *until);
        auto *focus = part<SkyButton>(card, "focus");
        QCOMPARE(focus->text(), focusing ? QStringLiteral("Focusing") : QStringLiteral("Focus"));
        QCOMPARE(focus->symbol(), focusing ? QStringLiteral("moon.fill") : QStringLiteral("moon"));
        QCOMPARE(card.sky().focusing(), focusing);
        // Colour 4 belongs to the centre point and colour 0 to the first corner; both change with
        // focus.
        const Mesh mesh = card.sky().mesh(rig.fakes.clock.now());
        QCOMPARE(mesh.colors[4], QColor(focusing ? 0x22386A : 0x0F6BA3));
        QCOMPARE(mesh.colors[0], QColor(focusing ? 0x101B33 : 0x0A4B78));
        // A session that runs out turns the button back at the next second.
        if (focusing) {
            // The session lasts 600 seconds, so 601 is one second past its end. Moving the clock
            // redraws nothing by itself, hence the refresh().
            rig.fakes.clock.advance(601);
            card.refresh();
            QCOMPARE(focus->text(), QStringLiteral("Focus"));
        }
        // The click leads to the limits screen in each row, whether a session runs, has ended or
        // never was.
        QTest::mouseClick(focus, Qt::LeftButton);
        QCOMPARE(rig.model->screen(), Screen::limits);
    }

    void currentBlock()
    {
        ViewRig rig;
        NowCard card(*rig.model, rig.fakes.services(), false);
        QCOMPARE(text(card, "nowTitle"), QStringLiteral("Review pull requests"));
        QCOMPARE(text(card, "nowSubtitle"), QStringLiteral("14:00 to 15:30, Mac app"));
        // From 14:20 to 15:30 is 70 minutes.
        QCOMPARE(part<Countdown>(card, "countdown")->text(), QStringLiteral("1:10:00"));
        // The card is not shown in this test, so isVisible() would be false for its children
        // whatever their state. isVisibleTo(&card) asks whether the part would appear if the card
        // did.
        QVERIFY(part(card, "left")->isVisibleTo(&card));
        QVERIFY(part(card, "progress")->isVisibleTo(&card));
        QCOMPARE(text(card, "appText"), QStringLiteral("In Xcode for 20m"));
        // Ten live minutes lengthen the current app's 20 to 30, and the line must follow without a
        // refresh().
        rig.model->setLive(10);
        QCOMPARE(text(card, "appText"), QStringLiteral("In Xcode for 30m"));

        // No project: the two times alone.
        rig.model->changePlan([](QList<PlanBlock> &plan) {
            for (PlanBlock &b : plan)
                b.project.clear();
        });
        QCOMPARE(text(card, "nowSubtitle"), QStringLiteral("14:00 to 15:30"));
    }

    void betweenAndAfterBlocks()
    {
        ViewRig rig;
        NowCard card(*rig.model, rig.fakes.services(), false);
        Classic::sampleClockAt(rig, 940); // 15:40, after "Review pull requests"
        // The new time alone does not redraw the card, which would still show the block that ended
        // at 15:30.
        card.refresh();
        QCOMPARE(text(card, "nowTitle"), QStringLiteral("Nothing planned right now"));
        QCOMPARE(text(card, "nowSubtitle"), QStringLiteral("Next is Design review call at 16:00"));
        QVERIFY(!part(card, "countdown")->isVisibleTo(&card));
        QVERIFY(!part(card, "progress")->isVisibleTo(&card));
        QVERIFY(!part(card, "markDone")->isEnabled());

        // With no later block there is nothing to count down to, so the "left" part goes too. The
        // button keeps its place but stays disabled.
        rig.model->setPlan({});
        QCOMPARE(text(card, "nowSubtitle"), QStringLiteral("The rest of the day is free"));
        QVERIFY(!part(card, "left")->isVisibleTo(&card));
        auto *markDone = part<SkyButton>(card, "markDone");
        QVERIFY(markDone->isVisibleTo(&card));
        QVERIFY(!markDone->isEnabled());
    }

    void markDoneAndBack()
    {
        ViewRig rig;
        NowCard card(*rig.model, rig.fakes.services(), false);
        auto *markDone = part<SkyButton>(card, "markDone");
        auto *title = part<QLabel>(card, "nowTitle");
        QCOMPARE(markDone->text(), QStringLiteral("Mark Done"));
        QVERIFY(!title->font().strikeOut());
        // The button is a toggle: the first click marks the block that runs at minute 860, the
        // second takes the mark back. Label, strikeout and, after the first click, the model must
        // agree.
        QTest::mouseClick(markDone, Qt::LeftButton);
        QCOMPARE(markDone->text(), QStringLiteral("Done"));
        QVERIFY(title->font().strikeOut());
        QVERIFY(rig.model->isDone(rig.model->block(860)));
        QTest::mouseClick(markDone, Qt::LeftButton);
        QCOMPARE(markDone->text(), QStringLiteral("Mark Done"));
        QVERIFY(!title->font().strikeOut());
    }

    void markDoneTakesTheMinuteOfTheClick()
    {
        ViewRig rig;
        NowCard card(*rig.model, rig.fakes.services(), false);
        // Drawn at 14:20; clicked after "Review pull requests" ended, before the next redraw.
        Classic::sampleClockAt(rig, 935);
        // Minute 935 lies past the block's end at 930, while the card still shows that block. The
        // click therefore has to look up the block by the clock of that moment; using the one last
        // drawn would mark a finished block as done.
        part<SkyButton>(card, "markDone")->click();
        QVERIFY(!rig.model->isDone(Classic::block(*rig.model, QStringLiteral("Review pull requests"))));
    }

    void signedIn()
    {
        SeededAccount rig;
        // Signing in comes before the card is built, so the card starts out in the signed-in
        // state. The focus button is the one of the three parts below that stays.
        rig.signIn();
        NowCard card(*rig.model, rig.fakes.services(), false);
        QVERIFY(!part(card, "markDone")->isVisibleTo(&card));
        QVERIFY(!part(card, "appLine")->isVisibleTo(&card));
        QVERIFY(part(card, "focus")->isVisibleTo(&card));
    }

    void compact()
    {
        ViewRig rig;
        // The last argument asks for the compact form. It drops the "left" part and the app line
        // even though a block is running, and keeps the button.
        NowCard card(*rig.model, rig.fakes.services(), true);
        QCOMPARE(card.radius(), 12.0);
        QCOMPARE(card.layout()->contentsMargins(), QMargins(14, 14, 14, 14));
        QCOMPARE(card.layout()->spacing(), 10);
        QVERIFY(!part(card, "left")->isVisibleTo(&card));
        QVERIFY(!part(card, "appLine")->isVisibleTo(&card));
        QVERIFY(part(card, "markDone")->isVisibleTo(&card));
        QCOMPARE(part(card, "countdown")->font().pixelSize(), 24);
        QCOMPARE(part(card, "nowTitle")->font().pixelSize(), 15);
    }

    void skyFramesRunOnlyWhileMoving()
    {
        ViewRig rig;
        NowCard card(*rig.model, rig.fakes.services(), false);
        card.resize(600, 200);
        card.show();
        // The sky moves only in a card that can be seen, so the window has to be on screen before
        // movement is checked.
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // The rig turns motion off: a still sky, no frames.
        QVERIFY(card.sky().still());
        QVERIFY(!card.sky().animating());
        Motion::setEnabled(true);
        // The card takes up the motion switch when it refreshes; the appearance changes below
        // reach it without one.
        card.refresh();
        QVERIFY(card.sky().animating());
        // The second argument is the reduce motion setting. It stills the sky although Motion is
        // enabled.
        rig.fakes.appearance.set(std::nullopt, true);
        QVERIFY(card.sky().still());
        QVERIFY(!card.sky().animating());
        rig.fakes.appearance.set(std::nullopt, false);
        QVERIFY(card.sky().animating());
        card.hide();
        QVERIFY(!card.sky().animating());
        Motion::setEnabled(false);
    }

    // Frames of the sky over the shadow beneath: what each draws again leaves the window as a
    // painting of it all would show. (Between two blocks: no countdown slides meanwhile.)
    void skyFramesLeaveNothingStale()
    {
        ViewRig rig;
        rig.fakes.clock.advance(75 * 60); // 15:35, the sample plan's gap before 16:00
        // This has to come after the rig, whose construction turns motion off.
        Motion::setEnabled(true);
        QWidget window;
        window.resize(760, 320);
        // The window owns the card. It is declared after the rig and so destroyed before it, which
        // keeps the model and services alive for as long as the card uses them.
        auto *card = new NowCard(*rig.model, rig.fakes.services(), false, &window);
        card->setGeometry(30, 30, 680, 220);
        castNowCardShadow(card);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        card->refresh();
        QVERIFY(card->sky().animating());
        QVERIFY(!part(*card, "countdown")->isVisibleTo(card));
        for (int i = 0; i < 12; ++i) {
            rig.fakes.clock.advance(0.4);
            // Frames are asked for by hand, 0.4 seconds of fake time apart, so twelve of them
            // cover 4.8 seconds without waiting for a real timer. The comparison after each one
            // catches leftovers before a later frame could paint over them.
            card->sky().nextFrame();
            QVERIFY(drawnAsAWhole(&window));
        }
        Motion::setEnabled(false);
    }

    // Nothing animates where nobody can see it: the sky stops in a window that is covered whole,
    // minimised or hidden, the countdown's next second comes without its slide, and both move
    // again once the card can be seen.
    void skyStandsStillWhereItCannotBeSeen_data()
    {
        QTest::addColumn<QString>("away");
        QTest::newRow("covered by other windows") << "covered";
        QTest::newRow("minimised") << "minimised";
        QTest::newRow("the window hidden") << "hidden";
    }
    void skyStandsStillWhereItCannotBeSeen()
    {
        QFETCH(QString, away);
        ViewRig rig;
        Motion::setEnabled(true);
        QWidget window;
        window.resize(700, 300);
        auto *card = new NowCard(*rig.model, rig.fakes.services(), false, &window);
        card->setGeometry(20, 20, 600, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        card->refresh();
        QVERIFY(card->sky().animating());
        auto *countdown = part<NumericLabel>(*card, "countdown");
        QVERIFY(countdown && countdown->isVisibleTo(card));
        // Moves the card on by one second and reports whether the countdown got a new text and is
        // sliding to it.
        const auto nextSecondSlides = [&] {
            const QString before = countdown->text();
            rig.fakes.clock.advance(1);
            card->refresh();
            return countdown->text() != before && countdown->transition()->isRunning();
        };
        // Unseen, a second of the countdown draws no new sky beneath it either.
        const auto stillAway = [&] {
            // The time of the last sky frame is taken before the second passes. Running the
            // pending events lets a requested repaint happen, so an unwanted frame would show up
            // as a changed time.
            const QDateTime frame = card->sky().frameTime();
            const bool slides = nextSecondSlides();
            QCoreApplication::processEvents();
            return !slides && card->sky().frameTime() == frame;
        };
        // Proves that the countdown slides while the card is visible, so that a missing slide
        // later is due to the window being away.
        QVERIFY(nextSecondSlides());
        if (away == QLatin1String("covered")) {
            rig.fakes.screens.setCovered(window.windowHandle(), true);
            QVERIFY(!card->sky().animating());
            QVERIFY(stillAway());
            rig.fakes.screens.setCovered(window.windowHandle(), false);
        } else if (away == QLatin1String("minimised")) {
            window.showMinimized();
            // Minimising goes through the window system and may take effect later, so this check
            // retries. Covering through the fake and hiding act at once and are checked directly.
            QTRY_VERIFY(!card->sky().animating());
            QVERIFY(stillAway());
            window.showNormal();
        } else {
            window.hide();
            QVERIFY(!card->sky().animating());
            QVERIFY(stillAway());
            window.show();
        }
        QTRY_VERIFY(card->sky().animating());
        QVERIFY(nextSecondSlides());
        Motion::setEnabled(false);
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included here,
// after the class.
QTEST_MAIN(TestNowCard)
#include "tst_nowcard.moc"
