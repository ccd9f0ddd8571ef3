/*
 * Speaks to a menu object and to a tray item's properties through D-Bus method calls. Each call
 * goes through callAndWait(), which gives a reply or nothing, so the public methods report failure
 * as an empty optional or false. layout() fetches a reply with layoutReply() and passes it to
 * readLayout(), where readNode() builds the tree from nested arguments. click() and closed()
 * differ only in the name they give event().
 */
#include "tests/app/DBusMenuClient.h"

#include "tests/support/WaitUntil.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>

namespace {

const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

std::optional<QDBusMessage> callAndWait(QDBusConnection& connection, const QDBusMessage& message) {
    QDBusPendingCall call = connection.asyncCall(message);
    waitUntil([&] { return call.isFinished(); });
    // The wait may end with the call unfinished; that and an error reply both come back as none.
    if (!call.isFinished() || call.isError())
        return std::nullopt;
    return call.reply();
}

// Reads one item in wire order: id, properties, then the array of children. Each child comes
// wrapped in a variant whose content is still an unread QDBusArgument, hence the recursion. A root
// with two leaves takes three calls, and the leaves' empty arrays end it.
DBusMenuClient::Node readNode(const QDBusArgument& argument) {
    DBusMenuClient::Node node;
    argument.beginStructure();
    argument >> node.id >> node.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        node.children.append(readNode(child.variant().value<QDBusArgument>()));
    }
    argument.endArray();
    argument.endStructure();
    return node;
}

} // namespace

DBusMenuClient::DBusMenuClient(QDBusConnection connection, QString service, QString path)
    : m_connection(std::move(connection)), m_service(std::move(service)), m_path(std::move(path)) {}

std::optional<DBusMenuClient::Node> DBusMenuClient::layout() const {
    const std::optional<QDBusMessage> reply = layoutReply();
    return reply ? readLayout(*reply) : std::nullopt;
}

std::optional<QDBusMessage> DBusMenuClient::layoutReply() const {
    QDBusMessage message = QDBusMessage::createMethodCall(m_service, m_path, menuInterface, "GetLayout");
    // Parent 0, depth -1 and an empty name list ask for all levels below the root, with all
    // properties.
    message << 0 << -1 << QStringList();
    QDBusConnection connection = m_connection;
    return callAndWait(connection, message);
}

std::optional<DBusMenuClient::Node> DBusMenuClient::readLayout(const QDBusMessage& reply) {
    if (reply.arguments().size() != 2)
        return std::nullopt;
    return readNode(reply.arguments().at(1).value<QDBusArgument>());
}

bool DBusMenuClient::click(int id) const {
    return event(id, QStringLiteral("clicked"));
}

bool DBusMenuClient::closed(int id) const {
    return event(id, QStringLiteral("closed"));
}

bool DBusMenuClient::event(int id, const QString& name) const {
    QDBusMessage message = QDBusMessage::createMethodCall(m_service, m_path, menuInterface, "Event");
    // The wrapping in QDBusVariant sends the data as a D-Bus variant instead of a plain string,
    // and uint(0) makes the timestamp unsigned; the argument types form the call's signature.
    message << id << name << QVariant::fromValue(QDBusVariant(QString())) << uint(0);
    QDBusConnection connection = m_connection;
    return callAndWait(connection, message).has_value();
}

bool DBusMenuClient::aboutToShow(int id) const {
    QDBusMessage message = QDBusMessage::createMethodCall(m_service, m_path, menuInterface, "AboutToShow");
    message << id;
    QDBusConnection connection = m_connection;
    // True means that the call was answered without an error; the value in the reply is not looked
    // at.
    return callAndWait(connection, message).has_value();
}

std::optional<QString> DBusMenuClient::menuPath(QDBusConnection connection, const QString& itemService) {
    const std::optional<QVariant> menu = itemProperty(connection, itemService, QStringLiteral("Menu"));
    if (!menu)
        return std::nullopt;
    // A property of another type converts to a default object path, so the result is then an empty
    // string rather than none.
    return menu->value<QDBusObjectPath>().path();
}

std::optional<QVariant> DBusMenuClient::itemProperty(QDBusConnection connection, const QString& itemService,
                                                     const QString& name) {
    QDBusMessage message = QDBusMessage::createMethodCall(itemService, QStringLiteral("/StatusNotifierItem"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
    message << QStringLiteral("org.kde.StatusNotifierItem") << name;
    const std::optional<QDBusMessage> reply = callAndWait(connection, message);
    if (!reply || reply->type() != QDBusMessage::ReplyMessage || reply->arguments().isEmpty())
        return std::nullopt;
    return reply->arguments().constFirst().value<QDBusVariant>().variant();
}

QList<QStringList> DBusMenuClient::Node::shortcut() const {
    QList<QStringList> chords;
    const QVariant value = properties.value(QStringLiteral("shortcut"));
    if (!value.canConvert<QDBusArgument>())
        return chords;
    // Const selects the reading overload of endArray(). One chord of Control, Alt and K arrives as
    // an array holding one array of three strings, and gives a list with one entry.
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QStringList chord;
        argument >> chord;
        chords.append(chord);
    }
    argument.endArray();
    return chords;
}
