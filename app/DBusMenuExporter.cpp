/*
 * Publishes the tray menu on D-Bus as a dbusmenu object: it answers the tray's calls and signals
 * what changed. The view's entries become a tree of nodes, in which one placeholder marks where
 * the snippet rows go; the rows themselves stay in `m_rows` and are written straight into a
 * layout. Nodes and rows draw their ids from one counter, so a lookup can try the tree first and
 * then the rows. A change of shape raises the revision and sends `LayoutUpdated`, while a change
 * of properties alone goes out as `ItemsPropertiesUpdated`.
 */
#include "app/DBusMenuExporter.h"

#include "platform/ui/SystemColors.h"

#include <QAction>
#include <QBuffer>
#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QIcon>

namespace {

const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString label = QStringLiteral("label");
const QString enabled = QStringLiteral("enabled");
const QString type = QStringLiteral("type");
const QString shortcut = QStringLiteral("shortcut");
const QString iconData = QStringLiteral("icon-data");
const QString childrenDisplay = QStringLiteral("children-display");
const QString accessibleDescription = QStringLiteral("accessible-desc");
// The properties an item may have, so an update can name the ones it no longer has.
const QStringList optionalProperties = {enabled, shortcut, iconData, childrenDisplay};
// The dbusmenu version Qt's own exporter reports, which the desktops' trays know.
constexpr uint protocolVersion = 4;
constexpr int iconSide = 16;

// The key chords of a key sequence as dbusmenu names them: modifiers, then the key ("Control", "Alt", "S").
QList<QStringList> shortcutOf(const QKeySequence& keys) {
    QList<QStringList> chords;
    // Each chord becomes its own list: Ctrl+Shift+S gives one chord, "Control", "Shift", "S". An
    // empty sequence gives an empty list.
    for (int index = 0; index < keys.count(); ++index) {
        const QKeyCombination combination = keys[index];
        const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
        QStringList chord;
        if (modifiers & Qt::MetaModifier)
            chord.append(QStringLiteral("Super"));
        if (modifiers & Qt::ControlModifier)
            chord.append(QStringLiteral("Control"));
        if (modifiers & Qt::AltModifier)
            chord.append(QStringLiteral("Alt"));
        if (modifiers & Qt::ShiftModifier)
            chord.append(QStringLiteral("Shift"));
        // The key is named without its modifiers and in the portable form, so the name does not
        // follow the user's language. The two signs are spelled as words: Ctrl and + gives
        // "Control", "plus".
        const QString key = QKeySequence(combination.key()).toString(QKeySequence::PortableText);
        chord.append(key == QLatin1String("+")   ? QStringLiteral("plus")
                     : key == QLatin1String("-") ? QStringLiteral("minus")
                                                 : key);
        chords.append(chord);
    }
    return chords;
}

// Draws the icon at the first size it lists, or at 16 by 16 when it lists none. A pixmap that
// cannot be saved leaves the bytes empty.
QByteArray pngOf(const QIcon& icon) {
    const QList<QSize> sizes = icon.availableSizes();
    const QPixmap pixmap = icon.pixmap(sizes.isEmpty() ? QSize(iconSide, iconSide) : sizes.constFirst());
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    pixmap.save(&buffer, "PNG");
    return data;
}

// No names means all properties. A name the item lacks is passed over: from `label` and `enabled`,
// asking for `enabled` and `shortcut` leaves `enabled` alone.
QVariantMap only(const QVariantMap& properties, const QStringList& names) {
    if (names.isEmpty())
        return properties;
    QVariantMap chosen;
    for (const QString& name : names) {
        if (const auto value = properties.constFind(name); value != properties.cend())
            chosen.insert(name, *value);
    }
    return chosen;
}

// Lists each optional property the item lacks now, whether or not it had it before, so no older
// state is needed. An item with just a label and a shortcut yields `enabled`, `icon-data` and
// `children-display`.
QStringList removedFrom(const QVariantMap& properties) {
    QStringList removed;
    for (const QString& name : optionalProperties) {
        if (!properties.contains(name))
            removed.append(name);
    }
    return removed;
}

} // namespace

