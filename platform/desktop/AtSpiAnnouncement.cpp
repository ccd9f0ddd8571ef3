/*
 * Builds an accessibility signal by hand and sends it on a D-Bus connection that is looked up by
 * name, never opened here. Sending ends silently when accessibility is inactive or that connection
 * is down. Otherwise the event names the active window as its source, or the application root when
 * that window has no valid accessible interface.
 */
#include "platform/desktop/AtSpiAnnouncement.h"

#include <QAccessible>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>
#include <QWidget>

namespace {

// The names Qt's bridge uses for its connection and its objects.
const QString bridgeConnection = QStringLiteral("a11y");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString objectPathPrefix = QStringLiteral("/org/a11y/atspi/accessible/");
constexpr int politeLiveSetting = 1;
constexpr int assertiveLiveSetting = 2;
constexpr int assertivePriority = 90;

// The active window speaks; with none, the application does.
QString sourcePath() {
    QWidget* window = QApplication::activeWindow();
    QAccessibleInterface* source = window ? QAccessible::queryAccessibleInterface(window) : nullptr;
    if (!source || !source->isValid())
        return rootPath;
    return objectPathPrefix + QString::number(QAccessible::uniqueId(source));
}

} // namespace

void AtSpiAnnouncement::send(const QString& text, int priority) {
    if (!QAccessible::isActive())
        return;
    // This constructor only finds an existing connection; an unknown name yields a disconnected
    // one, which the next check catches.
    QDBusConnection bus(bridgeConnection);
    if (!bus.isConnected())
        return;
    QDBusMessage event = QDBusMessage::createSignal(
        sourcePath(), QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("Announcement"));
    // The order and types of the arguments form the event's signature, siiva{sv}, so the empty
    // string, the 0 and the empty map must stay. Priority 90 sends 2 and priority 50 sends 1.
    event << QString() << (priority >= assertivePriority ? assertiveLiveSetting : politeLiveSetting) << 0
          << QVariant::fromValue(QDBusVariant(text)) << QVariantMap();
    bus.send(event);
}
