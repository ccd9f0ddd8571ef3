/*
 * Subscribes to two AT-SPI object signals from any sender and any path, and gathers what they
 * carry in two lists. The slots run as messages are delivered, so the lists grow only while the
 * listener's thread processes events.
 */
#include "tests/app/AnnouncementListener.h"

#include <QDBusMessage>
#include <QDBusVariant>

AnnouncementListener::AnnouncementListener(const QDBusConnection& bus) {
    QDBusConnection connection = bus;
    // Both subscriptions must succeed to count as listening; if the first fails, the second is not
    // tried.
    m_listening =
        connection.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                           QStringLiteral("Announcement"), this, SLOT(heard(QDBusMessage))) &&
        connection.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                           QStringLiteral("PropertyChange"), this, SLOT(heardPropertyChange(QDBusMessage)));
}

void AnnouncementListener::heard(const QDBusMessage& message) {
    // (detail, politeness, 0, the text, properties)
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() >= 4)
        m_texts.append(arguments.at(3).value<QDBusVariant>().variant().toString());
}

// Changes of other properties arrive through the same signal and are told apart by the first
// argument.
void AnnouncementListener::heardPropertyChange(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    if (!arguments.isEmpty() && arguments.at(0).toString() == QStringLiteral("accessible-name"))
        m_renamedObjects.append(message.path());
}
