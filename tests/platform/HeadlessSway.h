#pragma once
// A headless Sway for the tests, with native Wayland clients (tests/platform/wayland_client) on it.
// Sway will not run as root; under root it runs as nobody, in a runtime folder it owns and that
// the test's group can read, so that the test connects to its socket as any client would.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <list>
#include <memory>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

class HeadlessSway {
public:
    // Why the compositor cannot run here, or empty.
    static QString missing()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("sway")).isEmpty())
            return QStringLiteral("sway is not installed");
        if (QStandardPaths::findExecutable(QStringLiteral("swaymsg")).isEmpty())
            return QStringLiteral("swaymsg is not installed");
        if (getuid() == 0 && QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            return QStringLiteral("setpriv is needed to run sway as an unprivileged user");
        return {};
    }

    ~HeadlessSway() { stop(); }

    // Starts the compositor; false (with the reason in error()) when it did not come up.
    bool start()
    {
        if (!m_runtime.isValid() || !m_clientRuntime.isValid())
            return fail(QStringLiteral("no temporary folder"));
        QFile config(m_runtime.filePath(QStringLiteral("config")));
        if (!config.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("cannot write the sway config"));
        config.write("xwayland disable\n"
                     "output HEADLESS-1 resolution 1280x800\n"
                     "focus_follows_mouse no\n");
        config.close();
        config.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);

        QStringList command{QStringLiteral("sway"), QStringLiteral("-c"), config.fileName()};
        if (getuid() == 0) {
            const passwd *nobody = getpwnam("nobody");
            if (!nobody)
                return fail(QStringLiteral("no user nobody"));
            // Nobody's, with the test's group: the folder's setgid bit gives that group to the
            // sockets, and the mask below lets the group use them, without root's overrides.
            const QByteArray path = QFile::encodeName(m_runtime.path());
            if (chmod(path.constData(), 02770) != 0 || chown(path.constData(), nobody->pw_uid, getgid()) != 0)
                return fail(QStringLiteral("cannot hand the runtime folder to nobody"));
            m_sway.setChildProcessModifier([] { umask(007); });
            command = QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                                  QStringLiteral("--regid=%1").arg(nobody->pw_gid), QStringLiteral("--clear-groups"),
                                  QStringLiteral("--")} + command;
        }
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        env.insert(QStringLiteral("HOME"), m_runtime.path());
        env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
        env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
        env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
        m_sway.setProcessEnvironment(env);
        m_sway.setProcessChannelMode(QProcess::MergedChannels);
        m_sway.setStandardOutputFile(m_runtime.filePath(QStringLiteral("sway.log")));
        m_sway.start(command.takeFirst(), command);
        if (!m_sway.waitForStarted(5000))
            return fail(QStringLiteral("sway did not start"));
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 15000) {
            const QDir dir(m_runtime.path());
            const QStringList sockets = dir.entryList({QStringLiteral("wayland-*")}, QDir::System);
            const QStringList ipc = dir.entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
            for (const QString &s : sockets) {
                if (!s.endsWith(QLatin1String(".lock")))
                    m_display = dir.filePath(s);
            }
            if (!m_display.isEmpty() && !ipc.isEmpty()) {
                m_ipc = dir.filePath(ipc.first());
                if (swaymsg({QStringLiteral("-t"), QStringLiteral("get_version")}))
                    return true;
            }
            if (m_sway.state() == QProcess::NotRunning)
                break;
            QTest::qWait(50);
        }
        return fail(QStringLiteral("sway did not come up: ") + log());
    }

    // Ends the clients started so far.
    void endClients()
    {
        for (QProcess &c : m_clients) {
            c.kill();
            c.waitForFinished(3000);
        }
        m_clients.clear();
    }

    void stop()
    {
        endClients();
        if (m_sway.state() != QProcess::NotRunning) {
            m_sway.terminate();
            if (!m_sway.waitForFinished(5000)) {
                m_sway.kill();
                m_sway.waitForFinished(3000);
            }
        }
    }

    // The compositor's socket, as WAYLAND_DISPLAY takes it (a full path).
    QString display() const { return m_display; }
    QString error() const { return m_error; }
    QString log() const
    {
        QFile f(m_runtime.filePath(QStringLiteral("sway.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().right(2000)) : QString();
    }

    // Runs one sway command (or IPC query); true when sway carried it out.
    bool swaymsg(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral("swaymsg"), QStringList{QStringLiteral("-s"), m_ipc} + args);
        if (!p.waitForFinished(5000) || p.exitStatus() != QProcess::NormalExit)
            return false;
        m_lastReply = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitCode() == 0;
    }
    QString lastReply() const { return m_lastReply; }
    // Gives the keyboard to the window with this title.
    bool focus(const QString &title)
    {
        return swaymsg({QStringLiteral("[title=\"^%1$\"] focus").arg(QRegularExpression::escape(title))});
    }
    // Input as the seat's pointer would give it: a small move of the cursor.
    bool touch() { return swaymsg({QStringLiteral("seat seat0 cursor move 1 1")}); }

    // A native client: windows "<appId> 1" ... "<appId> n" under the app id; null when it did not
    // come up. Its stdout gives a "close <n>" line per close request.
    QProcess *client(const QString &appId, int windows = 1, bool refuseClose = false)
    {
        QProcess &c = m_clients.emplace_back();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_display);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_clientRuntime.path());
        env.insert(QStringLiteral("QT_WAYLAND_DISABLE_WINDOWDECORATION"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.*=false"));
        env.remove(QStringLiteral("DISPLAY"));
        c.setProcessEnvironment(env);
        QStringList args{QStringLiteral("--app-id"), appId, QStringLiteral("--windows"), QString::number(windows)};
        if (refuseClose)
            args << QStringLiteral("--refuse-close");
        c.start(QStringLiteral(WAYLAND_CLIENT), args);
        if (!c.waitForStarted(5000))
            return nullptr;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000 && c.state() == QProcess::Running) {
            if (c.canReadLine() || c.waitForReadyRead(100)) {
                if (c.readLine().trimmed() == "ready")
                    return &c;
            }
        }
        return nullptr;
    }

    // The "close <n>" lines a client has printed so far, read off its stdout.
    static QStringList closes(QProcess &client, QStringList &seen)
    {
        while (client.canReadLine() || client.waitForReadyRead(0)) {
            const QByteArray line = client.readLine().trimmed();
            if (line.isEmpty())
                break;
            if (line.startsWith("close "))
                seen.append(QString::fromLatin1(line));
        }
        return seen;
    }

private:
    bool fail(const QString &why)
    {
        m_error = why;
        stop();
        return false;
    }

    QTemporaryDir m_runtime;
    QTemporaryDir m_clientRuntime;
    QProcess m_sway;
    std::list<QProcess> m_clients;
    QString m_display;
    QString m_ipc;
    QString m_error;
    QString m_lastReply;
};
