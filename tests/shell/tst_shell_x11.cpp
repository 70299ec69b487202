// The shell on a real X server with no window manager, driven through the server as a user drives
// it: the keys go where the server sends them, and the pointer crosses what the server says.
#include "rigs/DayRig.h"
#include "rigs/SheetsRig.h"
#include "rigs/XInput.h"

#include "app/today/PlanRow.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QTest>

using namespace Plenwick;

namespace {

QPoint centreOf(const QWidget *w) { return w->mapToGlobal(QPoint(w->width() / 2, w->height() / 2)); }

} // namespace

class TestShellX11 : public QObject {
    Q_OBJECT
private slots:
    // Whenever the palette or a sheet closes, the keys come back to the main window: its
    // shortcuts work again at once, with nothing clicked.
    void keysComeBackAfterASheet()
    {
        SheetsOn<ViewRig> a;
        MainWindow &w = a.open();
        XInput::moveTo(w.mapToGlobal(QPoint(w.width() / 2, w.height() / 2)));
        QTRY_VERIFY(w.isActiveWindow());

        for (int i = 0; i < 2; ++i) {
            XInput::key(QStringLiteral("ctrl+k"));
            QTRY_VERIFY(a.sheet<SearchSheet>());
            QTRY_VERIFY(a.sheet<SearchSheet>()->isActiveWindow());
            XInput::key(QStringLiteral("Escape"));
            QTRY_VERIFY(!a.appModel().searching());
            QTRY_VERIFY(w.isActiveWindow());
        }

        // A task added with Return, then Ctrl+N at once.
        const qsizetype tasks = a.appModel().tasks().size();
        XInput::key(QStringLiteral("ctrl+n"));
        QTRY_VERIFY(a.sheet<AddTaskSheet>());
        QTRY_VERIFY(a.sheet<AddTaskSheet>()->isActiveWindow());
        XInput::type(QStringLiteral("Water the plants"));
        XInput::key(QStringLiteral("Return"));
        QTRY_COMPARE(a.appModel().tasks().size(), tasks + 1);
        QTRY_VERIFY(!a.appModel().adding());
        XInput::key(QStringLiteral("ctrl+n"));
        QTRY_VERIFY(a.appModel().adding());
        QTRY_VERIFY(a.sheet<AddTaskSheet>());
        XInput::key(QStringLiteral("Escape"));
        QTRY_VERIFY(!a.appModel().adding());
        QTRY_VERIFY(w.isActiveWindow());

        // Keys typed into the window after that reach its focused field.
        a.todayField->setFocus();
        XInput::type(QStringLiteral("ok"));
        QTRY_COMPARE(a.todayField->text(), QStringLiteral("ok"));
    }

    // After "Move 15 Minutes Later" from a row's menu, only the row under the pointer is tinted.
    void oneRowHoveredAfterTheMenu()
    {
        DayOn<ViewRig> rig;
        DayView &view = rig.show(QSize(1100, 800));
        const auto hovered = [&] { return hoveredRows(view); };
        PlanRow *team = nullptr;
        PlanRow *build = nullptr;
        for (PlanRow *r : view.planRows()) {
            if (r->titleText() == QLatin1String("Team call"))
                team = r;
            if (r->titleText() == QLatin1String("Build the sync screen"))
                build = r;
        }
        QVERIFY(team && build);
        XInput::moveTo(centreOf(team));
        QTRY_COMPARE(hovered(), QStringList{QStringLiteral("Team call")});
        XInput::click(3);
        BlockMenu *menu = nullptr;
        QTRY_VERIFY((menu = team->findChild<BlockMenu *>()) && menu->isVisible());
        QAction *later = menu->item(QStringLiteral("Move 15 Minutes Later"));
        XInput::moveTo(menu->mapToGlobal(menu->actionGeometry(later).center()));
        XInput::click(1);
        QTRY_COMPARE(team->block().start, 645.0);
        QTest::qWait(100);
        QWidget *under = QApplication::widgetAt(QCursor::pos());
        QStringList expected;
        for (const PlanRow *r : view.planRows())
            if (r == under || r->isAncestorOf(under))
                expected << r->titleText();
        QCOMPARE(hovered(), expected);
        QCOMPARE(hovered().size(), 1);
    }
};

QTEST_MAIN(TestShellX11)
#include "tst_shell_x11.moc"
