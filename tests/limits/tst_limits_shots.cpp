/*
 * Renders the limits screen, its app chooser and its add sheet in fixed states, and hands each to
 * Shots::take inside Shots::inBothLooks under one name per state. Each case builds its own
 * LimitsRig, fills it with fixture(), changes the settings through rig.set where the state needs
 * it, and only then makes the view. No picture is compared here.
 */
#include "LimitsRig.h"
#include "rigs/Shots.h"

#include "app/limits/AddLimitSheet.h"
#include "app/limits/AppList.h"

#include <QTest>

using namespace Plenwick;

class TestLimitsShots : public QObject {
    Q_OBJECT
private slots:
    void idle()
    {
        LimitsRig rig;
        rig.fixture();
        auto view = rig.makeView({1180, 860});
        Shots::inBothLooks([&](bool) { Shots::take(*view, QStringLiteral("limits-idle")); });
    }

    void onBreak()
    {
        LimitsRig rig;
        rig.fixture();
        // The break needs a session, so startFocus comes first. At rig.now() 40 of the 60 focus
        // minutes and 4 of the 5 break minutes are left.
        rig.set([&](Tracking::LimitSettings &s) {
            s.startFocus(60, rig.now() - 20 * 60);
            s.takeBreak(5, rig.now() - 60);
        });
        auto view = rig.makeView({1180, 860});
        Shots::inBothLooks([&](bool) { Shots::take(*view, QStringLiteral("limits-on-break")); });
    }

    void narrow()
    {
        LimitsRig rig;
        rig.fixture();
        rig.set([&](Tracking::LimitSettings &s) { s.startFocus(120, rig.now() - 25 * 60); });
        // 800 lies below the 821 at which the view turns wide.
        auto view = rig.makeView({800, 1300});
        Shots::inBothLooks([&](bool) { Shots::take(*view, QStringLiteral("limits-narrow-800")); });
    }

    void chooser()
    {
        LimitsRig rig;
        rig.fixture();
        auto view = rig.makeView();
        view->show();
        view->setPicking(LimitsView::Picking::focus);
        auto *sheet = view->findChild<AppChooser *>();
        QVERIFY(sheet);
        Shots::inBothLooks([&](bool) { Shots::take(*sheet, QStringLiteral("limits-chooser")); });
    }

    void addSheet()
    {
        LimitsRig rig;
        rig.fixture();
        auto view = rig.makeView();
        view->show();
        view->setPicking(LimitsView::Picking::limit);
        auto *sheet = view->findChild<AddLimitSheet *>();
        QVERIFY(sheet);
        sheet->pick({QStringLiteral("com.spotify.Client"), QStringLiteral("Spotify")});
        sheet->setMinutes(90);
        Shots::inBothLooks([&](bool) { Shots::take(*sheet, QStringLiteral("limits-add-sheet")); });
    }
};

QTEST_MAIN(TestLimitsShots)
#include "tst_limits_shots.moc"
