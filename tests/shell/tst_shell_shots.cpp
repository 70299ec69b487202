/*
 * Opens the main window on three prepared accounts and takes a shot of it in both looks through
 * Shots. The sample test also measures pixels and reads the tracking button's texts; the two
 * signed-in tests bring the store to a given state first, and wait for it, so that the shots show
 * that state and not one on the way there.
 */
#include "AppRig.h"
#include "rigs/Shots.h"

#include "app/shell/RootView.h"
#include "app/shell/TrackingButton.h"
#include "app/state/AccountStore.h"

#include <QLabel>
#include <QListWidget>
#include <QTest>

using namespace Plenwick;

class TestShellShots : public QObject {
    Q_OBJECT
private slots:
    void sample()
    {
        AppOn<ViewRig> a;
        MainWindow &w = a.open();
        // The lambda runs for each look. A failing QCOMPARE or QVERIFY2 returns only from the
        // lambda, so the checks after the loop still run.
        Shots::inBothLooks([&](bool dark) {
            const QImage shot = Shots::take(w, QStringLiteral("shell-sample"));
            QCOMPARE(shot.size(), QSize(1280, 840) * shot.devicePixelRatio());
            const QWidget *detail = a.root().findChild<QWidget *>(QStringLiteral("detail"));
            const QPoint corner = detail->mapTo(&w, QPoint(0, 0));
            // The backdrop's first mesh point shows at the detail's top-left corner.
            const QColor c = shot.pixelColor(corner);
            const QColor want(dark ? 0x14212D : 0xDCEBF7);
            // Each channel may be off by two, which leaves room for rounding in the gradient.
            QVERIFY2(qAbs(c.red() - want.red()) <= 2 && qAbs(c.green() - want.green()) <= 2 && qAbs(c.blue() - want.blue()) <= 2,
                     qPrintable(c.name()));
            // The chosen screen's row: its title and symbol in the colour that reads on the accent
            // (the dark background in the dark look, where white would be 2.3:1), nothing white.
            QListWidget &screens = a.root().sidebar();
            // Item rectangles are in the list viewport's coordinates, so the corner is mapped to
            // the window that the shot shows.
            const QRect row(screens.viewport()->mapTo(&w, screens.visualItemRect(screens.currentItem()).topLeft()),
                            screens.visualItemRect(screens.currentItem()).size());
            int ink = 0, white = 0;
            const QColor on = Palette::onAccent();
            for (int y = row.top(); y <= row.bottom(); ++y)
                for (int x = row.left(); x <= row.right(); ++x) {
                    const QColor p = shot.pixelColor(QPoint(x, y) * shot.devicePixelRatio());
                    // The sum is compared before it is added, so each pixel counts as 0 or 1:
                    // differences of 10, 8 and 5 add up to 23 and count, while 24 does not.
                    ink += qAbs(p.red() - on.red()) + qAbs(p.green() - on.green()) + qAbs(p.blue() - on.blue()) < 24;
                    white += p.red() > 245 && p.green() > 245 && p.blue() > 245;
                }
            QVERIFY2(ink > 20, dark ? "dark" : "light");
            if (dark)
                QCOMPARE(white, 0);
        });
        auto &tracking = static_cast<TrackingButton &>(a.root().trackingButton());
        QCOMPARE(tracking.headline(), QStringLiteral("Tracking is on"));
        QCOMPARE(tracking.caption(), QStringLiteral("This page is sample data"));
        QVERIFY(a.root().findChild<QWidget *>(QStringLiteral("signIn"))->isVisible());
    }

    void signedInWithUnsentRows()
    {
        AppOn<SeededAccount> a;
        MainWindow &w = a.open();
        a.signIn();
        // Both methods fail, so the three toggles below stay queued and the label can say 3.
        a.server.failNext(StandIn::match("PATCH"), 100, 503, "{}");
        a.server.failNext(StandIn::match("POST"), 100, 503, "{}");
        for (int n : {1, 2, 3})
            a.store().toggleDone(QUuid(SeededAccount::id(n)), QStringLiteral("2026-12-21"));
        QTRY_COMPARE(a.store().unsent(), 3);
        QTRY_VERIFY(a.store().error());
        a.appModel().setScreen(Screen::planner);
        Shots::inBothLooks([&](bool) { Shots::take(w, QStringLiteral("shell-signed-in")); });
        QCOMPARE(a.root().findChild<QLabel *>(QStringLiteral("unsent"))->text(), QStringLiteral("3 not sent yet"));
    }

    void signedInForThisSessionOnly()
    {
        AppOn<SeededAccount> a;
        // Set before the window opens and the sign-in runs, so that the session finds no keychain
        // to go to and the store raises its notice.
        a.fakes.keychain.available = false;
        MainWindow &w = a.open();
        a.signIn();
        QTRY_VERIFY(a.store().sessionNotice());
        Shots::inBothLooks([&](bool) { Shots::take(w, QStringLiteral("shell-session-only")); });
    }
};

QTEST_MAIN(TestShellShots)
#include "tst_shell_shots.moc"
