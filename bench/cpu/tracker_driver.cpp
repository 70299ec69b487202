// The small driver of bench/tracker_cpu.sh.
//
//   tracker_driver window CLASS [W H]     A bare Qt window with a 1 Hz timer that does nothing,
//                                         its window class CLASS: the floor the tracker's cost is
//                                         held against, and one of the applications it counts.
//   tracker_driver switch SECONDS CLASS... Makes the windows of these classes the display's
//                                         active one in turn, each for SECONDS, as a window
//                                         manager would say, and taps Shift at each change, so
//                                         that nobody is idle.
//   tracker_driver usage YEARS FILE       Writes YEARS of generated screen time to FILE.
//   tracker_driver check FILE SECONDS ID... Fails unless the usage file counts about SECONDS / n
//                                         seconds for each of the n ids (today and yesterday).
//   tracker_driver close PID              Asks the windows of process PID to close, as the close
//                                         button of a window manager does.
//   tracker_driver minimise PID           Iconifies the windows of PID, as a window manager does.
//   tracker_driver place PID X Y          Moves the windows of PID to X, Y, above the others.
//   tracker_driver unfocus X Y            Gives the keyboard focus back to the display (no window
//                                         has it) and moves the pointer to X, Y.
//   tracker_driver portal                 A settings portal on the session bus that says
//                                         animations are off (reduce motion).
//   tracker_driver cpu SECONDS PID...     The CPU seconds each process runs over the next SECONDS,
//                                         every thread counted, also one that ends meanwhile.
//   tracker_driver start N PROGRAM...     Starts PROGRAM N times and prints the median time from its
//                                         start to its first mapped window, in milliseconds.
#include "../UsageHistory.h"

#include "platform/Clock.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QThread>
#include <QTimeZone>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

xcb_connection_t *connectOrFail()
{
    xcb_connection_t *conn = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(conn)) {
        std::fprintf(stderr, "no X display\n");
        std::exit(1);
    }
    return conn;
}

Reply<xcb_get_property_reply_t> property(xcb_connection_t *conn, xcb_window_t w, xcb_atom_t prop, xcb_atom_t type)
{
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(conn, xcb_get_property(conn, 0, w, prop, type, 0, 1024), nullptr));
    if (!r || r->type == XCB_NONE)
        return nullptr;
    return r;
}

// The root's mapped children (no window manager reparents them) that match.
template <typename Match>
QList<xcb_window_t> topLevels(xcb_connection_t *conn, Match match)
{
    QList<xcb_window_t> out;
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(conn, xcb_query_tree(conn, rootOf(conn)), nullptr));
    if (!tree)
        return out;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        Reply<xcb_get_window_attributes_reply_t> attrs(
            xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, children[i]), nullptr));
        if (attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE && !attrs->override_redirect && match(children[i]))
            out.append(children[i]);
    }
    return out;
}

QList<xcb_window_t> windowsOfClass(xcb_connection_t *conn, const QByteArray &cls)
{
    return topLevels(conn, [&](xcb_window_t w) {
        auto r = property(conn, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
        if (!r)
            return false;
        const QByteArray value(static_cast<const char *>(xcb_get_property_value(r.get())), xcb_get_property_value_length(r.get()));
        return value.split('\0').value(1) == cls;
    });
}

QList<xcb_window_t> windowsOfPid(xcb_connection_t *conn, uint32_t pid)
{
    const xcb_atom_t pidAtom = atom(conn, "_NET_WM_PID");
    return topLevels(conn, [&](xcb_window_t w) {
        auto r = property(conn, w, pidAtom, XCB_ATOM_CARDINAL);
        return r && r->format == 32 && xcb_get_property_value_length(r.get()) == 4
               && *static_cast<const uint32_t *>(xcb_get_property_value(r.get())) == pid;
    });
}

// Waits up to 30 s for the process's windows to be mapped.
QList<xcb_window_t> waitForWindows(xcb_connection_t *conn, uint32_t pid)
{
    for (int i = 0; i < 300; ++i) {
        const QList<xcb_window_t> windows = windowsOfPid(conn, pid);
        if (!windows.isEmpty())
            return windows;
        QThread::msleep(100);
    }
    std::fprintf(stderr, "process %u mapped no window\n", pid);
    std::exit(1);
}

int window(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLocal8Bit(argv[2])); // the window class
    QWidget window;
    window.setWindowTitle(QString::fromLocal8Bit(argv[2]));
    window.resize(argc >= 5 ? std::atoi(argv[3]) : 400, argc >= 5 ? std::atoi(argv[4]) : 300);
    window.show();
    QTimer timer;
    qint64 beats = 0;
    timer.setInterval(1000);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&beats] { ++beats; });
    timer.start();
    return app.exec();
}

