/*
 * Feeds clicks to TitleBarZoom and checks which of them make a window fill the screen, when that
 * happens and which frame is kept for going back. Each test sets up fake screens, a zoom on top of
 * them and a StripWindow, then either calls handle() or toggle() directly or sends mouse events
 * after install(). An accepted click only leaves the zoom pending, and the frame changes later
 * from the event loop, so tests ask isPending() right after the click and then poll for the frame.
 * Where nothing may happen, they wait longer than the first number given to the zoom before they
 * compare.
 */
#include "app/state/WindowZoom.h"
#include "platform/fake/FakeScreens.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>

#include <memory>

using namespace Plenwick;

namespace {

// The frame starts at y 32 and ends at 32 + 1048 = 1080, so a fill that ignored the top offset
// would not compare equal.
const QRect visibleFrame(0, 32, 1920, 1048);
const QRect startFrame(100, 120, 800, 600);

// A window that draws a 40-pixel title strip with a few things in it.
struct StripWindow {
    // The children are parented to the widget, so the unique_ptr frees them with it and the raw
    // pointers are valid only as long as the widget lives. All direct children span y 5 to 34,
    // inside the 40-pixel strip; spot() relies on these positions, so change both together.
    explicit StripWindow(Qt::WindowType type = Qt::Window, QWidget *parent = nullptr)
        : widget(std::make_unique<QWidget>(parent, type))
    {
        TitleBarZoom::setTitleStripHeight(widget.get(), 40);
        widget->setGeometry(startFrame);
        button = new QPushButton(QStringLiteral("Add"), widget.get());
        button->setGeometry(10, 5, 80, 30);
        // A child of the button, so in window coordinates it covers x 15 to 34 and y 10 to 29. The
        // "inside button" point (20, 15) lands on this label, and the click must still count as
        // one on a button.
        inner = new QLabel(QStringLiteral("+"), button);
        inner->setGeometry(5, 5, 20, 20);
        combo = new QComboBox(widget.get());
        combo->setGeometry(100, 5, 80, 30);
        edit = new QLineEdit(widget.get());
        edit->setGeometry(200, 5, 120, 30);
        label = new QLabel(QStringLiteral("Plenwick"), widget.get());
        label->setGeometry(400, 5, 100, 30);
    }
    std::unique_ptr<QWidget> widget;
    QPushButton *button = nullptr;
    QLabel *inner = nullptr;
    QComboBox *combo = nullptr;
    QLineEdit *edit = nullptr;
    QLabel *label = nullptr;
};

// Turns a target name into a point in window coordinates. Any name without a branch, "strip"
// included, gives the empty part of the strip, so a misspelt target would test that instead of
// failing.
QPoint spot(const QString &target)
{
    if (target == QLatin1String("button"))
        return {30, 20};
    if (target == QLatin1String("inside button"))
        return {20, 15};
    if (target == QLatin1String("combo"))
        return {120, 20};
    if (target == QLatin1String("text"))
        return {250, 20};
    if (target == QLatin1String("label"))
        return {420, 20};
    // A strip of 40 pixels covers rows 0 to 39: y 39 is its last row and y 40 the first one below
    // it.
    if (target == QLatin1String("strip edge"))
        return {600, 39};
    if (target == QLatin1String("content"))
        return {600, 40};
    return {600, 20}; // empty strip
}

} // namespace

