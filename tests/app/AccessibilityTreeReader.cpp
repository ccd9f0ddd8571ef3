/*
 * Reads another process's AT-SPI object tree over D-Bus and acts on it. applicationRoots finds the
 * bus connections of the process, their children are its windows, and the recursive searches go
 * down from there through children. A Node is only a bus name and an object path, and nothing is
 * cached, so each question is a new call that blocks until the program answers; startAction alone
 * does not wait. A failed call becomes an empty value, zero, false or a null node, so a caller
 * cannot tell a failure from something that is not there.
 */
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
const QString tableInterface = QStringLiteral("org.a11y.atspi.Table");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
// The path that stands for "no object" in an answer. nodeReply turns it into a null Node, because
// Node::isNull looks only for an empty path.
const QString nullPath = QStringLiteral("/org/a11y/atspi/null");
// Enough for a dialog and its controls; a runaway tree stops here.
constexpr int maximumNodes = 2000;
// Bits of the first word of an AT-SPI state set.
constexpr int checkedState = 4;
constexpr int focusedState = 12;
constexpr int selectableState = 22;
constexpr int selectedState = 23;
constexpr int showingState = 25;

} // namespace

AccessibilityTreeReader::AccessibilityTreeReader(const QDBusConnection& bus, qint64 processId)
    : m_bus(bus), m_processId(processId) {}

// Goes through the names on the bus and keeps those owned by the wanted process that also answer
// at the root path. If the bus cannot list its names, the list read here is empty and so is the
// result.
QList<AccessibilityTreeReader::Node> AccessibilityTreeReader::applicationRoots() const {
    QList<Node> roots;
    const QDBusReply<QStringList> names = m_bus.interface()->registeredServiceNames();
    for (const QString& service : names.value()) {
        // Only unique names such as ":1.42" start with a colon. A well-known name is a second name
        // for one of these connections and would list the same program twice.
        if (!service.startsWith(QLatin1Char(':')))
            continue;
        const QDBusReply<uint> owner = m_bus.interface()->servicePid(service);
        // A connection may leave the bus between the listing and this question; its reply is then
        // invalid and it is passed over.
        if (!owner.isValid() || owner.value() != m_processId)
            continue;
        // The program has other connections to the bus; only its accessibility one answers here.
        QDBusMessage role =
            QDBusMessage::createMethodCall(service, rootPath, accessibleInterface, QStringLiteral("GetRole"));
        // The role itself is not looked at: any proper reply shows that an accessible root lives
        // on this connection, while an error reply rules it out.
        if (m_bus.call(role).type() == QDBusMessage::ReplyMessage)
            roots.append({service, rootPath});
    }
    return roots;
}

// Asks for all children in one call, which answers with an array of (bus name, object path) pairs.
// The result is empty for a leaf and also for a node that has gone since it was found, so the
// walks simply stop there.
QList<AccessibilityTreeReader::Node> AccessibilityTreeReader::children(const Node& node) const {
    const QDBusMessage reply = m_bus.call(QDBusMessage::createMethodCall(
        node.service, node.path, accessibleInterface, QStringLiteral("GetChildren")));
    QList<Node> found;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return found;
    // The array of structures arrives still marshalled and is taken apart by hand. The argument is
    // const on purpose: that selects the reading overloads of beginStructure and endStructure,
    // where a non-const one would select those that write.
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString service;
        QDBusObjectPath path;
        list.beginStructure();
        // The order must follow the wire format, the bus name first and then the path.
        list >> service >> path;
        list.endStructure();
        found.append({service, path.path()});
    }
    list.endArray();
    return found;
}

