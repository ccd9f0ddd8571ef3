#include "platform/x11/X11ConnectionGuard.h"

#include <algorithm>
#include <mutex>
#include <poll.h>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xlibint.h>

namespace {

std::mutex watchedMutex;
std::vector<Display*> watchedDisplays;
XIOErrorHandler previousHandler = nullptr;
bool installed = false;

// The process-wide handler runs first and the default one exits; for a watched connection it returns, so
// that the connection's own exit handler decides.
int returnOrForward(Display* display) {
    {
        std::lock_guard lock(watchedMutex);
        if (std::find(watchedDisplays.begin(), watchedDisplays.end(), display) != watchedDisplays.end())
            return 0;
    }
    return previousHandler != nullptr ? previousHandler(display) : 0;
}

} // namespace

void X11ConnectionGuard::watch(Display* display) {
    m_display = display;
    XSetIOErrorExitHandler(display, markLost, this);
    std::lock_guard lock(watchedMutex);
    watchedDisplays.push_back(display);
    if (!installed) {
        installed = true;
        previousHandler = XSetIOErrorHandler(returnOrForward);
    }
}

bool X11ConnectionGuard::isLost() const {
    if (m_lost || m_display == nullptr)
        return m_lost;
    pollfd connection{ConnectionNumber(m_display), POLLRDHUP, 0};
    if (poll(&connection, 1, 0) > 0 && (connection.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0)
        m_lost = true;
    return m_lost;
}

void X11ConnectionGuard::close() {
    if (m_lost) {
        // Xlib's lock may be stuck after the failure, and a normal close sends requests under it. Marked as
        // closing it sends none; the default graphics contexts and queued events it would free go here.
        for (int screen = 0; screen < ScreenCount(m_display); ++screen) {
            GC context = ScreenOfDisplay(m_display, screen)->default_gc;
            _XFreeExtData(context->ext_data);
            Xfree(context);
        }
        m_display->flags = m_display->flags | XlibDisplayClosing;
        while (_XQEvent* queued = m_display->head) {
            m_display->head = queued->next;
            Xfree(queued);
        }
        m_display->tail = nullptr;
        m_display->qlen = 0;
    }
    XCloseDisplay(m_display);
    std::lock_guard lock(watchedMutex);
    std::erase(watchedDisplays, m_display);
    m_display = nullptr;
}

void X11ConnectionGuard::markLost(Display*, void* guard) {
    // Returning makes the failed call, and every later one on this connection, fail without a reply.
    static_cast<X11ConnectionGuard*>(guard)->m_lost = true;
}
