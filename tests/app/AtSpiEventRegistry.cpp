/*
 * Answers one D-Bus method, GetRegisteredEvents, with a fixed list of events, each under this
 * connection's own bus name. The constructor registers the list's type for marshalling and then
 * puts the object and the service name on the bus; handleMessage builds the reply, and the
 * destructor takes both off again.
 */
#include "tests/app/AtSpiEventRegistry.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>

// One listener as the registry reports it: its bus name and the event it listens to.
struct AtSpiEventListener {
    QString address;
    QString event;
};
Q_DECLARE_METATYPE(AtSpiEventListener)

// Found by argument-dependent lookup, so beside the type.
QDBusArgument& operator<<(QDBusArgument& argument, const AtSpiEventListener& listener) {
    // The begin and end calls make the two strings one (ss) structure; the reading operator must
    // keep the same order.
    argument.beginStructure();
    argument << listener.address << listener.event;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, AtSpiEventListener& listener) {
    argument.beginStructure();
    argument >> listener.address >> listener.event;
    argument.endStructure();
    return argument;
}

namespace {

const QString serviceName = QStringLiteral("org.a11y.atspi.Registry");
const QString objectPath = QStringLiteral("/org/a11y/atspi/registry");
const QString registryInterface = QStringLiteral("org.a11y.atspi.Registry");

} // namespace

AtSpiEventRegistry::AtSpiEventRegistry(const QDBusConnection& bus, const QStringList& events)
    : m_bus(bus), m_events(events) {
    // The element and the list both have to be known to QtDBus before a reply can carry them.
    qDBusRegisterMetaType<AtSpiEventListener>();
    qDBusRegisterMetaType<QList<AtSpiEventListener>>();
    // The object comes first, so a program that sees the service name appear already finds the
    // object behind it.
    m_registered = m_bus.registerVirtualObject(objectPath, this) && m_bus.registerService(serviceName);
}

AtSpiEventRegistry::~AtSpiEventRegistry() {
    m_bus.unregisterService(serviceName);
    m_bus.unregisterObject(objectPath);
}

QString AtSpiEventRegistry::introspect(const QString&) const {
    return QStringLiteral(
        R"xml(<interface name="org.a11y.atspi.Registry"><method name="GetRegisteredEvents">)xml"
        R"xml(<arg type="a(ss)" direction="out"/></method></interface>)xml");
}

// Returning false leaves the message unhandled, and QtDBus then answers the caller with an error.
bool AtSpiEventRegistry::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    if (message.interface() != registryInterface || message.member() != QStringLiteral("GetRegisteredEvents"))
        return false;
    // For a connection named ":1.7" and the event "Object:", the reply holds the pair (":1.7",
    // "Object:").
    QList<AtSpiEventListener> listeners;
    for (const QString& event : m_events)
        listeners.append({m_bus.baseService(), event});
    return connection.send(message.createReply(QVariant::fromValue(listeners)));
}
