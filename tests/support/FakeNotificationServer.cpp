/*
 * Answers notification calls over D-Bus and sends the matching signals back by hand. Calls and ids
 * are kept in separate lists, which stop lining up once a call has been refused.
 */
#include "tests/support/FakeNotificationServer.h"

#include <QDBusMessage>

namespace {
const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

FakeNotificationServer::FakeNotificationServer(const QDBusConnection& connection) : m_connection(connection) {
    // The name is claimed only after the object is in place, so a client that sees the name also
    // finds the object.
    m_registered = m_connection.registerObject(objectPath, this, QDBusConnection::ExportAllSlots) &&
                   m_connection.registerService(serviceName);
}

FakeNotificationServer::~FakeNotificationServer() {
    m_connection.unregisterService(serviceName);
    m_connection.unregisterObject(objectPath);
}

uint FakeNotificationServer::Notify(const QString& applicationName, uint replacesID, const QString& icon,
                                    const QString& summary, const QString& body, const QStringList& actions,
                                    const QVariantMap& hints, int timeout) {
    // Recorded before the refusal check, so refused calls are listed too.
    m_calls.push_back({applicationName, replacesID, icon, summary, body, actions, hints, timeout});
    if (m_refusing) {
        sendErrorReply(QDBusError::Failed, QStringLiteral("Notifications are switched off."));
        return 0;
    }
    // Replacing hands back the given id without using up a new one: new, replace 41, new yields
    // 41, 41, 42.
    const uint id = replacesID != 0 ? replacesID : m_nextID++;
    m_ids.push_back(id);
    return id;
}

void FakeNotificationServer::invokeAction(uint id, const QString& actionKey) {
    // The interface has the same name as the service, so the one constant serves for both.
    QDBusMessage signal =
        QDBusMessage::createSignal(objectPath, serviceName, QStringLiteral("ActionInvoked"));
    signal << id << actionKey;
    m_connection.send(signal);
}

void FakeNotificationServer::close(uint id) {
    // Reason 2: dismissed by the user.
    QDBusMessage signal =
        QDBusMessage::createSignal(objectPath, serviceName, QStringLiteral("NotificationClosed"));
    signal << id << uint(2);
    m_connection.send(signal);
}
