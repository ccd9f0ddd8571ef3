#pragma once

#include "app/DBusMenuExporter.h"

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

class MenuBarView;
class SnippetStore;
class StatusCenter;

// The tray icon and its menu. On a desktop whose tray reads menus over D-Bus (a StatusNotifierItem host),
// DBusMenuExporter serves the menu at the item's menu path: Qt's own exporter, which costs a menu item of
// Qt's and its copy for every row, only gets an empty stand-in whose object there is replaced each time the
// icon shows. Where the tray is an XEmbed one, Qt draws MenuBarView's menu itself.
class MenuBarExtra : public QObject {
    Q_OBJECT
public:
    // Where Qt's tray item says its menu is, on the item's own bus connection.
    static inline const QString menuPath = QStringLiteral("/MenuBar");

    MenuBarExtra(MenuBarView& view, SnippetStore& store, StatusCenter& status, const QIcon& icon,
                 QObject* parent = nullptr);

    QSystemTrayIcon& icon() { return m_icon; }
    DBusMenuExporter& exporter() { return m_exporter; }
    void setVisible(bool visible);

private:
    void serveMenu();

    MenuBarView& m_view;
    DBusMenuExporter m_exporter;
    QMenu m_standIn;
    QSystemTrayIcon m_icon;
};
