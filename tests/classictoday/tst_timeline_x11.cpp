// The pointer's events go through the window system's path: the window finds the widget under
// the pointer, and the pressed block keeps the pointer while it is dragged.
#define QTEST_QPA_MOUSE_HANDLING
#include "ClassicRig.h"
#include "rigs/ViewRig.h"
#include "rigs/XInput.h"

#include "app/look/Palette.h"

#include "app/classictoday/DayTimeline.h"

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

    // Through the X server, as a user clicks: the popover keeps its block's hover while the
    // pointer stays on it, and a click on another block opens that one's in the same click.
    void popoverToPopover()
    {
        ViewRig rig;
        DayTimeline view(*rig.model, rig.fakes.services(), 540, 1080, 1.2, 54);
        view.resize(760, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QUuid draft = Classic::block(*rig.model, QStringLiteral("Draft the proposal")).id;
        const QUuid build = Classic::block(*rig.model, QStringLiteral("Build the sync screen")).id;
        const auto centre = [&](const QUuid &id) {
            PlanBlockView *b = view.planView(id);
            return b->mapToGlobal(QPoint(b->width() / 3, b->height() / 2));
        };
        const auto dimmed = [&] {
            int n = 0;
            for (const RecordedBlockView *r : view.recordedViews())
                n += r->opacity() < 1;
            return n;
        };

        XInput::moveTo(centre(draft));
        QTRY_COMPARE(view.hovered(), std::optional<QUuid>(draft));
        XInput::click();
        QTRY_VERIFY(view.popover() && view.popover()->isVisible());
        QCOMPARE(view.opened(), std::optional<QUuid>(draft));
        // Still hovered: the accent border, and the use outside the block dimmed.
        QTest::qWait(100);
        QCOMPARE(view.hovered(), std::optional<QUuid>(draft));
        QCOMPARE(view.planView(draft)->borderColor(), Palette::accent());
        QVERIFY(dimmed() > 0);

        // Over the other block the hover follows, and one click opens its popover.
        XInput::moveTo(centre(build));
        QTRY_COMPARE(view.hovered(), std::optional<QUuid>(build));
        XInput::click();
        QTRY_COMPARE(view.opened(), std::optional<QUuid>(build));
        QTRY_VERIFY(view.popover() && view.popover()->isVisible());
        QCOMPARE(view.popover()->parentWidget(), static_cast<QWidget *>(view.planView(build)));
        QCOMPARE(view.hovered(), std::optional<QUuid>(build));

        // A click on the open block's own block only closes its popover; Esc as well.
        XInput::click();
        QTRY_COMPARE(view.opened(), std::nullopt);
        QTest::qWait(100);
        QCOMPARE(view.opened(), std::nullopt);
        XInput::click();
        QTRY_COMPARE(view.opened(), std::optional<QUuid>(build));
        XInput::key(QStringLiteral("Escape"));
        QTRY_COMPARE(view.opened(), std::nullopt);
        QCOMPARE(view.hovered(), std::optional<QUuid>(build));
    }
};

QTEST_MAIN(TestTimelineX11)
#include "tst_timeline_x11.moc"
