/*
 * Builds an AppDelegate whose collaborators and outward actions lead to fields of the rig, so that
 * a test can launch the app and then read what it would have done to the desktop. The delegate
 * gets callbacks, not values: each looks at the rig when it is called, so a store, preference or
 * tray flag changed after construction still counts. Launch steps run one at a time by name, or in
 * sequence through the delegate, with recordSteps called first when the order matters.
 */
#include "tests/app/LaunchRig.h"

#include <gtest/gtest.h>

LaunchRig::LaunchRig(const QStringList& arguments, bool selfTestBuild)
    : TestLibrary({.permission = [] { return false; }}) {
    dock.setPolicy = [this](DockPresence::ActivationPolicy policy) { appliedPolicies.append(policy); };
    delegate = std::make_unique<AppDelegate>(
        LaunchMode::fromArguments(arguments), scheduler, selfTestBuild,
        AppDelegate::Collaborators{
            .store = [this]() -> SnippetStore& { return *store; },
            .statusCenter = [this]() -> StatusCenter& { return board; },
            .preferences = [this]() -> PreferencesModel& { return preferences; },
            .welcome = [this]() -> WelcomeWindowModel& { return welcome; },
            .dockPresence = [this]() -> DockPresence& { return dock; },
            .updater = [this]() -> AppUpdater& { return updater; },
            .showSnippetsWindowLater = [this] { ++snippetsWindowRequests; },
            .requestSnippetsWindow = [this] { windowRequests.post(); },
            .bringToFront = [this](QWidget* window) { frontedWindows.append(window); },
            .takeInstanceLock =
                [this] {
                    // The rig owns the lock, so it stays held after the step that took it returns.
                    // The check for another holder uses the same path.
                    instanceLock = std::make_unique<InstanceLock>(pathOf(QStringLiteral("instance.lock")));
                    return instanceLock->state();
                },
            .instanceLockHeldByAnother =
                [this] { return InstanceLock::isHeldByAnother(pathOf(QStringLiteral("instance.lock"))); },
            .registerHotKeys = [this](const QList<Snippet>& snippets) { registrations.append(snippets); },
            .cancelPastes = [this] { ++pasteCancellations; },
            .handOverClipboard = [this] { ++clipboardHandOvers; },
            .postEventAccessGranted = [] { return false; },
            .hasTray = [this] { return tray; },
            .exitApplication = [this](int status) { exits.append(status); },
            .writeStandardError = [this](const QByteArray& bytes) { standardError += bytes; },
        });
}

std::optional<int> LaunchRig::runStep(const QString& name) {
    for (const AppDelegate::LaunchStep& step : std::as_const(delegate->launchSteps)) {
        if (step.name == name)
            return step.run();
    }
    // An unknown name has to fail here, because nullopt alone could also be a step's own result.
    ADD_FAILURE() << "no launch step " << name.toStdString();
    return std::nullopt;
}

void LaunchRig::recordSteps() {
    for (AppDelegate::LaunchStep& step : delegate->launchSteps) {
        // The original is captured by copy, since step.run is being overwritten and calling it
        // would recurse. The name is noted first, so a step that ends the launch is listed too.
        step.run = [this, name = step.name, original = step.run] {
            stepsRun.append(name);
            return original();
        };
    }
}
