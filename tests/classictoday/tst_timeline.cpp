/*
 * Checks the day timeline: where planned and recorded blocks stand, how they look, and what
 * hovering, clicking and dragging do. Times are minutes since midnight and the scale is 1.2 points
 * a minute, so a quarter of an hour is 18 points. Most expected numbers follow from that scale,
 * the 8 points above the content and the rig's clock at minute 860. Timeline puts a shown view on
 * a rig; a test that needs other block times sets them in the model, usually before building it.
 * Dragging is tested first as the plain function dragStep, then through the view down to the
 * model.
 */
#include "ClassicRig.h"
#include "rigs/ViewRig.h"

#include "app/classictoday/DayTimeline.h"
#include "app/look/Look.h"
#include "app/look/Palette.h"
#include "app/state/SampleData.h"

#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

using namespace Plenwick;

namespace {

// The Today screen's timeline, 760 wide, on a rig.
struct Timeline {
    // The view runs from `first`, 09:00 unless a test says otherwise, to 18:00. The last two
    // numbers are the points per minute and the width left of the first column.
    explicit Timeline(ViewRig &rig, double first = 540) : rig(rig), view(*rig.model, rig.fakes.services(), first, 1080, 1.2, 54)
    {
        view.resize(760, 600);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            qWarning("the timeline was not exposed");
    }
    // Goes from title to id to view, reading the model anew, so it also finds a block whose times
    // have changed. A missing view ends the run, as a reference cannot be null.
    PlanBlockView &plan(const QString &title) const
    {
        PlanBlockView *v = view.planView(Classic::block(*rig.model, title).id);
        if (!v)
            qFatal("no view of %s", qPrintable(title));
        return *v;
    }
    // Held by reference: the rig must be declared before the Timeline so that it outlives the view
    // built on its model.
    ViewRig &rig;
    DayTimeline view;
};

PlanBlock blockOf(double start, double end)
{
    // A fresh id on each call makes two blocks with equal times different blocks, which the drag
    // table relies on.
    return {QUuid::createUuid(), QStringLiteral("Block"), start, end, QString(), false};
}

} // namespace

