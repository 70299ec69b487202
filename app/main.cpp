#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Plenwick"));
    QApplication::setOrganizationName(QStringLiteral("Plenwick"));
    QApplication::setDesktopFileName(QStringLiteral("plenwick"));

    QMainWindow window;
    window.setObjectName(QStringLiteral("main"));
    window.setWindowTitle(QStringLiteral("Plenwick"));
    window.setMinimumSize(1020, 640);
    window.resize(1280, 840);
    window.show();
    return app.exec();
}
