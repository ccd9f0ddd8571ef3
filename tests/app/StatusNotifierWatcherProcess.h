#pragma once

#include <QByteArray>
#include <sys/types.h>

// The fake tray of the tray tests, as a process of its own on the session bus at `busAddress`: a tray host
// must answer while Keyquill's process waits for it. Stopped when the object goes away.
class StatusNotifierWatcherProcess {
public:
    StatusNotifierWatcherProcess(const QByteArray& program, const QByteArray& busAddress);
    ~StatusNotifierWatcherProcess();
    StatusNotifierWatcherProcess(const StatusNotifierWatcherProcess&) = delete;
    StatusNotifierWatcherProcess& operator=(const StatusNotifierWatcherProcess&) = delete;

    // It owns its bus name.
    bool isReady() const { return m_ready; }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
};
