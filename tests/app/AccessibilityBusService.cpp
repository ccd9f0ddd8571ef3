/*
 * Answers on a D-Bus connection under the name org.a11y.Bus, so that clients asking there find
 * accessibility switched on. One virtual object receives all calls and sorts them by interface and
 * member. The registration lasts as long as the instance.
 */
#include "tests/app/AccessibilityBusService.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>

namespace {

const QString serviceName = QStringLiteral("org.a11y.Bus");
const QString objectPath = QStringLiteral("/org/a11y/bus");
const QString busInterface = QStringLiteral("org.a11y.Bus");
const QString statusInterface = QStringLiteral("org.a11y.Status");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

AccessibilityBusService::AccessibilityBusService(const QDBusConnection& bus) : m_bus(bus) {
    // The object goes first so that it can already answer when the name appears. If that fails,
    // the name isn't requested.
    m_registered = m_bus.registerVirtualObject(objectPath, this) && m_bus.registerService(serviceName);
}

AccessibilityBusService::~AccessibilityBusService() {
    m_bus.unregisterService(serviceName);
    m_bus.unregisterObject(objectPath);
}

QString AccessibilityBusService::introspect(const QString&) const {
    return QStringLiteral(
        R"(<interface name="org.a11y.Bus"><method name="GetAddress"><arg type="s" direction="out"/></method></interface>
<interface name="org.a11y.Status"><property name="IsEnabled" type="b" access="readwrite"/><property name="ScreenReaderEnabled" type="b" access="readwrite"/></interface>)");
}

bool AccessibilityBusService::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    // Clients are sent to the session bus itself, whose address comes from the environment.
    if (message.interface() == busInterface && message.member() == QStringLiteral("GetAddress"))
        return connection.send(message.createReply(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS")));
    // Returning false tells Qt the call wasn't handled, and Qt then replies with an error.
    if (message.interface() != propertiesInterface)
        return false;
    // The requested property isn't examined, since both are true. Get must return a variant, hence
    // the QDBusVariant wrapper.
    if (message.member() == QStringLiteral("Get"))
        return connection.send(message.createReply(QVariant::fromValue(QDBusVariant(true))));
    if (message.member() == QStringLiteral("GetAll"))
        return connection.send(message.createReply(
            QVariantMap{{QStringLiteral("IsEnabled"), true}, {QStringLiteral("ScreenReaderEnabled"), true}}));
    return false;
}