int switchWindows(int argc, char **argv)
{
    const int seconds = std::max(1, std::atoi(argv[2]));
    xcb_connection_t *conn = connectOrFail();
    QList<xcb_window_t> windows;
    for (int i = 3; i < argc; ++i) {
        QList<xcb_window_t> found;
        for (int tries = 0; found.isEmpty() && tries < 300; ++tries) {
            found = windowsOfClass(conn, argv[i]);
            if (found.isEmpty())
                QThread::msleep(100);
        }
        if (found.isEmpty()) {
            std::fprintf(stderr, "no window of class %s\n", argv[i]);
            return 1;
        }
        windows.append(found.first());
    }
    const xcb_atom_t active = atom(conn, "_NET_ACTIVE_WINDOW");
    constexpr uint8_t shift = 50;
    for (qsizetype turn = 0;; ++turn) {
        const uint32_t id = windows[turn % windows.size()];
        xcb_change_property(conn, XCB_PROP_MODE_REPLACE, rootOf(conn), active, XCB_ATOM_WINDOW, 32, 1, &id);
        xcb_test_fake_input(conn, XCB_KEY_PRESS, shift, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(conn, XCB_KEY_RELEASE, shift, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(conn);
        if (xcb_connection_has_error(conn))
            return 1;
        QThread::sleep(seconds);
    }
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

int check(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto read = Tracking::UsageStore::fromJson([&] {
        QFile f(QString::fromLocal8Bit(argv[2]));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }());
    if (!read) {
        std::fprintf(stderr, "%s holds no usage record\n", argv[2]);
        return 1;
    }
    const double seconds = std::atof(argv[3]);
    const int apps = argc - 4;
    const Tracking::Instant now = Tracking::Instant::fromDateTime(Platform::Clock::system().now());
    const QTimeZone zone = Platform::localTimeZone();
    // A run that crosses midnight counts on two days.
    const QStringList days{Tracking::UsageStore::dayKey(now, zone), Tracking::UsageStore::dayKey(now - 86400, zone)};
    bool ok = true;
    qint64 total = 0;
    for (int i = 4; i < argc; ++i) {
        const QString id = QString::fromLocal8Bit(argv[i]);
        qint64 counted = 0;
        for (const QString &day : days)
            counted += read->daySeconds(id, day);
        total += counted;
        std::printf("%s %lld s; ", argv[i], static_cast<long long>(counted));
        // Each app is in front a third of the time; starts and the last partial turn give or take one turn.
        const double expected = seconds / apps;
        if (counted < expected * 0.6 || counted > expected * 1.4 + 30)
            ok = false;
    }
    if (total > seconds + 10)
        ok = false;
    std::printf("%s (expected about %.0f s each)\n", ok ? "ok" : "WRONG", seconds / apps);
    return ok ? 0 : 1;
}

int closeWindows(const char *pidText)
{
    xcb_connection_t *conn = connectOrFail();
    const uint32_t pid = uint32_t(std::atol(pidText));
    const xcb_atom_t protocols = atom(conn, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(conn, "WM_DELETE_WINDOW");
    for (xcb_window_t w : waitForWindows(conn, pid)) {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = w;
        ev.type = protocols;
        ev.data.data32[0] = deleteWindow;
        ev.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(conn, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&ev));
    }
    xcb_flush(conn);
    for (int i = 0; i < 100; ++i) {
        if (windowsOfPid(conn, pid).isEmpty())
            return 0;
        QThread::msleep(100);
    }
    std::fprintf(stderr, "the windows of %u did not close\n", pid);
    return 1;
}

int minimise(const char *pidText)
{
    xcb_connection_t *conn = connectOrFail();
    const uint32_t pid = uint32_t(std::atol(pidText));
    const xcb_atom_t wmState = atom(conn, "WM_STATE");
    const xcb_atom_t netState = atom(conn, "_NET_WM_STATE");
    const xcb_atom_t hidden = atom(conn, "_NET_WM_STATE_HIDDEN");
    const QList<xcb_window_t> windows = waitForWindows(conn, pid);
    // What a window manager does: the window is taken off the screen, then its state says iconic.
    // In this order: a client that sees itself iconic while still mapped may map itself again.
    for (xcb_window_t w : windows)
        xcb_unmap_window(conn, w);
    free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr)); // a round trip: all of it done
    QThread::msleep(200);
    for (xcb_window_t w : windows) {
        const uint32_t iconic[2] = {3, XCB_NONE};
        xcb_change_property(conn, XCB_PROP_MODE_REPLACE, w, wmState, wmState, 32, 2, iconic);
        xcb_change_property(conn, XCB_PROP_MODE_REPLACE, w, netState, XCB_ATOM_ATOM, 32, 1, &hidden);
    }
    xcb_flush(conn);
    xcb_disconnect(conn);
    return 0;
}

int place(const char *pidText, const char *x, const char *y)
{
    xcb_connection_t *conn = connectOrFail();
    const uint32_t pid = uint32_t(std::atol(pidText));
    const uint32_t at[2] = {uint32_t(std::atoi(x)), uint32_t(std::atoi(y))};
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    for (xcb_window_t w : waitForWindows(conn, pid)) {
        xcb_configure_window(conn, w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
        xcb_configure_window(conn, w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
    xcb_flush(conn);
    xcb_disconnect(conn);
    return 0;
}

int unfocus(const char *x, const char *y)
{
    xcb_connection_t *conn = connectOrFail();
    xcb_set_input_focus(conn, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
    xcb_warp_pointer(conn, XCB_NONE, rootOf(conn), 0, 0, 0, 0, int16_t(std::atoi(x)), int16_t(std::atoi(y)));
    xcb_flush(conn);
    xcb_disconnect(conn);
    return 0;
}

// The desktop settings portal, as far as the look asks it: animations are off.
class Portal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public slots:
    QDBusVariant Read(const QString &group, const QString &key)
    {
        if (group == QLatin1String("org.gnome.desktop.interface") && key == QLatin1String("enable-animations"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(false)));
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Requested setting not found"));
        return {};
    }
};

int portal(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Portal settings;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &settings, QDBusConnection::ExportAllSlots)
        || !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "the portal could not be registered\n");
        return 1;
    }
    return app.exec();
}

// The run time of each thread of the process so far, in nanoseconds, by thread id.
QHash<QString, qint64> threadTimes(const QString &pid)
{
    QHash<QString, qint64> times;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks.filePath(tid + QStringLiteral("/schedstat")));
        if (f.open(QIODevice::ReadOnly))
            times.insert(tid, f.readAll().split(' ').value(0).toLongLong());
    }
    return times;
}

