#pragma once

#include "tests/support/ReadyLineProcess.h"

#include <QByteArray>

// The fake tray of the tray tests, as a process of its own on the session bus at `busAddress`: a tray host
// must answer while Keyquill's process waits for it. Stopped when the object goes away.
class StatusNotifierWatcherProcess {
public:
    StatusNotifierWatcherProcess(const QByteArray& program, const QByteArray& busAddress);

    // It owns its bus name.
    bool isReady() const { return m_process.readyLine() == "ready"; }

private:
    ReadyLineProcess m_process;
};