class TestTimeline : public QObject {
    Q_OBJECT
private slots:
    void geometry()
    {
        ViewRig rig;
        Timeline t(rig);
        // Nine hours are 540 * 1.2 = 648 points, and 20 more follow below. The widget adds the 8
        // points at the top.
        QCOMPARE(t.view.areaHeight(), 668.0);
        QCOMPARE(t.view.area()->height(), 668 + 8);
        QCOMPARE(t.view.y(540), 0.0);
        QCOMPARE(t.view.y(1080), 648.0);
        const double c = t.view.columnWidth();
        // What remains after the 54 points at the left and the 10 between the columns is split
        // into two equal columns.
        QCOMPARE(c, (t.view.area()->width() - 54 - 10) / 2.0);
        // Blocks stand 8 points below the top of the scrolling content, in their columns.
        const QRect draft = t.plan(QStringLiteral("Draft the proposal")).geometry();
        QCOMPARE(draft.topLeft(), QPoint(54, 8));
        // A planned block is 4 points shorter than its time: 90 minutes are 108 points, drawn as
        // 104.
        QCOMPARE(draft.height(), 104);
        const QRect last = t.plan(QStringLiteral("Plan tomorrow")).geometry();
        // 612 points are 510 minutes after 09:00, so this block starts at 17:30.
        QCOMPARE(last.top(), 8 + 612);
        QCOMPARE(last.height(), 32);
        const RecordedBlockView *notes = t.view.recordedViews().first();
        QCOMPARE(notes->geometry().left(), qRound(54 + c + 10));
        // The first recorded block starts at 09:05, 6 points down, in the right column. Recorded
        // blocks give up 3 points of their height, so its 75 minutes are 90 points drawn as 87.
        QCOMPARE(notes->geometry().top(), qRound(8 + 5 * 1.2));
        QCOMPARE(notes->geometry().height(), qRound(75 * 1.2 - 3));
        // The scroll area shows no bars.
        QCOMPARE(t.view.scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }

    void hourRowsAndMarker_data()
    {
        QTest::addColumn<double>("first");
        QTest::addColumn<bool>("markerInside");
        QTest::newRow("09:00 to 18:00") << 540.0 << true;
        QTest::newRow("starts after now") << 900.0 << false;
    }
    void hourRowsAndMarker()
    {
        QFETCH(double, first);
        QFETCH(bool, markerInside);
        ViewRig rig;
        rig.model->setPlan({});
        Timeline t(rig, first);
        // Grabs the scrolled widget itself, not the scroll area, so rows scrolled out of view are
        // in the image too.
        const QImage image = t.view.area()->grab().toImage();
        // The marker's line is the only red across the columns.
        const auto lineAt = [&](int y) {
            // A column 20 points from the right edge lies in the recorded column.
            const QColor c = image.pixelColor(image.width() - 20, y);
            return c.red() - c.green() > 60;
        };
        QList<int> rows;
        for (int y = 0; y < image.height(); ++y)
            if (lineAt(y))
                rows << y;
        if (markerInside) {
            QVERIFY(!rows.isEmpty() && rows.size() <= 3);
            // Minute 860 is 320 minutes after 09:00, which puts the line at 8 + 384 = 392. Up to
            // three rows and 1.5 points of tolerance leave room for the line's thickness and
            // smoothing.
            QVERIFY(std::abs(rows.first() - (8 + (860 - first) * 1.2)) <= 1.5);
        } else {
            // Above the area, out of view: not clamped to its top.
            QCOMPARE(rows, QList<int>());
        }
    }

    void recordedBands_data()
    {
        QTest::addColumn<double>("minutes");
        QTest::addColumn<bool>("app");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("icon");
        QTest::addColumn<bool>("name");
        QTest::addColumn<bool>("below");
        QTest::addColumn<bool>("trailing");
        QTest::addColumn<double>("tint");
        // The height is minutes * 1.2 - 3, but at least 6: five minutes would give 3 and are drawn
        // as 6. The rows probe the steps of the layout: 14 points is still a bare strip in a
        // strong tint, 21 has icon, name and a trailing duration, 50 is still laid out that way,
        // and 69 puts the duration below.
        QTest::newRow("no length") << 0.0 << true << 6.0 << 0.0 << false << false << false << 0.8;
        QTest::newRow("5 minutes") << 5.0 << true << 6.0 << 0.0 << false << false << false << 0.8;
        // 85 / 6 minutes are 17 points, less 3 exactly 14; the 50 point row is made the same way
        // from 53.
        QTest::newRow("14 points") << 85 / 6.0 << true << 14.0 << 0.0 << false << false << false << 0.8;
        QTest::newRow("20 minutes") << 20.0 << true << 21.0 << 19.0 << true << false << true << 0.24;
        QTest::newRow("50 points") << 53 / 1.2 << true << 50.0 << 20.0 << true << false << true << 0.24;
        QTest::newRow("an hour") << 60.0 << true << 69.0 << 28.0 << true << true << false << 0.24;
        // Time away has neither icon, name nor tint. Its duration trails at 21 points and no
        // longer does at 63.
        QTest::newRow("away 20 minutes") << 20.0 << false << 21.0 << 0.0 << false << false << true << 0.0;
        QTest::newRow("away 55 minutes") << 55.0 << false << 63.0 << 0.0 << false << false << false << 0.0;
    }
    void recordedBands()
    {
        QFETCH(double, minutes);
        QFETCH(bool, app);
        ViewRig rig;
        Timeline t(rig);
        const ActualBlock block{QUuid::createUuid(), 600, 600 + minutes,
                                app ? std::optional<TrackedApp>(sampleApps().at(0)) : std::nullopt};
        // A view built by hand, outside the timeline's own list. It is declared after the Timeline
        // it refers to, so it is destroyed first.
        RecordedBlockView v(t.view, block, nullptr);
        // QTEST compares with the data column of the given name, which is why these columns have
        // no QFETCH.
        QTEST(v.blockHeight(), "height");
        QTEST(v.iconSize(), "icon");
        QTEST(v.showsName(), "name");
        QTEST(v.showsDurationBelow(), "below");
        QTEST(v.showsDurationTrailing(), "trailing");
        QTEST(v.tintOpacity(), "tint");
        QCOMPARE(v.awayText(), app ? QString() : QStringLiteral("Away, ") + durationText(minutes));
        QCOMPARE(v.accessibleName(),
                 (app ? QStringLiteral("Xcode") : QStringLiteral("Away")) + QStringLiteral(", 10:00 to ") +
                     clockText(600 + minutes));
    }

    void sampleAway()
    {
        ViewRig rig;
        Timeline t(rig);
        QStringList away;
        // awayText() is empty for a block with an app, so this picks out the time away: the one
        // stretch from 770 to 825, 55 minutes.
        for (const RecordedBlockView *v : t.view.recordedViews())
            if (!v->awayText().isEmpty())
                away << v->awayText();
        QCOMPARE(away, QStringList{QStringLiteral("Away, 55m")});
    }

    void dimming_data()
    {
        QTest::addColumn<QString>("hovered");
        QTest::addColumn<QList<double>>("opacities"); // of the sample's recorded blocks, in order
        // Notes 545-620, Messages 620-630, FaceTime 630-665, Xcode 665-770, away 770-825,
        // Safari 825-840, Xcode 840-860.
        QTest::newRow("nothing") << QString() << QList<double>{1, 1, 1, 1, 1, 1, 1};
        // A block that has not started has nothing recorded to point out, so hovering it dims
        // nothing.
        QTest::newRow("not started") << QStringLiteral("Design review call") << QList<double>{1, 1, 1, 1, 1, 1, 1};
        // Messages ends where the call starts and the first Xcode block starts after it ends:
        // touching at an edge is outside.
        QTest::newRow("started") << QStringLiteral("Team call") << QList<double>{0.3, 0.3, 1, 0.3, 0.3, 0.3, 0.3};
        // The block runs from 840 to 930. The record ending at 840 only touches it and is dimmed;
        // the one from 840 to 860 stays bright.
        QTest::newRow("running") << QStringLiteral("Review pull requests") << QList<double>{0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 1};
    }
    void dimming()
    {
        QFETCH(QString, hovered);
        QFETCH(QList<double>, opacities);
        ViewRig rig;
        Timeline t(rig);
        if (!hovered.isEmpty())
            t.view.setHovered(Classic::block(*rig.model, hovered).id);
        QList<double> seen;
        for (const RecordedBlockView *v : t.view.recordedViews())
            seen << v->opacity();
        QCOMPARE(seen, opacities);
    }

    void hoverLeaveKeepsAnotherBlocksHover()
    {
        ViewRig rig;
        Timeline t(rig);
        PlanBlockView &a = t.plan(QStringLiteral("Team call"));
        PlanBlockView &b = t.plan(QStringLiteral("Build the sync screen"));
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&a, &enter);
        QCOMPARE(t.view.hovered(), std::optional<QUuid>(a.block().id));
        // The second block is entered before the first is left. A leave that cleared the hover
        // without checking whose it is would wipe out the new one, so a block may clear only its
        // own.
        QCoreApplication::sendEvent(&b, &enter);
        QCoreApplication::sendEvent(&a, &leave);
        QCOMPARE(t.view.hovered(), std::optional<QUuid>(b.block().id));
        QCoreApplication::sendEvent(&b, &leave);
        QCOMPARE(t.view.hovered(), std::nullopt);
    }

