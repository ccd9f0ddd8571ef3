/*
 * Sends desktop notifications as asynchronous D-Bus calls and follows what becomes of them. The
 * two public methods choose the wording and pass it to notify() with the record for that kind,
 * which the server's reply fills with an id. The two signal slots read and prune the same records,
 * so a later notification knows whether there is still one to replace.
 */
#include "notifications/CopyOnlyNotifier.h"

#include "library/StatusCenter.h"
#include "platform/desktop/NotificationImage.h"
#include "platform/ui/ApplicationIcon.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QVariantMap>

CopyOnlyNotifier::CopyOnlyNotifier(const QDBusConnection& bus, StatusCenter& statusCenter,
                                   std::function<void()> beep, QObject* parent)
    : QObject(parent), beep(std::move(beep)),
      openAccessibilityPane([] { QDesktopServices::openUrl(StatusCenter::accessibilitySettingsURL()); }),
      m_bus(bus), m_statusCenter(statusCenter) {
    // The image hint travels as a custom D-Bus type, which must be registered before notify()
    // first marshals one.
    NotificationImage::registerType();
    // Only the owner of the notification service's name is listened to.
    m_bus.connect(serviceName, objectPath, interfaceName, QStringLiteral("ActionInvoked"), this,
                  SLOT(actionInvoked(uint, QString)));
    m_bus.connect(serviceName, objectPath, interfaceName, QStringLiteral("NotificationClosed"), this,
                  SLOT(notificationClosed(uint, uint)));
}

void CopyOnlyNotifier::notifyCopyOnly(const QString&) {
    notify(m_copyOnly, copyOnlyTitle, copyOnlyBody, {actionIdentifier, actionTitle}, [this] {
        beep();
        m_statusCenter.setCopyOnlyMessage(copyOnlyFallbackMessage);
    });
}

void CopyOnlyNotifier::notifyPasteFailure(std::optional<PasteService::SnapshotFailure> failure) {
    if (failure)
        notify(m_pasteFailure, pasteFailureTitle, PasteService::message(*failure), {}, {});
    else
        notify(m_pasteFailure, restoreFailureTitle, PasteService::restoreFailureMessage, {}, {});
}

void CopyOnlyNotifier::notify(Shown& shown, const QString& summary, const QString& body,
                              const QStringList& actions, std::function<void()> onRefused) {
    // Zero asks for a new notification. If the last id was 7 and 7 is still recorded, 7 is
    // replaced; once notificationClosed() has removed it, 0 is sent.
    const uint replaces = shown.ids.contains(shown.latest) ? shown.latest : 0;
    QDBusMessage call =
        QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, QStringLiteral("Notify"));
    const QImage icon = ApplicationIcon::icon().pixmap(imageSize).toImage();
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), desktopEntry},
        {QStringLiteral("image-data"), QVariant::fromValue(NotificationImage::from(icon))}};
    // Order and types must match the Notify signature, hence the uint id and the int at the end;
    // -1 leaves the expiry time to the server.
    call << applicationName << replaces << iconName << summary << body << actions << hints << -1;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    // Holding `shown` by reference is sound because it is a member of this object, which is also
    // the connection's context: once it is destroyed, the lambda no longer runs.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [&shown, onRefused = std::move(onRefused)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    if (onRefused)
                        onRefused();
                    return;
                }
                shown.ids.insert(reply.value());
                shown.latest = reply.value();
            });
}

// Checking the id ignores actions on notifications this object did not send.
void CopyOnlyNotifier::actionInvoked(uint id, const QString& actionKey) {
    if (m_copyOnly.ids.contains(id) && actionKey == actionIdentifier)
        openAccessibilityPane();
}

// The signal does not tell the kind, so both sets are tried; removing an absent id does nothing.
// `latest` may stay behind, since notify() checks it against the set.
void CopyOnlyNotifier::notificationClosed(uint id, uint) {
    m_copyOnly.ids.remove(id);
    m_pasteFailure.ids.remove(id);
}