class TestWindowZoom : public QObject {
    Q_OBJECT
private slots:
    // The first row is the case that zooms; every later row changes one of its four inputs, so a
    // failing row points at a single rule. The values must follow the order of the columns.
    void decision_data()
    {
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("zooms");
        const QString maximize = QStringLiteral("Maximize");
        QTest::newRow("double click") << 2 << "plain" << "strip" << maximize << true;
        QTest::newRow("single click") << 1 << "plain" << "strip" << maximize << false;
        QTest::newRow("triple click") << 3 << "plain" << "strip" << maximize << false;
        QTest::newRow("last row of the strip") << 2 << "plain" << "strip edge" << maximize << true;
        QTest::newRow("below the strip") << 2 << "plain" << "content" << maximize << false;
        QTest::newRow("label") << 2 << "plain" << "label" << maximize << true;
        QTest::newRow("button") << 2 << "plain" << "button" << maximize << false;
        QTest::newRow("inside a button") << 2 << "plain" << "inside button" << maximize << false;
        QTest::newRow("pop-up") << 2 << "plain" << "combo" << maximize << false;
        QTest::newRow("text field") << 2 << "plain" << "text" << maximize << false;
        QTest::newRow("fixed size") << 2 << "fixed" << "strip" << maximize << false;
        QTest::newRow("full screen") << 2 << "full screen" << "strip" << maximize << false;
        QTest::newRow("panel") << 2 << "tool" << "strip" << maximize << false;
        QTest::newRow("sheet") << 2 << "sheet" << "strip" << maximize << false;
        QTest::newRow("dialog over a window") << 2 << "child dialog" << "strip" << maximize << false;
        QTest::newRow("no strip") << 2 << "no strip" << "strip" << maximize << false;
        // Of the actions tried, "Minimize" and "None" stop the zoom and "toggle-shade" does not.
        // The match is case-sensitive, as the "none" row shows.
        QTest::newRow("minimize") << 2 << "plain" << "strip" << "Minimize" << false;
        QTest::newRow("none") << 2 << "plain" << "strip" << "None" << false;
        QTest::newRow("shade") << 2 << "plain" << "strip" << "toggle-shade" << true;
        QTest::newRow("unreadable setting") << 2 << "plain" << "strip" << "" << true;
        QTest::newRow("lower-case none is another action") << 2 << "plain" << "strip" << "none" << true;
    }
    void decision()
    {
        QFETCH(int, clicks);
        QFETCH(QString, window);
        QFETCH(QString, target);
        QFETCH(QString, action);
        QFETCH(bool, zooms);

        Platform::FakeScreens screens;
        screens.frame = visibleFrame;
        screens.doubleClickAction = action;
        TitleBarZoom zoom(screens, {10, false});

        // Never shown, it only serves as parent for the child dialog. It must be declared before
        // w: locals go in reverse order, so the dialog is deleted first and leaves its parent. The
        // other way round, the owner would delete the dialog and the unique_ptr would do so again.
        QWidget owner;
        owner.setGeometry(0, 0, 300, 300);
        Qt::WindowType type = Qt::Window;
        QWidget *parent = nullptr;
        if (window == QLatin1String("tool"))
            type = Qt::Tool;
        else if (window == QLatin1String("sheet"))
            type = Qt::Sheet;
        else if (window == QLatin1String("child dialog"))
            type = Qt::Dialog, parent = &owner;
        StripWindow w(type, parent);
        // Fixing the size to the one it already has takes away resizing without moving the window.
        if (window == QLatin1String("fixed"))
            w.widget->setFixedSize(startFrame.size());
        // An invalid QVariant removes a dynamic property, which undoes the strip height set by the
        // constructor.
        if (window == QLatin1String("no strip"))
            w.widget->setProperty(TitleBarZoom::stripHeightProperty, QVariant());
        if (window == QLatin1String("full screen"))
            w.widget->showFullScreen();
        else
            w.widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.widget.get()));
        // Read only once the window is exposed, because showing it, above all in full screen, can
        // change the frame.
        const QRect before = w.widget->frameGeometry();

        zoom.handle({clicks, w.widget.get(), spot(target)});
        // The decision is made inside handle(), before the event loop runs, so the pending state
        // is already final here.
        QCOMPARE(zoom.isPending(), zooms);
        if (zooms) {
            QTRY_COMPARE(w.widget->frameGeometry(), visibleFrame);
            QCOMPARE(zoom.restoreFrame(w.widget.get()), before);
        } else {
            // Three times the 10 given to the zoom, so a wrongly started zoom would have moved the
            // window by now.
            QTest::qWait(30);
            QCOMPARE(w.widget->frameGeometry(), before);
            QVERIFY(!zoom.restoreFrame(w.widget.get()));
        }
    }

    // Calls toggle() with explicit frames, the current one first and the one to fill second. The
    // window changes within the call, so plain comparisons are enough.
    void fillRestoreFillAgain()
    {
        Platform::FakeScreens screens;
        screens.frame = visibleFrame;
        TitleBarZoom zoom(screens, {0, false});
        StripWindow w;
        w.widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.widget.get()));

        zoom.toggle(w.widget.get(), startFrame, visibleFrame);
        QCOMPARE(w.widget->frameGeometry(), visibleFrame);
        // The current frame equals the one to fill, which means the window counts as filled, so
        // toggle() goes back to the stored startFrame.
        zoom.toggle(w.widget.get(), visibleFrame, visibleFrame);
        QCOMPARE(w.widget->frameGeometry(), startFrame);
        QCOMPARE(zoom.restoreFrame(w.widget.get()), startFrame); // the entry stays
        zoom.toggle(w.widget.get(), startFrame, visibleFrame);
        QCOMPARE(w.widget->frameGeometry(), visibleFrame);

        // Moved by hand since it was filled: stored afresh and filled again.
        const QRect byHand(50, 60, 700, 500);
        w.widget->setGeometry(byHand);
        // byHand differs from visibleFrame, so this is a fill and not a way back, and it replaces
        // the stored startFrame.
        zoom.toggle(w.widget.get(), byHand, visibleFrame);
        QCOMPARE(zoom.restoreFrame(w.widget.get()), byHand);
        QCOMPARE(w.widget->frameGeometry(), visibleFrame);
    }

    // The window has the full frame but no stored one to go back to. toggle() then stores that
    // frame and leaves the window where it is. The fake screen needs no frame, as toggle() gets
    // both frames as arguments.
    void alreadyAsLargeAsTheScreen()
    {
        Platform::FakeScreens screens;
        TitleBarZoom zoom(screens, {0, false});
        StripWindow w;
        w.widget->setGeometry(visibleFrame);
        w.widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.widget.get()));
        zoom.toggle(w.widget.get(), visibleFrame, visibleFrame);
        QCOMPARE(zoom.restoreFrame(w.widget.get()), visibleFrame);
        QCOMPARE(w.widget->frameGeometry(), visibleFrame);
    }

    void fillsTheScreenOfTheWindow()
    {
        Platform::FakeScreens screens;
        screens.frame = visibleFrame;
        const QRect second(1920, 0, 1280, 1000);
        screens.others = {second};
        TitleBarZoom zoom(screens, {0, false});
        StripWindow w;
        // x 2000 to 2799 lies wholly within the second screen, which covers x 1920 to 3199, so
        // filling the first screen would be wrong.
        w.widget->setGeometry(2000, 100, 800, 600);
        w.widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.widget.get()));
        zoom.handle({2, w.widget.get(), spot(QStringLiteral("strip"))});
        QTRY_COMPARE(w.widget->frameGeometry(), second);
    }

    void frameOfTheClickCounts()
    {
        // The frames are taken at the click: a move while the zoom waits does not change them.
        Platform::FakeScreens screens;
        screens.frame = visibleFrame;
        TitleBarZoom zoom(screens, {50, false});
        StripWindow w;
        w.widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.widget.get()));
        const QRect before = w.widget->frameGeometry();
        zoom.handle({2, w.widget.get(), spot(QStringLiteral("strip"))});
        // Nothing runs the event loop between the click and this move, so the move is in place
        // before the waiting zoom can act.
        w.widget->setGeometry(10, 40, 500, 400);
        QTRY_COMPARE(w.widget->frameGeometry(), visibleFrame);
        QCOMPARE(zoom.restoreFrame(w.widget.get()), before);
    }

    // A third click reaches handle() as a count of 3 and cancels the zoom that the second one
    // started. The cancel takes effect at once, and waiting 150 against a delay of 100 shows that
    // nothing fires later.
    void tripleClickTakesTheZoomBack()
    {
        Platform::FakeScreens screens;
        screens.frame = visibleFrame;
        TitleBarZoom zoom(screens, {100, false});
        StripWindow w;
        w.widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.widget.get()));
        const QRect before = w.widget->frameGeometry();
        zoom.handle({2, w.widget.get(), spot(QStringLiteral("strip"))});
        QVERIFY(zoom.isPending());
        zoom.handle({3, w.widget.get(), spot(QStringLiteral("strip"))});
        QVERIFY(!zoom.isPending());
        QTest::qWait(150);
        QCOMPARE(w.widget->frameGeometry(), before);
    }

    void closedWhileWaiting()
    {
        Platform::FakeScreens screens;
        TitleBarZoom zoom(screens, {20, false});
        auto w = std::make_unique<StripWindow>();
        w->widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->widget.get()));
        zoom.handle({2, w->widget.get(), spot(QStringLiteral("strip"))});
        // Destroys the window while its zoom is pending, so the zoom must notice the deletion
        // rather than use its pointer. Waiting 50 against a delay of 20 lets the moment pass.
        w.reset();
        QTest::qWait(50); // nothing to zoom, and no crash
        QVERIFY(!zoom.isPending());
    }

    void pressesThroughTheApplication()
    {
        Platform::FakeScreens screens;
        screens.frame = visibleFrame;
        TitleBarZoom zoom(screens, {10, false});
        // Called before the window exists, so a window shown later has to be found. The second
        // call must not make one double click count more than once.
        zoom.install();
        zoom.install();
        StripWindow w;
        w.widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.widget.get()));
        const QRect before = w.widget->frameGeometry();

        int presses = 0;
        // Counts presses that reach the label and returns false, so each event goes on to its
        // receiver.
        struct Counter : QObject {
            int *count;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)
                    ++*count;
                return false;
            }
        } counter;
        // The pointer has no initial value, so it must be set before the filter is installed and
        // can see an event.
        counter.count = &presses;
        w.label->installEventFilter(&counter);

        // Sent to the QWindow and not to the widget, so the event takes the path of real input
        // through the window. The point lies on the label.
        QTest::mouseDClick(w.widget->windowHandle(), Qt::LeftButton, {}, QPoint(420, 20));
        QVERIFY(presses > 0); // the click still reaches the window
        QTRY_COMPARE(w.widget->frameGeometry(), visibleFrame);

        // Without this pause the next two presses could continue the first pair as clicks three
        // and four instead of forming a new double click, which has to bring back the old frame.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        QTest::mouseDClick(w.widget->windowHandle(), Qt::LeftButton, {}, QPoint(420, 20));
        QTRY_COMPARE(w.widget->frameGeometry(), before);
    }

    // The zoom watches windows, not every event of the application: a window that comes after
    // the watched one closed is found by itself, and one made beside a watched window is watched
    // once it calls install() as it is shown, as the main window does.
    void windowsThatComeAndGo()
    {
        Platform::FakeScreens screens;
        screens.frame = visibleFrame;
        TitleBarZoom zoom(screens, {10, false});
        zoom.install();
        // Returns a bool for the caller to verify, since QVERIFY inside a lambda with a result
        // would not compile: it returns without a value on failure.
        const auto zooms = [](StripWindow &w) {
            w.widget->show();
            if (!QTest::qWaitForWindowExposed(w.widget.get()))
                return false;
            QTest::mouseDClick(w.widget->windowHandle(), Qt::LeftButton, {}, QPoint(420, 20));
            return QTest::qWaitFor([&] { return w.widget->frameGeometry() == visibleFrame; }, 2000);
        };
        auto first = std::make_unique<StripWindow>();
        QVERIFY(zooms(*first));
        first.reset();
        StripWindow second;
        QVERIFY(zooms(second));
        // Made while the second window is still open and watched. install() follows show(),
        // because showing the widget creates its native window.
        StripWindow third;
        third.widget->show();
        zoom.install();
        QVERIFY(zooms(third));
    }

    void tripleClickThroughTheApplication()
    {
        Platform::FakeScreens screens;
        screens.frame = visibleFrame;
        TitleBarZoom zoom(screens, {200, false});
        zoom.install();
        StripWindow w;
        w.widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.widget.get()));
        const QRect before = w.widget->frameGeometry();
        QWindow *window = w.widget->windowHandle();
        // Presses 50 ms apart, as the window system stamps them.
        auto press = [window](ulong time) {
            const QPointF at(600, 20);
            QMouseEvent event(QEvent::MouseButtonPress, at, window->mapToGlobal(at), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            event.setTimestamp(time);
            QCoreApplication::sendEvent(window, &event);
        };
        // The stamps give click counts 1, 2 and 3: the first starts nothing, the second starts the
        // zoom and the third cancels it. No event loop runs in between, so the delay of 200 cannot
        // end early.
        press(100000);
        QVERIFY(!zoom.isPending());
        press(100050);
        QVERIFY(zoom.isPending());
        press(100100);
        QVERIFY(!zoom.isPending());
        QTest::qWait(250);
        QCOMPARE(w.widget->frameGeometry(), before);
    }
};

// Widgets need the QApplication that this macro creates. The .moc include is needed because a
// class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestWindowZoom)
#include "tst_windowzoom.moc"