int cpu(int argc, char **argv)
{
    const double seconds = std::atof(argv[2]);
    QStringList processes;
    for (int i = 3; i < argc; ++i)
        processes.append(QString::fromLocal8Bit(argv[i]));
    // Threads come and go (thread pools let idle ones end): each is read twice a second, and one
    // that began during the run counts from zero.
    QList<QHash<QString, qint64>> first, last;
    for (const QString &p : processes) {
        first.append(threadTimes(p));
        last.append(first.constLast());
    }
    QElapsedTimer clock;
    clock.start();
    bool alive = true;
    while (clock.elapsed() < qint64(seconds * 1000)) {
        QThread::msleep(std::min<qint64>(500, std::max<qint64>(1, qint64(seconds * 1000) - clock.elapsed())));
        for (qsizetype i = 0; i < processes.size(); ++i) {
            if (!QFile::exists(QStringLiteral("/proc/%1").arg(processes[i])))
                alive = false;
            const auto now = threadTimes(processes[i]);
            for (auto t = now.cbegin(); t != now.cend(); ++t)
                last[i].insert(t.key(), t.value());
        }
    }
    for (qsizetype i = 0; i < processes.size(); ++i) {
        qint64 ns = 0;
        for (auto t = last[i].cbegin(); t != last[i].cend(); ++t)
            ns += t.value() - first[i].value(t.key(), 0);
        std::printf("%s %.6f\n", qPrintable(processes[i]), double(ns) / 1e9);
    }
    return alive ? 0 : 1;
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
    xcb_connection_t *conn = connectOrFail();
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
    if (mode == "window" && (argc == 3 || argc == 5))
        return window(argc, argv);
    if (mode == "switch" && argc >= 4)
        return switchWindows(argc, argv);
    if (mode == "usage" && argc == 4)
        return usage(argv[2], argv[3]);
    if (mode == "check" && argc >= 5)
        return check(argc, argv);
    if (mode == "close" && argc == 3)
        return closeWindows(argv[2]);
    if (mode == "minimise" && argc == 3)
        return minimise(argv[2]);
    if (mode == "place" && argc == 5)
        return place(argv[2], argv[3], argv[4]);
    if (mode == "unfocus" && argc == 4)
        return unfocus(argv[2], argv[3]);
    if (mode == "portal")
        return portal(argc, argv);
    if (mode == "cpu" && argc >= 4)
        return cpu(argc, argv);
    if (mode == "start" && argc >= 4)
        return start(argc, argv);
    std::fprintf(stderr, "usage: tracker_driver window CLASS [W H] | switch SECONDS CLASS... | usage YEARS FILE | "
                         "check FILE SECONDS ID... | close PID | minimise PID | place PID X Y | unfocus X Y | portal | cpu SECONDS PID... | "
                         "start N PROGRAM [ARGUMENTS...]\n");
    return 2;
}

#include "tracker_driver.moc"
