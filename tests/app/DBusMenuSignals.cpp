/*
 * Subscribes to a menu's two change signals and records what they bring in public fields. The
 * second connect is tried only when the first succeeded, so m_listening means that both are in
 * place.
 */
#include "tests/app/DBusMenuSignals.h"

#include <QDBusArgument>

namespace {

const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

} // namespace

DBusMenuSignals::DBusMenuSignals(QDBusConnection connection, const QString& service, const QString& path) {
    m_listening = connection.connect(service, path, menuInterface, QStringLiteral("LayoutUpdated"), this,
                                     SLOT(layoutUpdated(uint, int))) &&
                  connection.connect(service, path, menuInterface, QStringLiteral("ItemsPropertiesUpdated"),
                                     this, SLOT(itemsPropertiesUpdated(QDBusMessage)));
}

void DBusMenuSignals::layoutUpdated(uint, int) {
    ++layoutUpdates;
}

void DBusMenuSignals::itemsPropertiesUpdated(const QDBusMessage& message) {
    if (message.arguments().isEmpty())
        return;
    // Only the first argument, the changed properties, is read. An item named in two updates gets
    // two entries, so the latest values are in the later one.
    const QDBusArgument items = message.arguments().constFirst().value<QDBusArgument>();
    items.beginArray();
    while (!items.atEnd()) {
        int id = 0;
        QVariantMap properties;
        items.beginStructure();
        items >> id >> properties;
        items.endStructure();
        updatedProperties.append({id, properties});
    }
    items.endArray();
}