// Writes one item as id, properties and children, the structure (ia{sv}av). Each child is a
// variant around another `Layout`, whose registered operator calls this function again, and that
// is how the recursion runs. A `Layout` only points at its node or row, so it must be written
// while those still exist.
void writeLayout(QDBusArgument& argument, const DBusMenuExporter::Layout& layout) {
    argument.beginStructure();
    if (layout.row != nullptr) {
        // Written as they come: thousands of rows go out at once, and a map each would double the work.
        argument << layout.row->itemID;
        argument.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QDBusVariant>());
        layout.exporter->forEachRowProperty(*layout.row, [&](const QString& name, const QVariant& value) {
            // The same rule as in `only`: an empty list of names lets every property through.
            if (!layout.propertyNames.isEmpty() && !layout.propertyNames.contains(name))
                return;
            argument.beginMapEntry();
            argument << name << QDBusVariant(value);
            argument.endMapEntry();
        });
        argument.endMap();
        // A row has no children, but the structure still needs its third field, so an empty array
        // is written.
        argument.beginArray(QMetaType::fromType<QDBusVariant>());
        argument.endArray();
        argument.endStructure();
        return;
    }
    // With neither row nor node, a default `Layout` is written as id 0 without properties or
    // children. Qt writes such an empty value to work out the D-Bus signature of the type, so this
    // path must give the same field types as a filled one.
    const DBusMenuExporter::Node* node = layout.node;
    argument << (node != nullptr ? node->id : 0)
             << (node != nullptr ? only(node->properties, layout.propertyNames) : QVariantMap());
    argument.beginArray(QMetaType::fromType<QDBusVariant>());
    if (node != nullptr && layout.depth != 0) {
        // Depth 0 ends at the item itself, and a negative depth has no limit and is passed on as
        // -1. From depth 1 the children are written with depth 0, so they appear with empty arrays
        // of their own.
        const int depth = layout.depth < 0 ? -1 : layout.depth - 1;
        for (const DBusMenuExporter::Node& child : node->children) {
            if (!child.isSnippetRows) {
                argument << QDBusVariant(QVariant::fromValue(
                    DBusMenuExporter::Layout{layout.exporter, &child, nullptr, depth, layout.propertyNames}));
                continue;
            }
            // The rows take the place of the placeholder and become siblings of the entries around
            // it, at the same depth.
            for (const TrayMenuRows::Row& row : layout.exporter->m_rows.rows())
                argument << QDBusVariant(QVariant::fromValue(
                    DBusMenuExporter::Layout{layout.exporter, nullptr, &row, depth, layout.propertyNames}));
        }
    }
    argument.endArray();
    argument.endStructure();
}

// The field order gives the signature (ia{sv}), which the introspection text promises for
// `GetGroupProperties` and for the first argument of `ItemsPropertiesUpdated`.
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuExporter::ItemProperties& item) {
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

// Reads the fields in the order in which they are written. Registering the type with Qt D-Bus
// takes both operators.
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuExporter::ItemProperties& item) {
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

// Gives (ias), the element of the second argument of `ItemsPropertiesUpdated`: an item and the
// names of the properties it does not have.
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuExporter::RemovedProperties& item) {
    argument.beginStructure();
    argument << item.id << item.names;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuExporter::RemovedProperties& item) {
    argument.beginStructure();
    argument >> item.id >> item.names;
    argument.endStructure();
    return argument;
}

