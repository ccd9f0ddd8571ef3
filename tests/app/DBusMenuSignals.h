#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <utility>

// What an exported menu (com.canonical.dbusmenu) says of its changes, heard as a desktop's tray hears it.
class DBusMenuSignals : public QObject {
    Q_OBJECT
public:
    DBusMenuSignals(QDBusConnection connection, const QString& service, const QString& path);

    bool isListening() const { return m_listening; }

    int layoutUpdates = 0;
    // Each item's new properties, in the order the updates named them.
    QList<std::pair<int, QVariantMap>> updatedProperties;

private slots:
    void layoutUpdated(uint revision, int parent);
    void itemsPropertiesUpdated(const QDBusMessage& message);

private:
    bool m_listening = false;
};