    void planBlockLayout_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("range");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<QString>("usage");
        // Heights are minutes * 1.2 - 4, but at least 6. At 32 points a block shows its start time
        // alone, from 68 its range. The bar needs a block that is over, is no break and has the
        // height for it: this one is over, yet too low.
        QTest::newRow("30 minutes") << QStringLiteral("Team call") << 630.0 << 660.0 << 32 << QStringLiteral("10:30")
                                    << QString() << false << QString();
        // Records from 545 to 620 and from 620 to 630 fall inside the block: 75 + 10 = 85 minutes
        // of 90. The sentence needs more height than the bar; the 60 minute row below has the bar
        // without it.
        QTest::newRow("90 minutes, over") << QStringLiteral("Draft the proposal") << 540.0 << 630.0 << 104 << QString()
                                          << QStringLiteral("09:00 to 10:30") << true
                                          << QStringLiteral("1h 25m of 1h 30m at your computer");
        QTest::newRow("60 minutes, over") << QStringLiteral("Team call") << 600.0 << 660.0 << 68 << QString()
                                          << QStringLiteral("10:00 to 11:00") << true << QString();
        QTest::newRow("break, over") << QStringLiteral("Lunch") << 780.0 << 840.0 << 68 << QString()
                                     << QStringLiteral("13:00 to 14:00") << false << QString();
        // The block has not ended at minute 860, so it has no bar although it is as tall as the
        // one that does.
        QTest::newRow("current") << QStringLiteral("Review pull requests") << 840.0 << 930.0 << 104 << QString()
                                 << QStringLiteral("14:00 to 15:30") << false << QString();
        // From 05:00 to 07:00 nothing was recorded. The bar and the sentence still appear, with
        // 0m.
        QTest::newRow("over, no use") << QStringLiteral("Team call") << 300.0 << 420.0 << 140 << QString()
                                      << QStringLiteral("05:00 to 07:00") << true
                                      << QStringLiteral("0m of 2h at your computer");
        // Two minutes are 2.4 points, less than the 4 taken off, so the lower limit of 6 holds.
        QTest::newRow("too short") << QStringLiteral("Team call") << 630.0 << 632.0 << 6 << QStringLiteral("10:30")
                                   << QString() << false << QString();
    }
    void planBlockLayout()
    {
        QFETCH(QString, title);
        QFETCH(double, start);
        QFETCH(double, end);
        ViewRig rig;
        // The times are written before the view exists, so this tests the first layout, not an
        // update.
        Classic::setTimes(*rig.model, title, start, end);
        Timeline t(rig);
        PlanBlockView &v = t.plan(title);
        QTEST(v.height(), "height");
        QTEST(v.timeText(), "time");
        QTEST(v.rangeText(), "range");
        QTEST(v.showsBar(), "bar");
        QTEST(v.usageText(), "usage");
        // The accessible name carries both times, even where the block is too low to show its
        // range.
        QCOMPARE(v.accessibleName(), title + QStringLiteral(", ") + clockText(start) + QStringLiteral(" to ") +
                                         clockText(end));
    }

    void fillAndBorder_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<double>("start"); // negative: the sample's times
        QTest::addColumn<double>("end");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("border");
        QTest::addColumn<double>("width");
        // A plain block has a transparent border of full width 1, not a missing one; hovering
        // changes its colour and not its width.
        QTest::newRow("plain") << QStringLiteral("Team call") << -1.0 << -1.0 << false << Palette::surfaceRaised()
                               << QColor(Qt::transparent) << 1.0;
        QTest::newRow("hovered") << QStringLiteral("Team call") << -1.0 << -1.0 << true << Palette::surfaceRaised()
                                 << Palette::accent() << 1.0;
        QTest::newRow("break") << QStringLiteral("Lunch") << -1.0 << -1.0 << false << Palette::surface()
                               << Palette::hairline() << 1.0;
        QTest::newRow("hovered break") << QStringLiteral("Lunch") << -1.0 << -1.0 << true << Palette::surface()
                                       << Palette::accent() << 1.0;
        // Being current decides the width, 1.5 even under the pointer. A current break takes that
        // border too but keeps the fill of a break.
        QTest::newRow("current") << QStringLiteral("Review pull requests") << -1.0 << -1.0 << true
                                 << Palette::blockFill() << Palette::accent() << 1.5;
        // Moved to 850 to 900 so that it contains minute 860.
        QTest::newRow("current break") << QStringLiteral("Lunch") << 850.0 << 900.0 << false << Palette::surface()
                                       << Palette::accent() << 1.5;
    }
    void fillAndBorder()
    {
        QFETCH(QString, title);
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(bool, hovered);
        ViewRig rig;
        // A negative start keeps the sample's times.
        if (start >= 0)
            Classic::setTimes(*rig.model, title, start, end);
        Timeline t(rig);
        PlanBlockView &v = t.plan(title);
        if (hovered)
            t.view.setHovered(v.block().id);
        QTEST(v.fillColor(), "fill");
        QTEST(v.borderColor(), "border");
        QTEST(v.borderWidth(), "width");
    }

    void handleAndTooltip()
    {
        ViewRig rig;
        Timeline t(rig);
        PlanBlockView &later = t.plan(QStringLiteral("Design review call"));
        PlanBlockView &now = t.plan(QStringLiteral("Review pull requests"));
        QCOMPARE(later.toolTip(), QStringLiteral("Drag to move"));
        QCOMPARE(now.toolTip(), QString());
        QVERIFY(!later.showsHandle());
        t.view.setHovered(later.block().id);
        // The handle and the tooltip both promise a drag, so they belong to blocks that have not
        // started. The handle also waits for the hover, and the running block shows none even
        // then.
        QVERIFY(later.showsHandle());
        t.view.setHovered(now.block().id);
        QVERIFY(!now.showsHandle());
    }

    void segments()
    {
        ViewRig rig;
        Timeline t(rig);
        // Xcode 105 minutes and FaceTime 5 in a block of 120.
        const PlanBlockView &v = t.plan(QStringLiteral("Build the sync screen"));
        QCOMPARE(v.apps().size(), 2);
        // Each app gets its share of the whole block less 2 points: 262.5 - 2 = 260.5 and 12.5 - 2
        // = 10.5. The shares need not fill the width, since 10 of the 120 minutes have no app.
        QCOMPARE(v.segmentWidths(300), (QList<double>{300 * 105 / 120.0 - 2, 300 * 5 / 120.0 - 2}));
        // Here the share is about 2.08, which less 2 would be nearly invisible, so 3 is the least
        // width.
        QCOMPARE(v.segmentWidths(50).last(), 3.0);
    }

    void popoverSentences_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QStringList>("apps");
        QTest::newRow("later") << QStringLiteral("Design review call") << 960.0 << 1020.0
                               << QStringLiteral("Not started yet. Drag the block to move it.") << QStringList();
        QTest::newRow("over, away") << QStringLiteral("Team call") << 300.0 << 420.0
                                    << QStringLiteral("You were away from your computer.") << QStringList();
        // The record runs from 630 to 665, but only the 30 minutes inside the block count. With an
        // app to list there is no note.
        QTest::newRow("used") << QStringLiteral("Team call") << 630.0 << 660.0 << QString()
                              << QStringList{QStringLiteral("FaceTime"), QStringLiteral("30m")};
    }
    void popoverSentences()
    {
        QFETCH(QString, title);
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(QString, note);
        QFETCH(QStringList, apps);
        ViewRig rig;
        Classic::setTimes(*rig.model, title, start, end);
        Timeline t(rig);
        PlanBlockView &v = t.plan(title);
        // Opens the popover through the view's own click(); the timeline then keeps the block's id
        // in opened().
        v.click();
        QCOMPARE(t.view.opened(), std::optional<QUuid>(v.block().id));
        Popover *popover = t.view.popover();
        QVERIFY(popover);
        QCOMPARE(popover->findChild<QLabel *>(QStringLiteral("popoverTitle"))->text(), title);
        QCOMPARE(popover->findChild<QLabel *>(QStringLiteral("popoverRange"))->text(),
                 clockText(start) + QStringLiteral(" to ") + clockText(end));
        auto *noteLabel = popover->findChild<QLabel *>(QStringLiteral("popoverNote"));
        // The label may be missing altogether, which counts as an empty note.
        QCOMPARE(noteLabel ? noteLabel->text() : QString(), note);
        QStringList rows;
        // Collects the app names first and then the minutes. For the single app of the table that
        // reads name, minutes; several apps would give all names before the first duration.
        for (const char *name : {"popoverApp", "popoverMinutes"})
            for (QLabel *l : popover->findChildren<QLabel *>(QString::fromLatin1(name)))
                rows << l->text();
        QCOMPARE(rows, apps);
        QCOMPARE(popover->content()->width(), 250);
        // Dismissing it empties `opened`.
        popover->close();
        QCOMPARE(t.view.opened(), std::nullopt);
    }

    void dragStepTable_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<bool>("notStarted");
        QTest::addColumn<double>("now");
        QTest::addColumn<double>("dy");
        QTest::addColumn<std::optional<double>>("shift"); // none: no drag state
        // The distance becomes minutes and is rounded to quarters: 8.9 points are 7.42 minutes,
        // under half a quarter, so the shift is 0. At 9 points it is exactly 7.5, and a half
        // rounds away from zero in both directions.
        QTest::newRow("8.9 points") << 960.0 << 1020.0 << true << 860.0 << 8.9 << std::optional<double>(0);
        QTest::newRow("9 points") << 960.0 << 1020.0 << true << 860.0 << 9.0 << std::optional<double>(15);
        QTest::newRow("9 points up") << 960.0 << 1020.0 << true << 860.0 << -9.0 << std::optional<double>(-15);
        // The first quarter after 600.5 is 615, so a block starting at 605 may not shift by less
        // than 10. The bound applies even without any movement.
        QTest::newRow("up to the quarter after now") << 605.0 << 635.0 << true << 600.5 << 0.0 << std::optional<double>(10);
        QTest::newRow("up stays at the bound") << 605.0 << 635.0 << true << 600.5 << -60.0 << std::optional<double>(10);
        // 18 points are 15 minutes, above the bound of 10, so the step counts as it is: the shift
        // is a multiple of 15, not the resulting start.
        QTest::newRow("down a quarter") << 605.0 << 635.0 << true << 600.5 << 18.0 << std::optional<double>(15);
        // 100 points would round to 90 minutes, but the block already ends at the last minute,
        // 1080, and cannot go further down.
        QTest::newRow("ending at last") << 1050.0 << 1080.0 << true << 860.0 << 100.0 << std::optional<double>(0);
        // An end at 1100 is 20 past the last minute, so the block is pulled back although the
        // pointer has not moved.
        QTest::newRow("ending after last") << 1060.0 << 1100.0 << true << 860.0 << 0.0 << std::optional<double>(-20);
        // The quarter after now is 1080 and asks for at least +4, while the end at 1090 allows at
        // most -10. Where both cannot hold, the bound after now wins.
        QTest::newRow("crossed bounds") << 1076.0 << 1090.0 << true << 1075.0 << 0.0 << std::optional<double>(4);
        QTest::newRow("started") << 840.0 << 930.0 << false << 860.0 << 36.0 << std::optional<double>();
    }
    void dragStepTable()
    {
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(bool, notStarted);
        QFETCH(double, now);
        QFETCH(double, dy);
        QFETCH(std::optional<double>, shift);
        const PlanBlock b = blockOf(start, end);
        const DragStep step = dragStep(b, notStarted, now, 1.2, 1080, dy, std::nullopt);
        // No drag is under way yet, so even a shift of 0 counts as a change; that is how a drag
        // begins.
        QCOMPARE(step.changed, shift.has_value());
        QCOMPARE(step.dragging ? std::optional<double>(step.dragging->shift) : std::nullopt, shift);
        if (step.dragging) {
            QCOMPARE(step.dragging->id, b.id);
            // The same shift again changes nothing; another block does.
            QVERIFY(!dragStep(b, notStarted, now, 1.2, 1080, dy, step.dragging).changed);
            QVERIFY(dragStep(blockOf(start, end), notStarted, now, 1.2, 1080, dy, step.dragging).changed);
        }
    }

    void dragOnTheTimeline()
    {
        ViewRig rig;
        Timeline t(rig);
        auto &haptics = rig.fakes.haptics;
        const PlanBlock design = Classic::block(*rig.model, QStringLiteral("Design review call"));
        const PlanBlock running = Classic::block(*rig.model, QStringLiteral("Review pull requests"));

        // A block that has started: nothing, no haptic, and its release writes nothing.
        QSignalSpy planChanges(rig.model.get(), &Model::planChanged);
        t.view.dragChanged(running, false, 860, 50);
        QCOMPARE(haptics.count, 0);
        QCOMPARE(t.view.dragging(), std::nullopt);
        t.view.dragEnded();
        QCOMPARE(planChanges.count(), 0);

        // The first change: one haptic, shift 0; steps within the same quarter: none.
        t.view.dragChanged(design, true, 860, 2);
        QCOMPARE(haptics.count, 1);
        QCOMPARE(t.view.dragging(), (std::optional<Dragging>(Dragging{design.id, 0})));
        t.view.dragChanged(design, true, 860, 5);
        QCOMPARE(haptics.count, 1);
        // 36 points are 30 minutes. Jumping two quarters in one step still gives one haptic.
        t.view.dragChanged(design, true, 860, 36);
        QCOMPARE(haptics.count, 2);
        PlanBlockView &v = t.plan(QStringLiteral("Design review call"));
        // The view previews the new place, 16:30, while the model keeps the old times until
        // release. The accessible name still reads 16:00 to 17:00 for that reason. A block of this
        // height otherwise shows no separate start time; the drag adds it.
        QCOMPARE(v.geometry().top(), qRound(8 + (990 - 540) * 1.2));
        QCOMPARE(v.timeText(), QStringLiteral("16:30"));
        QCOMPARE(v.rangeText(), QStringLiteral("16:30 to 17:30"));
        QCOMPARE(v.accessibleName(), QStringLiteral("Design review call, 16:00 to 17:00"));

        t.view.dragEnded();
        QCOMPARE(t.view.dragging(), std::nullopt);
        // One release sends planChanged twice, and the release with shift 0 further down does the
        // same.
        QCOMPARE(planChanges.count(), 2);
        const PlanBlock moved = Classic::block(*rig.model, QStringLiteral("Design review call"));
        QCOMPARE(moved.start, 990.0);
        QCOMPARE(moved.end, 1050.0);
        // The shift is gone and the block's own start has moved by as much, so the view must not
        // jump on release.
        QCOMPARE(v.geometry().top(), qRound(8 + (990 - 540) * 1.2));

        // Released with shift 0: the same times written again.
        planChanges.clear();
        // Passes the block as it is after the move; `design` still holds the old times.
        t.view.dragChanged(moved, true, 860, 1);
        t.view.dragEnded();
        QCOMPARE(planChanges.count(), 2);
        QCOMPARE(Classic::block(*rig.model, QStringLiteral("Design review call")), moved);
    }

    void aMoveOfTheModelIsFollowed()
    {
        ViewRig rig;
        Timeline t(rig);
        const PlanBlock team = Classic::block(*rig.model, QStringLiteral("Team call"));
        Classic::setTimes(*rig.model, QStringLiteral("Team call"), team.start + 15, team.end + 15);
        // The new start is 645, 105 minutes below the top: 8 + 126 = 134. No call on the view
        // comes in between, so it has to follow the model's own signal.
        QCOMPARE(t.plan(QStringLiteral("Team call")).geometry().top(), qRound(8 + (645 - 540) * 1.2));
        // The same view: hover survives the change.
        t.view.setHovered(team.id);
        // Live minutes change the recorded side, and the update they cause must not drop the
        // hover.
        rig.model->setLive(3);
        QCOMPARE(t.view.hovered(), std::optional<QUuid>(team.id));
        QCOMPARE(t.view.planView(team.id), &t.plan(QStringLiteral("Team call")));
    }
};

QTEST_MAIN(TestTimeline)
#include "tst_timeline.moc"