// Makes a call whose answer is one object reference; childAtIndex, cellAt, rowHeader and
// columnHeader all go through here. An error, an empty reply, an answer that is no structure and
// the null path all give a null Node.
AccessibilityTreeReader::Node AccessibilityTreeReader::nodeReply(const Node& node, const QString& interface,
                                                                 const QString& method,
                                                                 const QVariantList& arguments) const {
    QDBusMessage call = QDBusMessage::createMethodCall(node.service, node.path, interface, method);
    call.setArguments(arguments);
    const QDBusMessage reply = m_bus.call(call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    QVariant answer = reply.arguments().constFirst();
    // The reference may come wrapped in a variant. Unwrapping it first lets both forms pass the
    // same type check below.
    if (answer.userType() == qMetaTypeId<QDBusVariant>())
        answer = answer.value<QDBusVariant>().variant();
    // A structure is held as a QDBusArgument until it is read, so any other type here cannot be a
    // reference.
    if (answer.userType() != qMetaTypeId<QDBusArgument>())
        return {};
    const QDBusArgument reference = answer.value<QDBusArgument>();
    QString service;
    QDBusObjectPath path;
    reference.beginStructure();
    reference >> service >> path;
    reference.endStructure();
    if (path.path() == nullPath)
        return {};
    return {service, path.path()};
}

// When the property cannot be read, the invalid QVariant converts to 0, so a vanished node counts
// as having no children. rowCount and columnCount work the same way.
int AccessibilityTreeReader::childCount(const Node& node) const {
    return property(node, accessibleInterface, QStringLiteral("ChildCount")).toInt();
}

AccessibilityTreeReader::Node AccessibilityTreeReader::childAtIndex(const Node& node, int index) const {
    return nodeReply(node, accessibleInterface, QStringLiteral("GetChildAtIndex"), {index});
}

int AccessibilityTreeReader::rowCount(const Node& table) const {
    return property(table, tableInterface, QStringLiteral("NRows")).toInt();
}

int AccessibilityTreeReader::columnCount(const Node& table) const {
    return property(table, tableInterface, QStringLiteral("NColumns")).toInt();
}

// The row goes before the column in the call; both are plain ints, so swapping them would still be
// accepted and ask for another cell.
AccessibilityTreeReader::Node AccessibilityTreeReader::cellAt(const Node& table, int row, int column) const {
    return nodeReply(table, tableInterface, QStringLiteral("GetAccessibleAt"), {row, column});
}

AccessibilityTreeReader::Node AccessibilityTreeReader::rowHeader(const Node& table, int row) const {
    return nodeReply(table, tableInterface, QStringLiteral("GetRowHeader"), {row});
}

AccessibilityTreeReader::Node AccessibilityTreeReader::columnHeader(const Node& table, int column) const {
    return nodeReply(table, tableInterface, QStringLiteral("GetColumnHeader"), {column});
}

// Adds the node before its descendants, which gives the depth-first order. The counter is passed
// by reference through the whole recursion, so the limit holds for the walk in total and not for
// each branch: the 2000th node is still examined, and the 2001st returns before any call is made
// for it.
void AccessibilityTreeReader::findAll(const Node& node, const QString& wantedRole, QList<Node>& found,
                                      int& visited) const {
    if (++visited > maximumNodes)
        return;
    if (roleName(node) == wantedRole)
        found.append(node);
    for (const Node& child : children(node))
        findAll(child, wantedRole, found, visited);
}

// Starts a new count for each search. When the limit is reached, the matches found up to then are
// returned.
QList<AccessibilityTreeReader::Node> AccessibilityTreeReader::findAll(const Node& node,
                                                                      const QString& wantedRole) const {
    QList<Node> found;
    int visited = 0;
    findAll(node, wantedRole, found, visited);
    return found;
}

// Reads a property through the standard D-Bus Properties interface, whose Get answers with a
// variant that is unwrapped here. On failure the QVariant is invalid, which callers turn into an
// empty string or 0.
QVariant AccessibilityTreeReader::property(const Node& node, const QString& interface,
                                           const QString& name) const {
    QDBusMessage get = QDBusMessage::createMethodCall(
        node.service, node.path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << interface << name;
    const QDBusMessage reply = m_bus.call(get);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

QString AccessibilityTreeReader::name(const Node& node) const {
    return property(node, accessibleInterface, QStringLiteral("Name")).toString();
}

QString AccessibilityTreeReader::description(const Node& node) const {
    return property(node, accessibleInterface, QStringLiteral("Description")).toString();
}

// The role name is fetched by a method call, unlike the name and the description, which are
// properties.
QString AccessibilityTreeReader::roleName(const Node& node) const {
    const QDBusReply<QString> role = m_bus.call(QDBusMessage::createMethodCall(
        node.service, node.path, accessibleInterface, QStringLiteral("GetRoleName")));
    return role.isValid() ? role.value() : QString();
}

// Fetches the state set as 32-bit words, lowest bits first. An empty list means that no answer
// came, and the tests below then report false.
QList<uint> AccessibilityTreeReader::states(const Node& node) const {
    const QDBusMessage reply = m_bus.call(QDBusMessage::createMethodCall(
        node.service, node.path, accessibleInterface, QStringLiteral("GetState")));
    QList<uint> words;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return words;
    const QVariant answer = reply.arguments().constFirst();
    // The array may arrive still marshalled or already converted to a list, so both forms are
    // read.
    if (answer.userType() == qMetaTypeId<QDBusArgument>())
        answer.value<QDBusArgument>() >> words;
    else
        words = answer.value<QList<uint>>();
    return words;
}

// Tests one bit of the first word. With a first word of 0x02000010, bits 4 and 25 are set: 1u << 4
// is 0x10, so the node is checked, and 1u << 25 is 0x02000000, so it is showing, but bit 12 is
// clear and it has no focus. Each of these tests fetches the states anew, so two in a row may see
// different moments.
bool AccessibilityTreeReader::isChecked(const Node& node) const {
    const QList<uint> words = states(node);
    return !words.isEmpty() && (words.first() & (1u << checkedState)) != 0;
}

bool AccessibilityTreeReader::isFocused(const Node& node) const {
    const QList<uint> words = states(node);
    return !words.isEmpty() && (words.first() & (1u << focusedState)) != 0;
}

bool AccessibilityTreeReader::isSelectable(const Node& node) const {
    const QList<uint> words = states(node);
    return !words.isEmpty() && (words.first() & (1u << selectableState)) != 0;
}

bool AccessibilityTreeReader::isSelected(const Node& node) const {
    const QList<uint> words = states(node);
    return !words.isEmpty() && (words.first() & (1u << selectedState)) != 0;
}

bool AccessibilityTreeReader::isShowing(const Node& node) const {
    const QList<uint> words = states(node);
    return !words.isEmpty() && (words.first() & (1u << showingState)) != 0;
}

// Joins the windows of all registrations of the process into one list, in the order the bus names
// them.
QList<AccessibilityTreeReader::Node> AccessibilityTreeReader::windows() const {
    QList<Node> found;
    for (const Node& root : applicationRoots())
        found.append(children(root));
    return found;
}

// Depth-first search that ends at the first match, so a deep match under an early child wins over
// a shallow one under a later child. A null result means either no match or that the node limit
// was reached.
AccessibilityTreeReader::Node AccessibilityTreeReader::find(const Node& node, const QString& wanted,
                                                            const QString& wantedRole, int& visited) const {
    if (++visited > maximumNodes)
        return {};
    // The name is compared first, so the role costs a further call only for nodes whose name
    // already fits.
    if (name(node) == wanted && (wantedRole.isEmpty() || roleName(node) == wantedRole))
        return node;
    for (const Node& child : children(node)) {
        const Node found = find(child, wanted, wantedRole, visited);
        if (!found.isNull())
            return found;
    }
    return {};
}

AccessibilityTreeReader::Node AccessibilityTreeReader::find(const Node& node, const QString& wanted,
                                                            const QString& wantedRole) const {
    int visited = 0;
    return find(node, wanted, wantedRole, visited);
}

// Tries each window with a fitting title in turn, so several windows may share a title. The window
// itself can be the match, and each window gets its own count of nodes.
AccessibilityTreeReader::Node AccessibilityTreeReader::findInWindow(const QString& windowTitle,
                                                                    const QString& wanted,
                                                                    const QString& wantedRole) const {
    for (const Node& window : windows()) {
        if (!windowTitle.isEmpty() && name(window) != windowTitle)
            continue;
        const Node found = find(window, wanted, wantedRole);
        if (!found.isNull())
            return found;
    }
    return {};
}

// Writes the node's own line, then its children one level deeper. Two spaces go before each level,
// so a node at depth 2 is indented by four.
void AccessibilityTreeReader::dump(const Node& node, int depth, QString& out, int& visited) const {
    if (++visited > maximumNodes)
        return;
    out += QString(depth * 2, QLatin1Char(' ')) + roleName(node) + QStringLiteral(": ") + name(node);
    const QString described = description(node);
    if (!described.isEmpty())
        out += QStringLiteral(" (") + described + QLatin1Char(')');
    out += QLatin1Char('\n');
    for (const Node& child : children(node))
        dump(child, depth + 1, out, visited);
}

QString AccessibilityTreeReader::dump(const Node& node) const {
    QString out;
    int visited = 0;
    dump(node, 0, out, visited);
    return out;
}

QString AccessibilityTreeReader::dumpAll() const {
    QString out;
    for (const Node& window : windows())
        out += dump(window);
    return out;
}

// Actions are addressed by index, so the name is first looked up by asking for each action's name.
// The first action with that name settles the result, even if the program refuses it. A node
// without actions has a count of 0 and gives false.
bool AccessibilityTreeReader::doAction(const Node& node, const QString& actionName) const {
    const QString actionInterface = QStringLiteral("org.a11y.atspi.Action");
    const int count = property(node, actionInterface, QStringLiteral("NActions")).toInt();
    for (int index = 0; index < count; ++index) {
        QDBusMessage getName = QDBusMessage::createMethodCall(node.service, node.path, actionInterface,
                                                              QStringLiteral("GetName"));
        getName << index;
        const QDBusReply<QString> named = m_bus.call(getName);
        if (!named.isValid() || named.value() != actionName)
            continue;
        QDBusMessage action = QDBusMessage::createMethodCall(node.service, node.path, actionInterface,
                                                             QStringLiteral("DoAction"));
        action << index;
        // This waits for the answer. For an action that opens a modal dialog, use startAction
        // instead.
        const QDBusReply<bool> done = m_bus.call(action);
        return done.isValid() && done.value();
    }
    return false;
}

// True only when the program answered and reported that it took the text; a node without editable
// text gives false.
bool AccessibilityTreeReader::setText(const Node& node, const QString& text) const {
    QDBusMessage set =
        QDBusMessage::createMethodCall(node.service, node.path, QStringLiteral("org.a11y.atspi.EditableText"),
                                       QStringLiteral("SetTextContents"));
    set << text;
    const QDBusReply<bool> done = m_bus.call(set);
    return done.isValid() && done.value();
}

// Each visited node adds exactly one entry, an empty string if it has no name, so the length of
// the list also serves as the count of visited nodes.
void AccessibilityTreeReader::collectNames(const Node& node, QStringList& names) const {
    if (names.size() >= maximumNodes)
        return;
    names.append(name(node));
    for (const Node& child : children(node))
        collectNames(child, names);
}

// A new list for each window means that the node limit applies to each window separately.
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

// Matches by name alone, whatever the role. A matching node is not searched further; if its press
// fails, false goes back to the parent, which carries on with the next sibling.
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

// One count covers all windows with this title together. A press that fails in one of them does
// not end the search in the others.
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

// Records the node if it reports at least one action and goes on to its children either way, since
// a container without actions may hold controls that have some.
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

// Skipped windows are not entered, so their nodes do not use up the count. The count is shared by
// the remaining windows, and once it is spent the later ones add nothing.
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

// The pending reply is dropped, so a refused or failed action goes unnoticed here; the caller has
// to look for its effect.
void AccessibilityTreeReader::startAction(const ActionTarget& target, int action) const {
    QDBusMessage call = QDBusMessage::createMethodCall(target.service, target.path, actionInterface,
                                                       QStringLiteral("DoAction"));
    call << action;
    m_bus.asyncCall(call);
}
