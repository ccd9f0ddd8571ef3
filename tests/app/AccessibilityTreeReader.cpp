#include "tests/app/AccessibilityTreeReader.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>

namespace {

const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString actionInterface = QStringLiteral("org.a11y.atspi.Action");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
// Enough for a dialog and its controls; a runaway tree stops here.
constexpr int maximumNodes = 2000;

} // namespace

AccessibilityTreeReader::AccessibilityTreeReader(const QDBusConnection& bus, qint64 processId)
    : m_bus(bus), m_processId(processId) {}

QList<AccessibilityTreeReader::Node> AccessibilityTreeReader::applicationRoots() const {
    QList<Node> roots;
    const QDBusReply<QStringList> names = m_bus.interface()->registeredServiceNames();
    for (const QString& service : names.value()) {
        if (!service.startsWith(QLatin1Char(':')))
            continue;
        const QDBusReply<uint> owner = m_bus.interface()->servicePid(service);
        if (!owner.isValid() || owner.value() != m_processId)
            continue;
        // The program has other connections to the bus; only its accessibility one answers here.
        QDBusMessage role =
            QDBusMessage::createMethodCall(service, rootPath, accessibleInterface, QStringLiteral("GetRole"));
        if (m_bus.call(role).type() == QDBusMessage::ReplyMessage)
            roots.append({service, rootPath});
    }
    return roots;
}

QList<AccessibilityTreeReader::Node> AccessibilityTreeReader::children(const Node& node) const {
    const QDBusMessage reply = m_bus.call(QDBusMessage::createMethodCall(
        node.service, node.path, accessibleInterface, QStringLiteral("GetChildren")));
    QList<Node> found;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return found;
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString service;
        QDBusObjectPath path;
        list.beginStructure();
        list >> service >> path;
        list.endStructure();
        found.append({service, path.path()});
    }
    list.endArray();
    return found;
}

QString AccessibilityTreeReader::name(const Node& node) const {
    QDBusMessage get = QDBusMessage::createMethodCall(
        node.service, node.path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << accessibleInterface << QStringLiteral("Name");
    const QDBusMessage reply = m_bus.call(get);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
}

void AccessibilityTreeReader::collectNames(const Node& node, QStringList& names) const {
    if (names.size() >= maximumNodes)
        return;
    names.append(name(node));
    for (const Node& child : children(node))
        collectNames(child, names);
}

QList<QStringList> AccessibilityTreeReader::windowTexts() const {
    QList<QStringList> windows;
    for (const Node& root : applicationRoots()) {
        for (const Node& window : children(root)) {
            QStringList names;
            collectNames(window, names);
            windows.append(names);
        }
    }
    return windows;
}

bool AccessibilityTreeReader::pressFirstNamed(const Node& node, const QString& buttonName,
                                              int& visited) const {
    if (++visited > maximumNodes)
        return false;
    if (name(node) == buttonName) {
        // A button's first action is its press.
        QDBusMessage press = QDBusMessage::createMethodCall(
            node.service, node.path, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"));
        press << 0;
        const QDBusReply<bool> pressed = m_bus.call(press);
        return pressed.isValid() && pressed.value();
    }
    for (const Node& child : children(node)) {
        if (pressFirstNamed(child, buttonName, visited))
            return true;
    }
    return false;
}

bool AccessibilityTreeReader::pressButton(const QString& windowTitle, const QString& buttonName) const {
    int visited = 0;
    for (const Node& root : applicationRoots()) {
        for (const Node& window : children(root)) {
            if (name(window) == windowTitle && pressFirstNamed(window, buttonName, visited))
                return true;
        }
    }
    return false;
}

void AccessibilityTreeReader::collectActionTargets(const Node& node, QList<ActionTarget>& targets,
                                                   int& visited) const {
    if (++visited > maximumNodes)
        return;
    QDBusMessage get = QDBusMessage::createMethodCall(
        node.service, node.path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << actionInterface << QStringLiteral("NActions");
    const QDBusMessage reply = m_bus.call(get);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        const int count = reply.arguments().constFirst().value<QDBusVariant>().variant().toInt();
        if (count > 0)
            targets.append({node.service, node.path, count});
    }
    for (const Node& child : children(node))
        collectActionTargets(child, targets, visited);
}

QList<AccessibilityTreeReader::ActionTarget>
AccessibilityTreeReader::actionTargets(const QStringList& skippedWindowTitles) const {
    QList<ActionTarget> targets;
    int visited = 0;
    for (const Node& root : applicationRoots()) {
        for (const Node& window : children(root)) {
            if (!skippedWindowTitles.contains(name(window)))
                collectActionTargets(window, targets, visited);
        }
    }
    return targets;
}

void AccessibilityTreeReader::startAction(const ActionTarget& target, int action) const {
    QDBusMessage call = QDBusMessage::createMethodCall(target.service, target.path, actionInterface,
                                                       QStringLiteral("DoAction"));
    call << action;
    m_bus.asyncCall(call);
}
