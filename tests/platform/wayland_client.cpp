// A native client for the Wayland desktop tests: opens windows under a given application id and
// reports on stdout each close it was asked for ("close <n>"), one line per request.
//   wayland_client --app-id org.example.Writer [--title T] [--windows N] [--refuse-close]
// With --refuse-close it stays open, as a program with unsaved work would.
#include <QCloseEvent>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QRasterWindow>
#include <QPainter>

#include <cstdio>
#include <list>

namespace {

class Window final : public QRasterWindow {
public:
    Window(int number, bool refuse) : m_number(number), m_refuse(refuse) {}

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), QColor(0x50, 0x90, 0xd0)); }
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::Close) {
            std::printf("close %d\n", m_number);
            std::fflush(stdout);
            if (m_refuse) {
                e->ignore();
                return true;
            }
        }
        return QRasterWindow::event(e);
    }

private:
    int m_number;
    bool m_refuse;
};

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("app-id"), QStringLiteral("Application id."), QStringLiteral("id")});
    parser.addOption({QStringLiteral("title"), QStringLiteral("Window title."), QStringLiteral("title")});
    parser.addOption({QStringLiteral("windows"), QStringLiteral("Number of windows."), QStringLiteral("n"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("refuse-close"), QStringLiteral("Ignore requests to close.")});
    parser.process(app);
    // On Wayland the desktop file name is the toplevel's app id; on X11 Qt puts it in WM_CLASS.
    QGuiApplication::setDesktopFileName(parser.value(QStringLiteral("app-id")));
    QGuiApplication::setQuitOnLastWindowClosed(true);

    std::list<Window> windows;
    const int count = qMax(1, parser.value(QStringLiteral("windows")).toInt());
    for (int i = 0; i < count; ++i) {
        Window &w = windows.emplace_back(i + 1, parser.isSet(QStringLiteral("refuse-close")));
        w.setTitle(parser.isSet(QStringLiteral("title")) ? parser.value(QStringLiteral("title"))
                                                          : QStringLiteral("%1 %2").arg(parser.value(QStringLiteral("app-id"))).arg(i + 1));
        w.resize(320, 240);
        w.show();
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
