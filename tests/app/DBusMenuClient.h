#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// What a desktop's tray does with an exported menu (com.canonical.dbusmenu): announces that it shows or
// closed the menu, reads its layout and clicks an item. The calls wait while the event loop runs, so the menu
// may live in the same process.
class DBusMenuClient {
public:
    struct Node {
        int id = 0;
        QVariantMap properties;
        QList<Node> children;

        QString label() const { return properties.value(QStringLiteral("label")).toString(); }
        // What a screen reader says for the item.
        QString accessibleDescription() const {
            return properties.value(QStringLiteral("accessible-desc")).toString();
        }
        bool isSeparator() const {
            return properties.value(QStringLiteral("type")).toString() == "separator";
        }
        // Items are enabled unless they say otherwise.
        bool isEnabled() const { return properties.value(QStringLiteral("enabled"), true).toBool(); }
        // The key chords of the "shortcut" property, each as its key names ("Control", "Alt", "S").
        QList<QStringList> shortcut() const;
    };

    DBusMenuClient(QDBusConnection connection, QString service, QString path);

    // The whole menu; none when the call failed.
    std::optional<Node> layout() const;
    // The same in two steps: the reply as it arrives, then the menu read from it as a tray host does.
    std::optional<QDBusMessage> layoutReply() const;
    static std::optional<Node> readLayout(const QDBusMessage& reply);
    bool click(int id) const;
    bool aboutToShow(int id) const;
    bool closed(int id) const;

    // The menu object of a tray item (org.kde.StatusNotifierItem), asked over `connection`.
    static std::optional<QString> menuPath(QDBusConnection connection, const QString& itemService);
    // A property of a tray item; none when the call failed.
    static std::optional<QVariant> itemProperty(QDBusConnection connection, const QString& itemService,
                                                const QString& name);

private:
    bool event(int id, const QString& name) const;

    QDBusConnection m_connection;
    QString m_service;
    QString m_path;
};
