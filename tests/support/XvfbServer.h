#pragma once

#include "tests/support/ReadyLineProcess.h"

#include <QByteArray>
#include <QStringList>

// A private X server for one test, on a display number it picks itself; stopped when the object goes away.
class XvfbServer {
public:
    explicit XvfbServer(const QStringList& extraArguments = {});

    // ":N", or empty when the server did not start.
    const QByteArray& display() const { return m_display; }
    // Ends the server at once, the way a crash or a logout would, and waits until it is gone.
    void kill() { m_process.kill(); }

private:
    ReadyLineProcess m_process;
    QByteArray m_display;
};
