/*
 * Installs handlers for the end signals and carries each one out of signal context through a
 * socket pair. The handler writes a byte to one end; a notifier on the other end wakes the event
 * loop, which then calls quit. Both sides share wakeFds, so the pair must exist before the
 * handlers go in.
 */
#include "app/shell/QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Plenwick {

namespace {

int wakeFds[2] = {-1, -1};

// Only async-signal-safe work here: one byte into the socket, read on the main thread.
extern "C" void onEndSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFds[0], &byte, 1);
    errno = saved;
}

} // namespace

bool quitOnEndSignals()
{
    if (wakeFds[0] != -1)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, wakeFds) != 0)
        return false;

    auto *notifier = new QSocketNotifier(wakeFds[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char buffer[64];
        // Non-blocking, so the loop ends once empty; several pending bytes lead to one quit.
        while (::read(wakeFds[1], buffer, sizeof buffer) > 0) {
        }
        QCoreApplication::quit();
    });

    struct sigaction action = {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool ok = true;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ok = ::sigaction(signal, &action, nullptr) == 0 && ok;
    return ok;
}

} // namespace Plenwick
