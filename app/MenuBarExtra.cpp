#include "app/MenuBarExtra.h"

#include "app/MenuBarView.h"

#include <QCoreApplication>

namespace {

// Qt's tray items are numbered from 1 in the order they were made; one process makes a few.
constexpr int trayItemsSearched = 4096;

// The bus connection on which Qt exports `menu` at `path`: the session bus, or the connection Qt opened for a
// tray item of this process, named "org.kde.StatusNotifierItem-<process id>-<item number>".
std::optional<QDBusConnection> connectionExporting(const QPlatformMenu* menu, const QString& path) {
    if (menu == nullptr)
        return std::nullopt;
    // Qt's tray item registers the platform menu itself there (a QObject first and alone among its bases, so
    // both pointers hold one address).
    const auto exports = [&](const QDBusConnection& connection) {
        return connection.isConnected() && static_cast<const void*>(connection.objectRegisteredAt(path)) ==
                                               static_cast<const void*>(menu);
    };
    if (const QDBusConnection session = QDBusConnection::sessionBus(); exports(session))
        return session;
    const QString itemName =
        QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(QCoreApplication::applicationPid());
    for (int number = 1; number <= trayItemsSearched; ++number) {
        if (const QDBusConnection candidate(itemName.arg(number)); exports(candidate))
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
    const bool wasVisible = m_icon.isVisible();
    m_icon.setVisible(visible);
    if (visible && !wasVisible)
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
