#pragma once

#include "platform/UpdateChecking.h"

#include <QObject>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>

// The program's side of the update framework, which the tray menu and the settings panes watch. It starts
// the framework once the launch asks for it and passes on only the check intervals the settings offer. A
// self-test, and a build without an update feed, have no updater: nothing is installed and no check can run.
class AppUpdater : public QObject {
    Q_OBJECT
public:
    // Twelve hours, a day, a week.
    static constexpr std::array<double, 3> acceptedCheckIntervals{43200, 86400, 604800};

    // `makeUpdater` makes the framework's checker; none means no updater.
    explicit AppUpdater(const std::function<std::shared_ptr<UpdateChecking>()>& makeUpdater,
                        QObject* parent = nullptr);
    ~AppUpdater() override;

    UpdateChecking* updater() const { return m_updater.get(); }
    // Replacing the updater with another one lets the next start request (or one already made) start it.
    void setUpdater(std::shared_ptr<UpdateChecking> updater);
    bool hasStarted() const { return m_hasStarted; }
    bool isInstalled() const { return m_isInstalled; }
    bool canCheckForUpdates() const { return m_canCheckForUpdates; }

    // The launch's request to start; only the first one starts the framework.
    void startOnce();
    void refresh();
    // Only twelve hours, a day or a week are passed on; any other value is ignored.
    void setUpdateCheckInterval(double seconds);
    // The tray item's action: a check with the framework's interface, when one may start now.
    void checkForUpdates();

    // The framework's settings; false, 0 and none without an updater. A writer refreshes afterwards.
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool automatically);
    double updateCheckInterval() const;
    std::optional<double> lastUpdateCheckDate() const;

    // Brings the program forward before the framework shows its window. On X11 the framework's window comes
    // forward by itself, so the live one does nothing.
    std::function<void()> activateApplication = [] {};

signals:
    // The framework quits the program right after this to relaunch it: that quit must not stop at closing
    // the windows, and no later quit should either.
    void willRelaunch();
    // Every refresh announces itself, once the fields are up to date.
    void changed();
    void isInstalledChanged();
    void canCheckForUpdatesChanged();

private:
    void start();
    void observe(UpdateChecking& updater);

    std::shared_ptr<UpdateChecking> m_updater;
    bool m_startRequested = false;
    bool m_hasStarted = false;
    bool m_isInstalled = false;
    bool m_canCheckForUpdates = false;
};
