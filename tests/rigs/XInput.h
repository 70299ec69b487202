#pragma once

#include <QCoreApplication>
#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QTest>

// Input as a user gives it, through the X server (xdotool's XTest): the server decides which
// window gets the keys and what the pointer crosses, as it does without a window manager.
namespace XInput {

inline void xdotool(const QStringList &args)
{
    QProcess::execute(QStringLiteral("xdotool"), args);
    // What the server sends back arrives through the event loop.
    QTest::qWait(150);
}
inline void moveTo(const QPoint &global)
{
    xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}
inline void click(int button = 1) { xdotool({QStringLiteral("click"), QString::number(button)}); }
inline void key(const QString &keys) { xdotool({QStringLiteral("key"), keys}); }
inline void type(const QString &text) { xdotool({QStringLiteral("type"), text}); }

} // namespace XInput
