/*
 * Puts a FakeStatusNotifierWatcher on the session bus under its service name, through a second
 * connection. The object is exported before the name is claimed, so a client that sees the name
 * can already reach the object, and isRegistered is true only if both steps worked.
 */
#pragma once

#include "tests/app/FakeStatusNotifierWatcher.h"

#include <QDBusConnection>
#include <QString>
#include <QStringList>

// The desktop's tray for one test, on a bus connection of its own: it goes away with the connection.
class TrayHostOnTheBus {
public:
    TrayHostOnTheBus()
        : m_bus(QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                                              connectionName)) {
        m_registered =
            m_bus.registerObject(FakeStatusNotifierWatcher::objectPath, &m_watcher,
                                 QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                     QDBusConnection::ExportAllProperties) &&
            m_bus.registerService(FakeStatusNotifierWatcher::serviceName);
    }
    ~TrayHostOnTheBus() { QDBusConnection::disconnectFromBus(connectionName); }
    TrayHostOnTheBus(const TrayHostOnTheBus&) = delete;
    TrayHostOnTheBus& operator=(const TrayHostOnTheBus&) = delete;

    bool isRegistered() const { return m_registered; }
    QStringList items() const { return m_watcher.registeredStatusNotifierItems(); }

private:
    // Qt looks connections up by this name and hands back the existing one if it is in use, so
    // only one host may live at a time.
    static inline const QString connectionName = QStringLiteral("tray host");
    FakeStatusNotifierWatcher m_watcher;
    QDBusConnection m_bus;
    bool m_registered = false;
};