DBusMenuExporter::DBusMenuExporter(MenuBarView& view, SnippetStore& store, StatusCenter& status,
                                   QObject* parent)
    : QDBusVirtualObject(parent), m_view(view), m_rows(store, status, [this] { return ++m_lastID; }) {
    // A layout is only ever sent, never read.
    QDBusMetaType::registerMarshallOperators(
        QMetaType::fromType<Layout>(),
        [](QDBusArgument& argument, const void* layout) {
            writeLayout(argument, *static_cast<const Layout*>(layout));
        },
        [](const QDBusArgument&, void*) {});
    // Qt D-Bus can only send types it knows, so these are registered before the first message;
    // each list type needs its own registration beside that of its element.
    qDBusRegisterMetaType<ItemProperties>();
    qDBusRegisterMetaType<QList<ItemProperties>>();
    qDBusRegisterMetaType<RemovedProperties>();
    qDBusRegisterMetaType<QList<RemovedProperties>>();
    qDBusRegisterMetaType<QList<QStringList>>();
    // Set once on the root, which `makeNode` does not build; `updateEntries` copies it into every
    // new tree.
    m_root.properties.insert(childrenDisplay, QStringLiteral("submenu"));
    connect(&m_view, &MenuBarView::rebuilt, this, &DBusMenuExporter::updateEntries);
    connect(&m_rows, &TrayMenuRows::layoutChanged, this, &DBusMenuExporter::layoutChanged);
    connect(&m_rows, &TrayMenuRows::rowsChanged, this, &DBusMenuExporter::rowsChanged);
    // The view gets to do any rebuilding first, and then the tree is filled whether or not it
    // emitted `rebuilt`.
    m_view.entries();
    updateEntries();
}

// The path is given up only while this object still holds it, since another one may have been
// registered there meanwhile.
DBusMenuExporter::~DBusMenuExporter() {
    if (m_connection.isConnected() && m_connection.objectRegisteredAt(m_path) == this)
        m_connection.unregisterObject(m_path);
}

// Clears the path first, because registering on an occupied path fails. Connection and path are
// kept for the signals sent later. False means that the menu is not on the bus.
bool DBusMenuExporter::exportOn(const QDBusConnection& connection, const QString& path) {
    m_connection = connection;
    m_path = path;
    m_connection.unregisterObject(path);
    return m_connection.registerVirtualObject(path, this, QDBusConnection::SingleNode);
}

// In a dbusmenu label a single underscore marks the access key, so a literal one is doubled:
// "my_file" becomes "my__file".
QString DBusMenuExporter::labelOf(const QString& title) {
    QString text = title;
    return text.replace(QLatin1Char('_'), QStringLiteral("__"));
}

// The key joins the titles from the top down, so equal titles in different submenus get different
// ids. "Copy" under "Edit" has the key "\nEdit\nCopy". Separators have no title and are counted
// among their siblings instead: the second one there is "\nEdit\nseparator 1".
DBusMenuExporter::Node DBusMenuExporter::makeNode(const MenuBarView::Entry& entry, const QString& parentKey,
                                                  int& separators) {
    Node node;
    QString key;
    switch (entry.kind) {
    // The placeholder takes no id from the counter and carries no properties; the rows that
    // replace it bring their own.
    case MenuBarView::Entry::Kind::snippetRows:
        node.isSnippetRows = true;
        return node;
    case MenuBarView::Entry::Kind::separator:
        key = parentKey + QStringLiteral("\nseparator ") + QString::number(separators++);
        node.properties.insert(type, QStringLiteral("separator"));
        break;
    case MenuBarView::Entry::Kind::item:
        key = parentKey + QLatin1Char('\n') + entry.title;
        node.action = entry.action;
        node.properties.insert(label, labelOf(entry.title));
        // A property left out means its default in dbusmenu, and items are enabled by default, so
        // only the disabled state is written.
        if (!entry.action->isEnabled())
            node.properties.insert(enabled, false);
        if (!entry.keys.isEmpty())
            node.properties.insert(shortcut, QVariant::fromValue(shortcutOf(entry.keys)));
        if (!entry.action->icon().isNull())
            node.properties.insert(iconData, pngOf(entry.action->icon()));
        if (!entry.children.empty())
            node.properties.insert(childrenDisplay, QStringLiteral("submenu"));
        break;
    }
    // An item keeps its id while it keeps its title and place, so a tray hears only what it now shows.
    const auto known = m_entryIDs.constFind(key);
    // Keys of entries that have gone stay in the map, so an entry that comes back gets its former
    // id.
    node.id = known != m_entryIDs.cend() ? *known : m_entryIDs.insert(key, ++m_lastID).value();
    // Each submenu counts its separators from 0, so one added in a submenu does not shift the keys
    // of another.
    int childSeparators = 0;
    for (const MenuBarView::Entry& child : entry.children)
        node.children.push_back(makeNode(child, key, childSeparators));
    return node;
}

