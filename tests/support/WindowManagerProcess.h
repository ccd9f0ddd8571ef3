#pragma once

#include <QByteArray>
#include <QProcess>

// A real window manager (openbox) on a test's display, so that windows are framed, focused, raised and closed
// the way they are on a desktop. Ready once it has announced itself on the root window; ended with the
// object.
class WindowManagerProcess {
public:
    explicit WindowManagerProcess(const QByteArray& display);
    ~WindowManagerProcess();
    WindowManagerProcess(const WindowManagerProcess&) = delete;
    WindowManagerProcess& operator=(const WindowManagerProcess&) = delete;

    // Whether the manager came up and manages the display's windows.
    bool isReady() const { return m_ready; }
    QByteArray errorOutput() { return m_process.readAllStandardError(); }

private:
    QProcess m_process;
    bool m_ready = false;
};
