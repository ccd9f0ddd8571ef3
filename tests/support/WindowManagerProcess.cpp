#include "tests/support/WindowManagerProcess.h"

#include "tests/support/WaitUntil.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The window a window manager names on the root window once it has taken the screen (EWMH's check window).
bool announcesItself(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &remaining, &data) == Success &&
                       count == 1;
    if (data != nullptr)
        XFree(data);
    return found;
}

} // namespace

WindowManagerProcess::WindowManagerProcess(const QByteArray& display) {
    Display* connection = XOpenDisplay(display.constData());
    if (connection == nullptr)
        return;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromUtf8(display));
    m_process.setProcessEnvironment(environment);
    // No session manager: the test's desktop has none, and openbox would wait for it.
    m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    m_ready =
        waitUntil([&] { return m_process.state() == QProcess::NotRunning || announcesItself(connection); }) &&
        m_process.state() == QProcess::Running;
    XCloseDisplay(connection);
}

WindowManagerProcess::~WindowManagerProcess() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000))
        m_process.kill();
    m_process.waitForFinished();
}
