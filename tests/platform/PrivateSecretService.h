#pragma once

// A session bus of the test's own, without service activation, so that "no Secret Service"
// really means none; gnome-keyring-daemon can then be started on it (headless, the password
// from standard input). Everything lives in a temporary folder that stands in for HOME.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

class PrivateSecretService {
public:
    ~PrivateSecretService()
    {
        m_keyring.terminate();
        m_keyring.waitForFinished(3000);
        m_bus.terminate();
        m_bus.waitForFinished(3000);
    }

    // The folder standing in for HOME; the bus's config file is its one file at first.
    QString folder() const { return m_tmp.path(); }
    QString filePath(const QString &name) const { return m_tmp.filePath(name); }

    static bool secretServiceUp()
    {
        auto *iface = QDBusConnection::sessionBus().interface();
        return iface && iface->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
    }

    // Starts the bus and points this process's session bus at it; an error text on failure.
    QString startBus()
    {
        if (!m_tmp.isValid())
            return QStringLiteral("no temporary folder");
        const QString config = m_tmp.filePath(QStringLiteral("bus.conf"));
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly))
            return f.errorString();
        f.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig><type>session</type><listen>unix:tmpdir=" + m_tmp.path().toUtf8() + "</listen>\n"
                "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        f.close();
        m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                                    QStringLiteral("--print-address=1")});
        if (!m_bus.waitForStarted() || !m_bus.waitForReadyRead(5000))
            return QStringLiteral("dbus-daemon did not start");
        const QByteArray address = m_bus.readLine().trimmed();
        if (address.isEmpty())
            return QStringLiteral("dbus-daemon gave no address");
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        if (!QDBusConnection::sessionBus().isConnected())
            return QStringLiteral("cannot connect to the private bus");
        return {};
    }

    // Starts gnome-keyring-daemon on the bus and waits until it serves secrets.
    QString startKeyring()
    {
        const QString run = m_tmp.filePath(QStringLiteral("run"));
        if (!QDir().mkpath(run))
            return QStringLiteral("no runtime folder");
        QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_tmp.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_tmp.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
        m_keyring.setProcessEnvironment(env);
        m_keyring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                        {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        if (!m_keyring.waitForStarted())
            return QStringLiteral("gnome-keyring-daemon did not start");
        m_keyring.write("test-password");
        m_keyring.closeWriteChannel();
        if (!QTest::qWaitFor([] { return secretServiceUp(); }, 10000))
            return QStringLiteral("gnome-keyring-daemon serves no secrets");
        return {};
    }

private:
    QTemporaryDir m_tmp;
    QProcess m_bus;
    QProcess m_keyring;
};
