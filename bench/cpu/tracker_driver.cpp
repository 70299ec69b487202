// The small driver of bench/tracker_cpu.sh.
//
//   tracker_driver window               A bare Qt window with a 1 Hz timer that does nothing: the
//                                       floor the tracker's cost is held against. It makes itself
//                                       the active window of the (window-manager-less) display, so
//                                       that every Plenwick beside it counts it as in front, and
//                                       taps Shift every half minute, so that nobody is idle.
//   tracker_driver usage YEARS FILE     Writes YEARS of generated screen time to FILE.
//   tracker_driver start N PROGRAM...   Starts PROGRAM N times and prints the median time from its
//                                       start to its first mapped window, in milliseconds.
#include "../UsageHistory.h"

#include "platform/Clock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_atom_t atom(xcb_connection_t *conn, const char *name)
{
    Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, uint16_t(strlen(name)), name), nullptr));
    return r ? r->atom : XCB_NONE;
}

xcb_window_t rootOf(xcb_connection_t *conn)
{
    return xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
}

int window(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Floor"));
    window.resize(400, 300);
    window.show();
    QTimer timer;
    qint64 beats = 0;
    timer.setInterval(1000);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&beats] { ++beats; });
    timer.start();
    // Someone at the keyboard: a tap of Shift every half minute keeps the input idle time low,
    // so that the Plenwicks beside it go on counting.
    QTimer typing;
    typing.setInterval(30000);
    QObject::connect(&typing, &QTimer::timeout, [] {
        xcb_connection_t *conn = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(conn))
            return;
        constexpr uint8_t shift = 50;
        xcb_test_fake_input(conn, XCB_KEY_PRESS, shift, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(conn, XCB_KEY_RELEASE, shift, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(conn);
        xcb_disconnect(conn);
    });
    typing.start();
    // Once mapped, this window is the display's active one, as a window manager would say.
    QTimer::singleShot(200, [&window] {
        xcb_connection_t *conn = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(conn))
            return;
        const uint32_t id = uint32_t(window.winId());
        xcb_change_property(conn, XCB_PROP_MODE_REPLACE, rootOf(conn), atom(conn, "_NET_ACTIVE_WINDOW"),
                            XCB_ATOM_WINDOW, 32, 1, &id);
        xcb_flush(conn);
        xcb_disconnect(conn);
    });
    return app.exec();
}

int usage(const char *years, const char *file)
{
    const Tracking::Instant now = Tracking::Instant::fromDateTime(Platform::Clock::system().now());
    const Tracking::UsageStore store = UsageHistory::make(std::atoi(years), now, Platform::localTimeZone());
    if (const auto error = store.save(QString::fromLocal8Bit(file))) {
        std::fprintf(stderr, "%s\n", qPrintable(*error));
        return 1;
    }
    return 0;
}

// Milliseconds from starting the program to its first mapped top-level window.
double startOnce(xcb_connection_t *conn, const QString &program, const QStringList &arguments)
{
    const xcb_window_t root = rootOf(conn);
    const xcb_atom_t pidAtom = atom(conn, "_NET_WM_PID");
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(conn, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(conn);

    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return -1;
    const uint32_t pid = uint32_t(process.processId());
    double mapped = -1;
    while (mapped < 0 && clock.elapsed() < 30000) {
        xcb_generic_event_t *event = xcb_wait_for_event(conn);
        if (!event)
            break;
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
            Reply<xcb_get_property_reply_t> owner(xcb_get_property_reply(
                conn, xcb_get_property(conn, 0, map->window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
            if (owner && owner->format == 32 && xcb_get_property_value_length(owner.get()) == 4
                && *static_cast<const uint32_t *>(xcb_get_property_value(owner.get())) == pid)
                mapped = double(clock.nsecsElapsed()) / 1e6;
        }
        std::free(event);
    }
    process.terminate();
    if (!process.waitForFinished(10000))
        process.kill();
    return mapped;
}

int start(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = std::max(1, std::atoi(argv[2]));
    const QString program = QString::fromLocal8Bit(argv[3]);
    QStringList arguments;
    for (int i = 4; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    xcb_connection_t *conn = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(conn)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        const double ms = startOnce(conn, program, arguments);
        if (ms < 0) {
            std::fprintf(stderr, "%s mapped no window\n", qPrintable(program));
            return 1;
        }
        times.append(ms);
    }
    xcb_disconnect(conn);
    std::sort(times.begin(), times.end());
    std::printf("%.1f\n", times[times.size() / 2]);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "window")
        return window(argc, argv);
    if (mode == "usage" && argc == 4)
        return usage(argv[2], argv[3]);
    if (mode == "start" && argc >= 4)
        return start(argc, argv);
    std::fprintf(stderr, "usage: tracker_driver window | usage YEARS FILE | start N PROGRAM [ARGUMENTS...]\n");
    return 2;
}
