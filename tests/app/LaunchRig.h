#pragma once

#include "app/AppDelegate.h"
#include "app/DockPresence.h"
#include "info_windows/WelcomeWindowModel.h"
#include "platform/AppUpdater.h"
#include "preferences/PreferencesModel.h"
#include "tests/support/TestLibrary.h"
#include "window_requests/WindowRegistry.h"
#include "window_requests/WindowRequests.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <memory>

// An AppDelegate on a library in a temporary folder, a manual clock and recording stand-ins for everything
// that would reach the desktop: hot-key registration, the paste service, the clipboard hand-over, leaving
// the event loop, the window router and standard error. Window requests go to the rig's own.
struct LaunchRig : TestLibrary {
    explicit LaunchRig(const QStringList& arguments = {QStringLiteral("keyquill")},
                       bool selfTestBuild = false);

    // Runs only the named launch step; its exit status.
    std::optional<int> runStep(const QString& name);
    // Replaces every step with one that records its name and then runs the original.
    void recordSteps();

    PreferencesModel preferences;
    WelcomeWindowModel welcome;
    WindowRegistry windows;
    DockPresence dock{scheduler, windows};
    AppUpdater updater{nullptr};
    WindowRequests windowRequests;
    std::unique_ptr<AppDelegate> delegate;
    // The lock the launch took, in the rig's folder.
    std::unique_ptr<InstanceLock> instanceLock;

    bool tray = true;
    QList<QList<Snippet>> registrations;
    int pasteCancellations = 0;
    int clipboardHandOvers = 0;
    int snippetsWindowRequests = 0;
    QList<QWidget*> frontedWindows;
    QList<int> exits;
    QByteArray standardError;
    QStringList stepsRun;
    QList<DockPresence::ActivationPolicy> appliedPolicies;
};
