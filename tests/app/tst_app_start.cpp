// The real application under an X server, with odd things in its data folder.
#include "tracking/LimitSettings.h"
#include "tracking/UsageStore.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace {

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Whether a viewable top-level window of the process is on the display (there is no window
// manager: the top levels are the root's children).
bool hasWindow(xcb_connection_t *conn, qint64 pid)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, 11, "_NET_WM_PID"), nullptr));
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(conn, xcb_query_tree(conn, root), nullptr));
    if (!atom || !tree)
        return false;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        Reply<xcb_get_window_attributes_reply_t> attrs(
            xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, children[i]), nullptr));
        Reply<xcb_get_property_reply_t> owner(xcb_get_property_reply(
            conn, xcb_get_property(conn, 0, children[i], atom->atom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE && owner && owner->format == 32
            && xcb_get_property_value_length(owner.get()) == 4
            && *static_cast<const uint32_t *>(xcb_get_property_value(owner.get())) == uint32_t(pid))
            return true;
    }
    return false;
}

bool isFifo(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The application, started with its folders in `home` (data, config and cache); killed when it
// is still running as this goes.
struct RunningApp {
    QProcess process;

    explicit RunningApp(const QTemporaryDir &home)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(PLENWICK_BINARY), {});
    }
    ~RunningApp()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

// Ends the application as logout or kill do, and checks that it ended cleanly and saved the
// screen time into a fresh file at `usage`.
void endAndCheckTheSave(QProcess &app, const QString &usage)
{
    app.terminate();
    QVERIFY(app.waitForFinished(5000));
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
    QVERIFY(Tracking::UsageStore::fromJson(readFile(usage)));
}

} // namespace

class AppStartTest : public QObject {
    Q_OBJECT

    // Held for the whole test: the server resets whenever its last client leaves, and a client
    // connecting meanwhile is refused.
    xcb_connection_t *conn = nullptr;

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server");
        conn = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(conn));
    }
    void cleanupTestCase()
    {
        if (conn)
            xcb_disconnect(conn);
    }

    void fifosInTheDataFolderNeitherHoldUpTheStartNorTheEnd()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("data/Plenwick"));
        QVERIFY(QDir().mkpath(folder));
        for (const char *name : {"usage.json", "limits.json"})
            QCOMPARE(::mkfifo(QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(name)).constData(), 0600), 0);

        RunningApp running(home);
        QProcess &app = running.process;
        QVERIFY(app.waitForStarted(5000));

        QTRY_VERIFY_WITH_TIMEOUT(hasWindow(conn, app.processId()), 10000);
        // The limits file is read by the first tick, a second after the start; the usage file
        // once the window is up, or by that tick.
        const QDir dir(folder);
        const auto setAside = [&dir](const char *stem) {
            return dir.entryList({QLatin1String(stem) + QStringLiteral(".unreadable-*.json")}, QDir::System);
        };
        QTRY_COMPARE_WITH_TIMEOUT(setAside("limits").size(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(setAside("usage").size(), 1, 10000);
        QVERIFY(isFifo(dir.filePath(setAside("usage").first())));
        QVERIFY(isFifo(dir.filePath(setAside("limits").first())));

        endAndCheckTheSave(app, dir.filePath(QStringLiteral("usage.json")));
    }

    // A FIFO as the settings file blocked the start for good inside QSettings, and a number that
    // RapidJSON's own conversion read past its table of powers for crashed it at every start.
    void aSettingsFifoAndAnUnreadableNumberHoldUpNothing()
    {
        QTemporaryDir home;
        const QString data = home.filePath(QStringLiteral("data/Plenwick"));
        const QString config = home.filePath(QStringLiteral("config/Plenwick"));
        QVERIFY(QDir().mkpath(data));
        QVERIFY(QDir().mkpath(config));
        QCOMPARE(::mkfifo(QFile::encodeName(config + QStringLiteral("/Plenwick.ini")).constData(), 0600), 0);
        const QByteArray usage = R"({"apps":[],"days":{},"spans":[{"app":"a","start":0.2202222322000666230000000000000000674066657054222300000000000000000030066651e-400,"end":1}]})";
        {
            QFile f(data + QStringLiteral("/usage.json"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(usage);
        }

        RunningApp running(home);
        QProcess &app = running.process;
        QVERIFY(app.waitForStarted(5000));

        QTRY_VERIFY_WITH_TIMEOUT(hasWindow(conn, app.processId()), 10000);
        const QStringList settingsAside = QDir(config).entryList({QStringLiteral("Plenwick.unreadable-*.ini")}, QDir::System);
        QCOMPARE(settingsAside.size(), 1);
        QVERIFY(isFifo(config + QLatin1Char('/') + settingsAside.first()));
        const auto usageAsides = [&data] {
            return QDir(data).entryList({QStringLiteral("usage.unreadable-*.json")}, QDir::Files);
        };
        QTRY_COMPARE_WITH_TIMEOUT(usageAsides().size(), 1, 10000);
        const QStringList usageAside = usageAsides();
        QCOMPARE(readFile(data + QLatin1Char('/') + usageAside.first()), usage);

        endAndCheckTheSave(app, data + QStringLiteral("/usage.json"));
    }
};

QTEST_GUILESS_MAIN(AppStartTest)
#include "tst_app_start.moc"
