#include "app/MenuBarExtra.h"

#include "app/MenuBarView.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>

namespace {

// The bus connection on which Qt exports `menu` at `path`: the session bus, or the connection Qt opened for
// a tray item of this process, which bears the item's bus name.
std::optional<QDBusConnection> connectionExporting(const QObject* menu, const QString& path) {
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected() || menu == nullptr)
        return std::nullopt;
    if (session.objectRegisteredAt(path) == menu)
        return session;
    const QString itemPrefix =
        QStringLiteral("org.kde.StatusNotifierItem-%1-").arg(QCoreApplication::applicationPid());
    for (const QString& name : session.interface()->registeredServiceNames().value()) {
        if (!name.startsWith(itemPrefix))
            continue;
        const QDBusConnection candidate(name);
        if (candidate.isConnected() && candidate.objectRegisteredAt(path) == menu)
            return candidate;
    }
    return std::nullopt;
}

} // namespace

MenuBarExtra::MenuBarExtra(MenuBarView& view, SnippetStore& store, StatusCenter& status, const QIcon& icon,
                           QObject* parent)
    : QObject(parent), m_view(view), m_exporter(view, store, status), m_icon(icon) {
    m_icon.setContextMenu(&m_standIn);
    // Only a tray that reads menus over D-Bus makes Qt export the stand-in.
    if (m_standIn.platformMenu() == nullptr)
        m_icon.setContextMenu(&m_view.menu());
}

void MenuBarExtra::setVisible(bool visible) {
    m_icon.setVisible(visible);
    if (visible)
        serveMenu();
}

void MenuBarExtra::serveMenu() {
    // Showing the icon registers Qt's object for the stand-in anew.
    const std::optional<QDBusConnection> connection = connectionExporting(m_standIn.platformMenu(), menuPath);
    if (connection) {
        m_exporter.exportOn(*connection, menuPath);
        return;
    }
    // Not where it was expected: Qt's exporter serves the whole menu, slowly but correctly.
    if (m_standIn.platformMenu() != nullptr && m_icon.contextMenu() == &m_standIn)
        m_icon.setContextMenu(&m_view.menu());
}
