#pragma once

#include "pasting/PasteService.h"

#include <QDBusConnection>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class StatusCenter;

// Tells the user through the desktop's notification server (org.freedesktop.Notifications on the session
// bus) when a snippet was only copied because Keyquill may not type, and when a paste failed or the previous
// clipboard could not be put back. The copy-only notification carries an action that opens Help at its
// troubleshooting topic. When no server takes the copy-only notification, a beep and a line on the status
// board stand in for it. Every call returns at once; the server's answers arrive on the event loop.
class CopyOnlyNotifier : public QObject {
    Q_OBJECT
public:
    static inline const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");

    static inline const QString applicationName = QStringLiteral("Keyquill");
    // The desktop entry and icon the server may take the icon and name from; an uninstalled Keyquill has
    // neither in the desktop's folders, so the icon also goes along as a picture.
    static inline const QString desktopEntry = QStringLiteral("app.keyquill.Keyquill");
    static inline const QString iconName = QStringLiteral("app.keyquill.Keyquill");
    static constexpr int imageSize = 48;
    static inline const QString actionIdentifier = QStringLiteral("open-accessibility-settings");
    static inline const QString actionTitle = QStringLiteral("Open Keyquill Help");
    static inline const QString copyOnlyTitle = QStringLiteral("Copied to clipboard");
    static inline const QString copyOnlyBody =
        QStringLiteral("Press Ctrl+V to paste. Automatic pasting needs an X11 session with XTEST.");
    static inline const QString copyOnlyFallbackMessage =
        QStringLiteral("Copied to clipboard. Press Ctrl+V to paste.");
    static inline const QString pasteFailureTitle = QStringLiteral("Couldn't paste");
    static inline const QString restoreFailureTitle = QStringLiteral("Clipboard not restored");

    // `beep` is the desktop's bell, which the composition root hands in.
    CopyOnlyNotifier(const QDBusConnection& bus, StatusCenter& statusCenter, std::function<void()> beep,
                     QObject* parent = nullptr);

    // After a copy-only write; the text is not shown.
    void notifyCopyOnly(const QString& text);
    // A failed snapshot, or without a failure a restore that could not be written. Nothing stands in for
    // it when no server shows it: the pipeline has already set its message and beeped.
    void notifyPasteFailure(std::optional<PasteService::SnapshotFailure> failure);

    // Replaceable operations; opening the pane is live by default.
    std::function<void()> beep;
    // Opens `StatusCenter::accessibilitySettingsURL()`, which Help handles.
    std::function<void()> openAccessibilityPane;

private slots:
    void actionInvoked(uint id, const QString& actionKey);
    void notificationClosed(uint id, uint reason);

private:
    // Each kind of notification replaces its own earlier one while that is still shown.
    struct Shown {
        QSet<uint> ids;
        uint latest = 0;
    };

    void notify(Shown& shown, const QString& summary, const QString& body, const QStringList& actions,
                std::function<void()> onRefused);

    QDBusConnection m_bus;
    StatusCenter& m_statusCenter;
    Shown m_copyOnly;
    Shown m_pasteFailure;
};