namespace {

// Compares ids, order and nesting but not properties. `std::equal` with both ends given also finds
// a differing number of children. `collectChanges` relies on this having returned true.
bool sameLayout(const DBusMenuExporter::Node& one, const DBusMenuExporter::Node& other) {
    return one.id == other.id && one.isSnippetRows == other.isSnippetRows &&
           std::equal(one.children.begin(), one.children.end(), other.children.begin(), other.children.end(),
                      sameLayout);
}

// Walks both trees in step by index, which is valid only for trees of the same layout. A changed
// item is sent with all its properties plus the names of those it lacks: once a disabled item
// becomes enabled, `enabled` is among the removed names and the tray returns to the default.
void collectChanges(const DBusMenuExporter::Node& before, const DBusMenuExporter::Node& after,
                    QList<DBusMenuExporter::ItemProperties>& updated,
                    QList<DBusMenuExporter::RemovedProperties>& removed) {
    if (before.properties != after.properties) {
        updated.append({after.id, after.properties});
        removed.append({after.id, removedFrom(after.properties)});
    }
    for (std::size_t index = 0; index < after.children.size(); ++index)
        collectChanges(before.children[index], after.children[index], updated, removed);
}

} // namespace

void DBusMenuExporter::updateEntries() {
    Node root;
    root.properties = m_root.properties;
    int separators = 0;
    for (const MenuBarView::Entry& entry : m_view.entries())
        root.children.push_back(makeNode(entry, QString(), separators));
    if (!sameLayout(root, m_root)) {
        // The new tree is in place before the signal goes out, so a tray that asks at once is
        // answered from it.
        m_root = std::move(root);
        layoutChanged();
        return;
    }
    QList<ItemProperties> updated;
    QList<RemovedProperties> removed;
    // Must come before the move below, since `m_root` still holds the old tree to compare with.
    collectChanges(m_root, root, updated, removed);
    m_root = std::move(root);
    if (!updated.isEmpty())
        sendPropertiesUpdated(updated, removed);
}

// Tells whether the layout changed, by the revision before and after, because both updates report
// such a change through `layoutChanged`. A change of properties alone leaves the revision as it
// was and gives false; it has its own signal.
bool DBusMenuExporter::bringUpToDate() {
    const uint revision = m_revision;
    m_view.entries();
    m_rows.update();
    return revision != m_revision;
}

