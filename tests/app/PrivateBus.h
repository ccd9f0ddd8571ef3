#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

// A D-Bus daemon of the test program's own, so that nothing reaches the desktop's session or system bus. It
// activates no services; it stops when the object goes away or the test program dies.
class PrivateBus {
public:
    // `folder` holds the daemon's configuration and socket.
    explicit PrivateBus(const QString& folder);
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon did not start.
    const QByteArray& address() const { return m_address; }

private:
    pid_t m_pid = -1;
    QByteArray m_address;
};
