#include "app/shell/QuitSignals.h"
#include "app/state/SystemServices.h"
#include "app/state/Tracker.h"
#include "platform/ApplicationId.h"
#include "platform/linux/LinuxServices.h"
#include "platform/linux/UrlHandoff.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Plenwick"));
    QApplication::setOrganizationName(QStringLiteral("Plenwick"));
    QApplication::setDesktopFileName(QString::fromLatin1(Platform::applicationId));
    // A second start hands its sign-in callback (or a request to come forward) to the running one and ends.
    if (const auto code = Platform::handOffToRunningInstance(QApplication::arguments()))
        return *code;

    // Screen time counts from launch; the usage file is saved when the application ends,
    // also when it is ended by a signal (logout, kill, Ctrl+C).
    Plenwick::setSystemServices(Platform::linuxServices());
    Plenwick::quitOnEndSignals();
    Plenwick::Tracker::shared().start();
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { Plenwick::Tracker::shared().save(); });

    QMainWindow window;
    window.setObjectName(QStringLiteral("main"));
    window.setWindowTitle(QStringLiteral("Plenwick"));
    window.setMinimumSize(1020, 640);
    window.resize(1280, 840);
    window.show();
    QObject::connect(&Platform::DBusUrlInbox::instance(), &Platform::UrlInbox::activationRequested, &window, [&window] {
        window.showNormal();
        window.raise();
        window.activateWindow();
    });
    return app.exec();
}