// The revision rises even without a connection, so that `bringUpToDate` still notices the change.
// The 0 in the signal names the root as the parent, which means the whole menu is to be fetched
// again.
void DBusMenuExporter::layoutChanged() {
    ++m_revision;
    if (!m_connection.isConnected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(m_path, interfaceName, QStringLiteral("LayoutUpdated"));
    signal << m_revision << 0;
    m_connection.send(signal);
}

// The set makes the check of each row a quick lookup in a long list. Ids without a row are passed
// over, and the updates follow the order of the rows.
void DBusMenuExporter::rowsChanged(const QList<int>& itemIDs) {
    QList<ItemProperties> updated;
    QList<RemovedProperties> removed;
    const QSet<int> wanted(itemIDs.begin(), itemIDs.end());
    for (const TrayMenuRows::Row& row : m_rows.rows()) {
        if (!wanted.contains(row.itemID))
            continue;
        const QVariantMap properties = rowProperties(row);
        updated.append({row.itemID, properties});
        removed.append({row.itemID, removedFrom(properties)});
    }
    sendPropertiesUpdated(updated, removed);
}

void DBusMenuExporter::sendPropertiesUpdated(const QList<ItemProperties>& updated,
                                             const QList<RemovedProperties>& removed) {
    // Without a connection nothing is queued; a later `GetLayout` carries the current properties
    // anyway.
    if (!m_connection.isConnected())
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(m_path, interfaceName, QStringLiteral("ItemsPropertiesUpdated"));
    signal << QVariant::fromValue(updated) << QVariant::fromValue(removed);
    m_connection.send(signal);
}

// Gathers the same properties that `writeLayout` streams, for the callers that need a map, so both
// paths give a row the same content.
QVariantMap DBusMenuExporter::rowProperties(const TrayMenuRows::Row& row) const {
    QVariantMap properties;
    forEachRowProperty(row,
                       [&](const QString& name, const QVariant& value) { properties.insert(name, value); });
    return properties;
}

// The one place that decides what a row shows. Like `makeNode`, it leaves out what is at its
// default, and a row with neither conflict nor draft gets no icon.
void DBusMenuExporter::forEachRowProperty(
    const TrayMenuRows::Row& row, const std::function<void(const QString&, const QVariant&)>& take) const {
    take(label, labelOf(row.title));
    take(accessibleDescription, row.accessibilityLabel);
    if (!row.isEnabled)
        take(enabled, false);
    if (row.shortcut)
        take(shortcut, rowShortcut(*row.shortcut));
    if (row.hasConflict || row.hasDraft)
        take(iconData, rowIconData(row.hasConflict, row.hasDraft));
}

// The cache key holds the modifiers in its upper 32 bits and the key in its lower 32, so two
// combinations never share an entry. Ctrl is 0x04000000 and S is 0x53, which makes
// 0x0400000000000053.
QVariant DBusMenuExporter::rowShortcut(const MenuBarModel::KeyboardShortcut& keys) const {
    // Many rows share a few combinations, and naming the keys is a good part of writing a row.
    const quint64 key = (quint64(keys.modifiers.toInt()) << 32) | quint32(keys.key);
    auto made = m_rowShortcuts.find(key);
    if (made == m_rowShortcuts.end())
        made = m_rowShortcuts.insert(
            key, QVariant::fromValue(shortcutOf(QKeySequence(QKeyCombination(keys.modifiers, keys.key)))));
    return *made;
}

// The two lowest bits of the key hold the flags: 1 for a conflict, 2 for a draft, 3 for both. The
// colour sits above them, so a new warning colour leads to a new picture instead of the cached
// one.
QByteArray DBusMenuExporter::rowIconData(bool hasConflict, bool hasDraft) const {
    // Three pictures at most, made once for each colour the warning has had.
    const quint64 key =
        (quint64(SystemColors::orange().rgba()) << 2) | (hasConflict ? 1 : 0) | (hasDraft ? 2 : 0);
    auto made = m_rowIcons.find(key);
    if (made == m_rowIcons.end())
        made = m_rowIcons.insert(key, pngOf(MenuBarView::rowIcon(hasConflict, hasDraft)));
    return *made;
}

// Searches depth first and skips the placeholder, whose id names no item. The pointer is good only
// until `updateEntries` replaces the tree.
const DBusMenuExporter::Node* DBusMenuExporter::nodeOf(int id, const Node& from) const {
    if (from.id == id && !from.isSnippetRows)
        return &from;
    for (const Node& child : from.children) {
        if (const Node* found = nodeOf(id, child))
            return found;
    }
    return nullptr;
}

// Nullopt means that neither the tree nor the rows know the id, which the group calls below use to
// report unknown items.
std::optional<QVariantMap> DBusMenuExporter::propertiesOf(int id) {
    if (const Node* node = nodeOf(id, m_root))
        return node->properties;
    if (const TrayMenuRows::Row* row = m_rows.rowOfItem(id))
        return rowProperties(*row);
    return std::nullopt;
}

void DBusMenuExporter::activate(int id) {
    // The tray's call gets its answer first; the paste or the window follows on the next turn.
    if (const Node* node = nodeOf(id, m_root)) {
        // The action is taken out of the node now, because the tree may be replaced before the
        // queued call runs. Whether it is enabled is asked only then, so an item disabled in
        // between does nothing.
        QMetaObject::invokeMethod(
            this,
            [action = node->action] {
                if (action && action->isEnabled())
                    action->trigger();
            },
            Qt::QueuedConnection);
        return;
    }
    // The snippet's id is copied for the same reason: the row may have moved or gone by the next
    // turn. An id that is neither node nor row does nothing.
    if (const TrayMenuRows::Row* row = m_rows.rowOfItem(id))
        QMetaObject::invokeMethod(
            this, [this, snippet = row->snippetID] { m_view.pasteSnippet(snippet); }, Qt::QueuedConnection);
}

// A virtual object has to describe itself. The types here must agree with the signatures that
// `answer` tests: the inputs i, i and as of `GetLayout` are its "iias".
QString DBusMenuExporter::introspect(const QString&) const {
    static const char interface[] = R"xml(<interface name="com.canonical.dbusmenu">
  <property name="Version" type="u" access="read"/>
  <property name="TextDirection" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="IconThemePath" type="as" access="read"/>
  <method name="GetLayout">
    <arg type="i" name="parentId" direction="in"/>
    <arg type="i" name="recursionDepth" direction="in"/>
    <arg type="as" name="propertyNames" direction="in"/>
    <arg type="u" name="revision" direction="out"/>
    <arg type="(ia{sv}av)" name="layout" direction="out"/>
  </method>
  <method name="GetGroupProperties">
    <arg type="ai" name="ids" direction="in"/>
    <arg type="as" name="propertyNames" direction="in"/>
    <arg type="a(ia{sv})" name="properties" direction="out"/>
  </method>
  <method name="GetProperty">
    <arg type="i" name="id" direction="in"/>
    <arg type="s" name="name" direction="in"/>
    <arg type="v" name="value" direction="out"/>
  </method>
  <method name="Event">
    <arg type="i" name="id" direction="in"/>
    <arg type="s" name="eventId" direction="in"/>
    <arg type="v" name="data" direction="in"/>
    <arg type="u" name="timestamp" direction="in"/>
  </method>
  <method name="EventGroup">
    <arg type="a(isvu)" name="events" direction="in"/>
    <arg type="ai" name="idErrors" direction="out"/>
  </method>
  <method name="AboutToShow">
    <arg type="i" name="id" direction="in"/>
    <arg type="b" name="needUpdate" direction="out"/>
  </method>
  <method name="AboutToShowGroup">
    <arg type="ai" name="ids" direction="in"/>
    <arg type="ai" name="updatesNeeded" direction="out"/>
    <arg type="ai" name="idErrors" direction="out"/>
  </method>
  <signal name="ItemsPropertiesUpdated">
    <arg type="a(ia{sv})" name="updatedProps" direction="out"/>
    <arg type="a(ias)" name="removedProps" direction="out"/>
  </signal>
  <signal name="LayoutUpdated">
    <arg type="u" name="revision" direction="out"/>
    <arg type="i" name="parent" direction="out"/>
  </signal>
  <signal name="ItemActivationRequested">
    <arg type="i" name="id" direction="out"/>
    <arg type="u" name="timestamp" direction="out"/>
  </signal>
</interface>
)xml";
    return QString::fromLatin1(interface);
}

