#pragma once

// A throwaway desktop session for the tests against real Wayland compositors: its own home, data,
// settings and runtime folders, its own session bus (and a system bus where the compositor wants
// one), the compositor's process and the native clients that take turns in front. This process's
// environment is pointed at all of it, so it must be started before anything here uses a bus.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <list>
#include <memory>

class CompositorRig {
public:
    // One native client (tests/platform/wayland_client): the close requests it reported, per window.
    struct Client {
        std::unique_ptr<QProcess> process;
        QStringList lines;
        int closes(int window) const { return int(lines.count(QStringLiteral("close %1").arg(window))); }
        bool running() const { return process->state() != QProcess::NotRunning; }
    };

    CompositorRig() = default;
    CompositorRig(const CompositorRig &) = delete;
    CompositorRig &operator=(const CompositorRig &) = delete;

    ~CompositorRig()
    {
        for (Client &c : m_clients)
            stop(*c.process);
        for (auto it = m_daemons.rbegin(); it != m_daemons.rend(); ++it)
            stop(**it);
    }

    // Empty when all is ready, else what failed.
    QString start(bool systemBus)
    {
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        for (const char *sub : {"home", "runtime", "config", "data/applications", "cache", "state"})
            QDir().mkpath(path(QLatin1String(sub)));
        QFile::setPermissions(path(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("HOME", path(QStringLiteral("home")).toUtf8());
        qputenv("XDG_RUNTIME_DIR", path(QStringLiteral("runtime")).toUtf8());
        qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", path(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CACHE_HOME", path(QStringLiteral("cache")).toUtf8());
        qputenv("XDG_STATE_HOME", path(QStringLiteral("state")).toUtf8());
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
        // Settings written with gsettings stay in this session's folders, through its own dconf.
        qunsetenv("GSETTINGS_BACKEND");

        if (systemBus) {
            QFile config(path(QStringLiteral("system-bus.conf")));
            if (!config.open(QIODevice::WriteOnly))
                return QStringLiteral("cannot write the system bus's settings");
            config.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)").arg(path(QStringLiteral("system-bus"))).toUtf8());
            config.close();
            const QString address = bus({QStringLiteral("--config-file=") + config.fileName()});
            if (address.isEmpty())
                return QStringLiteral("the private system bus did not start");
            qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
        }
        const QString session =
            bus({QStringLiteral("--session"), QStringLiteral("--address=unix:path=") + path(QStringLiteral("session-bus"))});
        if (session.isEmpty())
            return QStringLiteral("the private session bus did not start");
        qputenv("DBUS_SESSION_BUS_ADDRESS", session.toUtf8());
        return {};
    }

    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    // The compositor, or another long-running helper; its output goes to a log file of its name.
    QProcess &launch(const QString &program, const QStringList &arguments, const QString &logName,
                     const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        auto &p = *m_daemons.emplace_back(std::make_unique<QProcess>());
        p.setProcessEnvironment(environment);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setStandardOutputFile(path(logName + QStringLiteral(".log")));
        p.start(program, arguments);
        p.waitForStarted(5000);
        return p;
    }

    // The end of a log, for a failure's message.
    QString logTail(const QString &logName) const
    {
        QFile f(path(logName + QStringLiteral(".log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll().right(3000));
    }

    void setWaylandDisplay(const QString &name) { m_waylandDisplay = name; }

    // A native client with the given app id and windows ("<appId> 1", "<appId> 2", ...), once it
    // says its windows are up; nullptr when it did not come up.
    Client *client(const QString &appId, int windows, bool refuseClose)
    {
        Client &c = m_clients.emplace_back();
        c.process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_waylandDisplay);
        env.insert(QStringLiteral("QT_WAYLAND_DISABLE_WINDOWDECORATION"), QStringLiteral("1"));
        env.remove(QStringLiteral("DISPLAY"));
        c.process->setProcessEnvironment(env);
        c.process->setProcessChannelMode(QProcess::SeparateChannels);
        QProcess *p = c.process.get();
        QObject::connect(p, &QProcess::readyReadStandardOutput, p, [&c] {
            while (c.process->canReadLine())
                c.lines << QString::fromUtf8(c.process->readLine()).trimmed();
        });
        QStringList args{QStringLiteral("--app-id"), appId, QStringLiteral("--windows"), QString::number(windows)};
        if (refuseClose)
            args << QStringLiteral("--refuse-close");
        p->start(QStringLiteral(WAYLAND_CLIENT), args);
        QElapsedTimer t;
        t.start();
        while (!c.lines.contains(QStringLiteral("ready")) && p->state() != QProcess::NotRunning && t.elapsed() < 10000)
            QTest::qWait(20);
        return c.lines.contains(QStringLiteral("ready")) ? &c : nullptr;
    }

    // A desktop entry in this session's data folder, so that the app id has a name.
    void installDesktopEntry(const QString &id, const QString &name)
    {
        QFile f(path(QStringLiteral("data/applications/%1.desktop").arg(id)));
        if (f.open(QIODevice::WriteOnly))
            f.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=true\n").arg(name).toUtf8());
    }

private:
    // A dbus-daemon of its own; its address, or empty.
    QString bus(const QStringList &arguments)
    {
        auto &p = *m_daemons.emplace_back(std::make_unique<QProcess>());
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral("dbus-daemon"), QStringList{QStringLiteral("--nofork"), QStringLiteral("--print-address=1")}
                                                   + arguments);
        if (!p.waitForStarted(5000))
            return {};
        QElapsedTimer t;
        t.start();
        while (!p.canReadLine() && t.elapsed() < 5000)
            p.waitForReadyRead(100);
        return QString::fromUtf8(p.readLine()).trimmed();
    }

    static void stop(QProcess &p)
    {
        if (p.state() == QProcess::NotRunning)
            return;
        p.terminate();
        if (!p.waitForFinished(3000)) {
            p.kill();
            p.waitForFinished(1000);
        }
    }

    QTemporaryDir m_dir;
    std::list<std::unique_ptr<QProcess>> m_daemons;
    std::list<Client> m_clients;
    QString m_waylandDisplay;
};
