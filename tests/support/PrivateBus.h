#pragma once

#include "tests/support/ReadyLineProcess.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A D-Bus daemon of the test program's own, so that nothing reaches the desktop's session or system bus. It
// activates no services; it stops when the object goes away or the test program dies.
class PrivateBus {
public:
    // `folder` holds the daemon's configuration and socket; without one the bus makes a folder of its own.
    explicit PrivateBus(const QString& folder = {});
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon did not start.
    const QByteArray& address() const { return m_address; }
    // A new connection to the bus, closed with it.
    QDBusConnection connect(const QString& name);

private:
    // Declared first so that it goes after the daemon.
    std::unique_ptr<QTemporaryDir> m_ownFolder;
    std::unique_ptr<ReadyLineProcess> m_daemon;
    QStringList m_connections;
    QByteArray m_address;
};
