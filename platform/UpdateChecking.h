#pragma once

#include <QObject>
#include <optional>

// What the program asks of an update framework: start it, let it check, and read and set its schedule. Each
// property announces its changes; the framework also tells when it is about to relaunch the program.
class UpdateChecking : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts the framework, which then schedules its own automatic checks.
    virtual void startUpdater() = 0;
    // A check the user asked for, with the framework's own interface.
    virtual void checkForUpdates() = 0;
    virtual bool canCheckForUpdates() const = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool automatically) = 0;
    // Seconds between automatic checks.
    virtual double updateCheckInterval() const = 0;
    virtual void setUpdateCheckInterval(double seconds) = 0;
    // Seconds since 2001-01-01 UTC; none before the first check.
    virtual std::optional<double> lastUpdateCheckDate() const = 0;

signals:
    void canCheckForUpdatesChanged();
    void automaticallyChecksForUpdatesChanged();
    void updateCheckIntervalChanged();
    void lastUpdateCheckDateChanged();
    void willRelaunchApplication();
};
