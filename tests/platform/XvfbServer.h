#pragma once

#include <QByteArray>
#include <QStringList>
#include <sys/types.h>

// A private X server for one test, on a display number it picks itself; stopped when the object goes away.
class XvfbServer {
public:
    explicit XvfbServer(const QStringList& extraArguments = {});
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", or empty when the server did not start.
    const QByteArray& display() const { return m_display; }
    // Ends the server at once, the way a crash or a logout would, and waits until it is gone.
    void kill();

private:
    pid_t m_pid = -1;
    QByteArray m_display;
};
