// End to end on a real X server: a window whose application is over its blocking limit gets the
// banner, and after the countdown a WM_DELETE_WINDOW, once.
#include "app/state/Limits.h"
#include "app/state/Tracker.h"
#include "platform/linux/LinuxServices.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <xcb/xcb.h>

using namespace Plenwick;

namespace {

// Kept as bytes because makeFrontmost() writes them raw into an X property; the test turns the
// same bytes into the QString that the usage record and the limit use.
const QByteArray appId = QByteArrayLiteral("org.example.LimitedTestApp");

// Counts the requests to close and refuses them, as a program asking to save would.
class RefusingWindow final : public QWidget {
public:
    int closeRequests = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++closeRequests;
        // Refusing keeps the window open and in front, so a second request would still arrive and
        // be counted.
        event->ignore();
    }
};

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    // The 0 asks the server to create the atom if it does not exist yet. The reply is allocated by
    // xcb and is the caller's to free.
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_NONE;
    free(r);
    return a;
}

// Names the window's application and makes it the active window, as a window manager would.
bool makeFrontmost(WId window)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    // xcb_connect() returns an object even when it fails, so the failure is read from it and it
    // still has to be disconnected.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto w = xcb_window_t(window);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_GTK_APPLICATION_ID"), atom(c, "UTF8_STRING"), 8,
                        uint32_t(appId.size()), appId.constData());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1, &w);
    // The last request may still be buffered. Waiting for this reply makes the server work through
    // it before the connection closes; the reply itself is not used.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
    return true;
}

} // namespace

class TestEnforcementX11 : public QObject {
    Q_OBJECT
private slots:
    void overLimitWindowIsBannedThenAskedToClose();
};

void TestEnforcementX11::overLimitWindowIsBannedThenAskedToClose()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server");
    QTemporaryDir dir;
    const QString usage = dir.filePath(QStringLiteral("Plenwick/usage.json"));
    const QString id = QString::fromLatin1(appId);
    const Platform::Services services = Platform::linuxServices();

    Tracking::UsageStore used;
    // 600 seconds are exactly the 10 minutes set as the limit below, so it is used up from the
    // start.
    used.add(Tracking::Instant::fromDateTime(services.clock.now()), id, QStringLiteral("Limited"), 600, QTimeZone::utc());
    QVERIFY(!used.save(usage));

    RefusingWindow window;
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(makeFrontmost(window.winId()));

    Limits limits(services, LimitsOptions{dir.filePath(QStringLiteral("Plenwick/limits.json")), QTimeZone::utc()});
    limits.changeSettings([&](Tracking::LimitSettings &s) { s.set({id, QStringLiteral("Limited"), 10, true}); });
    // The callback holds limits by reference, so limits is declared first and outlives the
    // tracker.
    Tracker tracker(services, TrackerOptions{usage, QTimeZone::utc(), [&limits](Tracking::Instant now, Tracker &t) {
                                                 limits.check(now, t);
                                             }});
    tracker.start();

    QTRY_VERIFY_WITH_TIMEOUT(limits.banner().isShowing(), 5000);
    QElapsedTimer sinceBanner;
    sinceBanner.start();
    QVERIFY2(limits.banner().title().startsWith(QStringLiteral("Time's up for ")), qPrintable(limits.banner().title()));
    QVERIFY2(limits.banner().message().endsWith(QStringLiteral(" will be asked to quit in 10 seconds.")),
             qPrintable(limits.banner().message()));
    QWidget *panel = limits.banner().panel();
    const QRect frame = *services.screens.visibleFrame();
    // QRect's right() is the last pixel inside, on both sides of the comparison, so the difference
    // is a plain 16.
    QCOMPARE(panel->frameGeometry().topRight(), QPoint(frame.right() - 16, frame.top() + 16));
    QVERIFY(!panel->isActiveWindow());
    QCOMPARE(window.closeRequests, 0);

    QTRY_COMPARE_WITH_TIMEOUT(window.closeRequests, 1, 15000);
    // The timer starts only once polling has seen the banner, so it can show less than the full 10
    // seconds.
    QVERIFY2(sinceBanner.elapsed() >= 8500, qPrintable(QString::number(sinceBanner.elapsed())));
    QCOMPARE(limits.asked(), std::optional<QString>(id));

    // It refused and stays in front: it is not asked again.
    QTest::qWait(3000);
    QCOMPARE(window.closeRequests, 1);
}

QTEST_MAIN(TestEnforcementX11)
#include "tst_enforcement_x11.moc"
