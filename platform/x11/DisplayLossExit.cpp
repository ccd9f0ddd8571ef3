/*
 * Arms a thread-local object with the callback that writes the stores; if that object is destroyed
 * while still armed, it runs the callback and then ends the process at once if Qt's X connection
 * is dead. There is one slot per thread, so a DisplayLossExit must be created and destroyed on the
 * same thread, and a second one replaces the first one's callback.
 */
#include "platform/x11/DisplayLossExit.h"

#include <QGuiApplication>
#include <poll.h>
#include <unistd.h>

#include <X11/Xlib.h>

namespace {

bool qtDisplayIsGone() {
    const auto* x11 =
        qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->display() == nullptr)
        return false;
    // The zero timeout only looks and never waits. POLLRDHUP has to be asked for, while POLLHUP
    // and POLLERR are reported unasked.
    pollfd connection{ConnectionNumber(x11->display()), POLLRDHUP, 0};
    return poll(&connection, 1, 0) > 0 && (connection.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0;
}

// Destroyed by exit() on this thread before any static object; a normal end disarms it first.
struct ExitCatcher {
    std::function<void()> writeStores;

    ~ExitCatcher() {
        if (!writeStores)
            return;
        const std::function<void()> write = std::move(writeStores);
        write();
        if (!qtDisplayIsGone())
            return;
        (void)!::write(STDERR_FILENO, DisplayLossExit::message,
                       std::char_traits<char>::length(DisplayLossExit::message));
        // Skips static destructors and exit handlers, which would still use the dead connection.
        _exit(DisplayLossExit::exitStatus);
    }
};

thread_local ExitCatcher catcher;

} // namespace

DisplayLossExit::DisplayLossExit(std::function<void()> writeStores) {
    catcher.writeStores = std::move(writeStores);
}

DisplayLossExit::~DisplayLossExit() {
    catcher.writeStores = nullptr;
}
