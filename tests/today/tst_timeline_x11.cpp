// The pointer's events go through the window system's path: the window finds the widget under
// the pointer, and the pressed block keeps the pointer while it is dragged.
#define QTEST_QPA_MOUSE_HANDLING
#include "ClassicRig.h"
#include "shell/ViewRig.h"

#include "app/today/DayTimeline.h"

#include <QScrollArea>
#include <QTest>

using namespace Plenwick;

// The timeline under a real X server, driven by the pointer.
class TestTimelineX11 : public QObject {
    Q_OBJECT
private slots:
    void dragAndClick()
    {
        ViewRig rig;
        DayTimeline view(*rig.model, rig.fakes.services(), 540, 1080, 1.2, 54);
        view.resize(760, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QUuid id = Classic::block(*rig.model, QStringLiteral("Design review call")).id;
        PlanBlockView *block = view.planView(id);
        QVERIFY(block);
        // Scrolled into view, as a user would.
        view.scrollArea()->ensureWidgetVisible(block);
        QTest::qWait(50);

        // Down 36 points: half an hour later. Points are the window's: the block moves under them.
        const QPoint at = view.mapFromGlobal(block->mapToGlobal(QPoint(40, 20)));
        QTest::mouseMove(&view, at);
        QTest::mousePress(&view, Qt::LeftButton, {}, at);
        for (int dy = 2; dy <= 36; dy += 2)
            QTest::mouseMove(&view, at + QPoint(0, dy));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, at + QPoint(0, 36));
        const PlanBlock moved = Classic::block(*rig.model, QStringLiteral("Design review call"));
        QCOMPARE(moved.start, 990.0);
        QCOMPARE(moved.end, 1050.0);
        QCOMPARE(view.opened(), std::nullopt);
        QCOMPARE(rig.fakes.haptics.count, 3); // 0, 15, 30
        QTest::qWait(50);

        // Three points is a click: the popover, and the plan as it was.
        const QPoint now = at + QPoint(0, 36);
        QTest::mousePress(&view, Qt::LeftButton, {}, now);
        QTest::mouseMove(&view, now + QPoint(0, 3));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, now + QPoint(0, 3));
        QCOMPARE(view.opened(), std::optional<QUuid>(id));
        QVERIFY(view.popover());
        QTRY_VERIFY(view.popover()->isVisible());
        QCOMPARE(Classic::block(*rig.model, QStringLiteral("Design review call")), moved);
        QCOMPARE(rig.fakes.haptics.count, 3);
    }
};

QTEST_MAIN(TestTimelineX11)
#include "tst_timeline_x11.moc"