bool DBusMenuExporter::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    QDBusConnection bus = connection;
    const QDBusMessage reply = answer(message);
    // An invalid message is how `answer` says that it does not know the call; false then leaves
    // the call to Qt D-Bus.
    if (reply.type() == QDBusMessage::InvalidMessage)
        return false;
    bus.send(reply);
    return true;
}

// Each menu method is matched by name and by signature, so the arguments read below are there and
// have the expected types.
QDBusMessage DBusMenuExporter::answer(const QDBusMessage& message) {
    const QString member = message.member();
    const QVariantList arguments = message.arguments();
    const auto invalid = [&] {
        return message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("No such menu item."));
    };
    if (message.interface() == propertiesInterface) {
        const QVariantMap properties{
            {QStringLiteral("Version"), protocolVersion},
            {QStringLiteral("TextDirection"), QGuiApplication::layoutDirection() == Qt::RightToLeft
                                                  ? QStringLiteral("rtl")
                                                  : QStringLiteral("ltr")},
            {QStringLiteral("Status"), QStringLiteral("normal")},
            {QStringLiteral("IconThemePath"), QStringList()},
        };
        if (member == QLatin1String("GetAll"))
            return message.createReply(properties);
        // `Get` is matched without its signature, so the number of arguments is checked before the
        // second is read.
        if (member == QLatin1String("Get") && arguments.size() == 2 &&
            properties.contains(arguments.at(1).toString()))
            return message.createReply(
                QVariant::fromValue(QDBusVariant(properties.value(arguments.at(1).toString()))));
        return message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("No such property."));
    }
    // D-Bus lets a caller leave out the interface, so an empty one is taken as the menu's own.
    if (!message.interface().isEmpty() && message.interface() != interfaceName)
        return {};
    if (member == QLatin1String("GetLayout") && message.signature() == QLatin1String("iias")) {
        // Has to run before the lookups: it may replace the tree and the rows, and pointers found
        // earlier would then dangle.
        bringUpToDate();
        const int id = arguments.at(0).toInt();
        Layout layout{this, nullptr, nullptr, arguments.at(1).toInt(), arguments.at(2).toStringList()};
        if (const Node* node = nodeOf(id, m_root))
            layout.node = node;
        else if (const TrayMenuRows::Row* row = m_rows.rowOfItem(id))
            layout.row = row;
        else
            return invalid();
        // The revision is read after the update and so belongs to this layout. The layout points
        // into the tree and the rows and is written out when `handleMessage` sends the reply,
        // directly after this return.
        return message.createReply({m_revision, QVariant::fromValue(layout)});
    }
    if (member == QLatin1String("GetGroupProperties") && message.signature() == QLatin1String("aias")) {
        bringUpToDate();
        const QList<int> ids = qdbus_cast<QList<int>>(arguments.at(0));
        const QStringList names = arguments.at(1).toStringList();
        QList<ItemProperties> found;
        // Ids that are not known are left out of the reply, so one stale id does not spoil the
        // answer for the others.
        for (const int id : ids) {
            if (const std::optional<QVariantMap> properties = propertiesOf(id))
                found.append({id, only(*properties, names)});
        }
        return message.createReply(QVariant::fromValue(found));
    }
    if (member == QLatin1String("GetProperty") && message.signature() == QLatin1String("is")) {
        const std::optional<QVariantMap> properties = propertiesOf(arguments.at(0).toInt());
        if (!properties || !properties->contains(arguments.at(1).toString()))
            return invalid();
        return message.createReply(
            QVariant::fromValue(QDBusVariant(properties->value(arguments.at(1).toString()))));
    }
    if (member == QLatin1String("Event") && message.signature() == QLatin1String("isvu")) {
        // Other events, such as a menu being opened, are acknowledged with an empty reply and
        // change nothing.
        if (arguments.at(1).toString() == QLatin1String("clicked"))
            activate(arguments.at(0).toInt());
        return message.createReply();
    }
    if (member == QLatin1String("EventGroup") && message.signature() == QLatin1String("a(isvu)")) {
        QList<int> unknown;
        // The events are read by hand, field by field. All four fields must be taken in the order
        // of the signature, also the unused data and timestamp, to reach the end of each
        // structure.
        const QDBusArgument events = arguments.at(0).value<QDBusArgument>();
        events.beginArray();
        while (!events.atEnd()) {
            int id = 0;
            QString event;
            QDBusVariant data;
            uint timestamp = 0;
            events.beginStructure();
            events >> id >> event >> data >> timestamp;
            events.endStructure();
            // Id 0 stands for the menu itself and is not reported as unknown.
            if (!propertiesOf(id) && id != 0)
                unknown.append(id);
            else if (event == QLatin1String("clicked"))
                activate(id);
        }
        events.endArray();
        return message.createReply(QVariant::fromValue(unknown));
    }
    // The id does not matter, since the whole menu is updated at once. True tells the tray to
    // fetch the layout again before it shows the menu.
    if (member == QLatin1String("AboutToShow") && message.signature() == QLatin1String("i"))
        return message.createReply(bringUpToDate());
    if (member == QLatin1String("AboutToShowGroup") && message.signature() == QLatin1String("ai")) {
        // Updated once for the whole group and before the ids are checked, so they are judged by
        // the current menu. If the layout changed, ids 0, 7 and an unknown 99 give 0 and 7 as
        // needing an update and 99 as an error.
        const bool changed = bringUpToDate();
        QList<int> updatesNeeded;
        QList<int> unknown;
        for (const int id : qdbus_cast<QList<int>>(arguments.at(0))) {
            if (id != 0 && !propertiesOf(id))
                unknown.append(id);
            else if (changed)
                updatesNeeded.append(id);
        }
        return message.createReply({QVariant::fromValue(updatesNeeded), QVariant::fromValue(unknown)});
    }
    return {};
}
