#pragma once

#include "platform/LaunchMode.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

// The first-run welcome: whether it was completed before, the once-per-launch check, and the paste permission
// while it is pending. The permission cannot change while the display lives, so it is read when the welcome
// shows and never on a timer: an open welcome does not wake the program.
class WelcomeWindowModel : public QObject {
    Q_OBJECT
public:
    // Inert operations: nothing read, written or scheduled.
    explicit WelcomeWindowModel(QObject* parent = nullptr);

    // Live operations, with `readPermission` the desktop's check that the composition root hands in; a
    // self-test and the status report get the inert ones, with `readSeen` answering false and true.
    static std::unique_ptr<WelcomeWindowModel> makeLive(const LaunchMode& mode,
                                                        std::function<bool()> readPermission);

    bool permissionGranted() const { return m_permissionGranted; }
    bool isPolling() const { return m_isPolling; }
    bool completed() const { return m_completed; }

    // Unless it is already shown: the welcome becomes pending and shown, and the permission is read.
    void startPolling();
    // The welcome is no longer shown; it stays pending.
    void stopPolling();
    // Records the welcome as shown, once per pending period, and stops showing it.
    void complete();

    // Set by the shell's once-per-launch welcome check.
    bool checkedLaunch = false;
    // Set by the shell just before the program really quits.
    bool isTerminating = false;

    // Replaceable operations.
    std::function<bool()> readSeen;
    std::function<void()> writeSeen;
    std::function<bool()> readPermission;
    // Opens where the user turns paste permission on.
    std::function<void(const QUrl&)> openSettings;

signals:
    void permissionGrantedChanged();

private:
    void readPermissionNow();

    bool m_permissionGranted = false;
    bool m_isPolling = false;
    bool m_completed = true;
};
