#pragma once

#include "app/MenuBarView.h"
#include "app/TrayMenuRows.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <vector>

class QAction;
class SnippetStore;
class StatusCenter;

// The tray menu as com.canonical.dbusmenu, the object a desktop's tray reads a tray item's menu from. The
// snippet rows come from TrayMenuRows, the other items from MenuBarView's entries, so a large library costs a
// small record a snippet and no menu item of Qt's. Each row carries its spoken label as "accessible-desc".
// Changes reach the tray as ItemsPropertiesUpdated where only properties changed, and as LayoutUpdated where
// items came, went or moved.
class DBusMenuExporter : public QDBusVirtualObject {
    Q_OBJECT
public:
    static inline const QString interfaceName = QStringLiteral("com.canonical.dbusmenu");

    // An item of the menu other than a snippet row.
    struct Node {
        int id = 0;
        QVariantMap properties;
        QPointer<QAction> action;
        // Stands where the snippet rows go.
        bool isSnippetRows = false;
        std::vector<Node> children;
    };

    // A part of the menu as GetLayout sends it: an item, and its children down to `depth` levels (-1: all).
    struct Layout {
        DBusMenuExporter* exporter = nullptr;
        const Node* node = nullptr;
        const TrayMenuRows::Row* row = nullptr;
        int depth = 0;
        QStringList propertyNames;
    };
    // An item's properties, as GetGroupProperties and ItemsPropertiesUpdated send them.
    struct ItemProperties {
        int id = 0;
        QVariantMap properties;
    };
    // The properties an item no longer has.
    struct RemovedProperties {
        int id = 0;
        QStringList names;
    };

    DBusMenuExporter(MenuBarView& view, SnippetStore& store, StatusCenter& status, QObject* parent = nullptr);
    ~DBusMenuExporter() override;

    // Serves the menu at `path` on `connection`, in place of any object there.
    bool exportOn(const QDBusConnection& connection, const QString& path);

    // A title as the tray gets it, so that it shows as written: dbusmenu takes "_" as the access-key marker
    // and "__" for an underscore; an ampersand is an ampersand.
    static QString labelOf(const QString& title);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    friend void writeLayout(QDBusArgument& argument, const Layout& layout);

    void updateEntries();
    Node makeNode(const MenuBarView::Entry& entry, const QString& parentKey, int& separators);
    // Brings the menu up to date with every change heard; true when its layout changed.
    bool bringUpToDate();
    void layoutChanged();
    void rowsChanged(const QList<int>& itemIDs);
    void sendPropertiesUpdated(const QList<ItemProperties>& updated, const QList<RemovedProperties>& removed);
    QVariantMap rowProperties(const TrayMenuRows::Row& row) const;
    void
    forEachRowProperty(const TrayMenuRows::Row& row,
                       const std::function<void(const QString& name, const QVariant& value)>& take) const;
    QByteArray rowIconData(bool hasConflict, bool hasDraft) const;
    QVariant rowShortcut(const MenuBarModel::KeyboardShortcut& keys) const;
    // The properties of an item, none when there is no such item.
    std::optional<QVariantMap> propertiesOf(int id);
    const Node* nodeOf(int id, const Node& from) const;
    void activate(int id);
    QDBusMessage answer(const QDBusMessage& message);

    MenuBarView& m_view;
    // Ids are handed out from here to rows and other items alike; 0 is the menu itself.
    int m_lastID = 0;
    TrayMenuRows m_rows;
    Node m_root;
    QHash<QString, int> m_entryIDs;
    uint m_revision = 1;
    // By colour and marks.
    mutable QHash<quint64, QByteArray> m_rowIcons;
    // By key and modifiers.
    mutable QHash<quint64, QVariant> m_rowShortcuts;
    QDBusConnection m_connection{QString()};
    QString m_path;
};

Q_DECLARE_METATYPE(DBusMenuExporter::Layout)
Q_DECLARE_METATYPE(DBusMenuExporter::ItemProperties)
Q_DECLARE_METATYPE(DBusMenuExporter::RemovedProperties)
