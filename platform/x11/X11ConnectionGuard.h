#pragma once

#include <atomic>

typedef struct _XDisplay Display;

// When the X server goes away, Xlib's default ends the process from whichever thread noticed, running static
// destructors beside the GUI thread. A watched private connection is marked lost instead, so its owner stops
// using it and only closes it. Every other connection, Qt's own among them, keeps the handler it had.
class X11ConnectionGuard {
public:
    X11ConnectionGuard() = default;
    X11ConnectionGuard(const X11ConnectionGuard&) = delete;
    X11ConnectionGuard& operator=(const X11ConnectionGuard&) = delete;

    void watch(Display* display);
    // Also true once the server has hung up, before any read has noticed: a request sent then could wait for
    // ever for a reply while another thread reads the connection.
    bool isLost() const;
    // Closes the watched connection. A lost one is only let go: Xlib may have been left waiting for a reply
    // that will never come, and any further request would wait with it.
    void close();

private:
    static void markLost(Display* display, void* guard);

    Display* m_display = nullptr;
    mutable std::atomic<bool> m_lost = false;
};
