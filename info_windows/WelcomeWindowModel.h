#pragma once

#include "platform/LaunchMode.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

// The first-run welcome: whether it was completed before, the once-per-launch check, and the permission poll
// while it is pending.
class WelcomeWindowModel : public QObject {
    Q_OBJECT
public:
    static constexpr double pollInterval = 1.0;

    // Inert operations: nothing read, written or scheduled.
    explicit WelcomeWindowModel(QObject* parent = nullptr);

    // Live operations; a self-test and the status report get the inert ones, with `readSeen` answering false
    // and true.
    static std::unique_ptr<WelcomeWindowModel> makeLive(const LaunchMode& mode);

    bool permissionGranted() const { return m_permissionGranted; }
    bool isPolling() const { return m_isPolling; }
    bool completed() const { return m_completed; }

    // Starts the poll unless it runs: the welcome becomes pending, the permission is read now and then every
    // second.
    void startPolling();
    // Stops the poll; the welcome stays pending.
    void stopPolling();
    // Records the welcome as shown, once per pending period, and stops the poll.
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
    // Starts a repeating timer; returns the operation that stops it.
    std::function<std::function<void()>(double, std::function<void()>)> schedule;

signals:
    void permissionGrantedChanged();

private:
    void readPermissionNow();

    bool m_permissionGranted = false;
    bool m_isPolling = false;
    bool m_completed = true;
    std::function<void()> m_cancelPoll;
};
