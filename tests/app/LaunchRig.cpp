#include "tests/app/LaunchRig.h"

#include <gtest/gtest.h>

LaunchRig::LaunchRig(const QStringList& arguments, bool selfTestBuild)
    : TestLibrary({.permission = [] { return false; }}) {
    dock.setPolicy = [this](DockPresence::ActivationPolicy policy) { appliedPolicies.append(policy); };
    delegate = std::make_unique<AppDelegate>(LaunchMode::fromArguments(arguments), scheduler, selfTestBuild);
    delegate->store = [this]() -> SnippetStore& { return *store; };
    delegate->statusCenter = [this]() -> StatusCenter& { return board; };
    delegate->preferences = [this]() -> PreferencesModel& { return preferences; };
    delegate->welcome = [this]() -> WelcomeWindowModel& { return welcome; };
    delegate->dockPresence = [this]() -> DockPresence& { return dock; };
    delegate->updater = [this]() -> AppUpdater& { return updater; };
    delegate->registerHotKeys = [this](const QList<Snippet>& snippets) { registrations.append(snippets); };
    delegate->postEventAccessGranted = [] { return false; };
    delegate->hasTray = [this] { return tray; };
    delegate->showSnippetsWindowLater = [this] { ++snippetsWindowRequests; };
    delegate->requestSnippetsWindow = [this] { windowRequests.post(); };
    delegate->bringToFront = [this](QWidget* window) { frontedWindows.append(window); };
    delegate->cancelPastes = [this] { ++pasteCancellations; };
    delegate->handOverClipboard = [this] { ++clipboardHandOvers; };
    delegate->exitApplication = [this](int status) { exits.append(status); };
    delegate->writeStandardError = [this](const QByteArray& bytes) { standardError += bytes; };
}

std::optional<int> LaunchRig::runStep(const QString& name) {
    for (const AppDelegate::LaunchStep& step : std::as_const(delegate->launchSteps)) {
        if (step.name == name)
            return step.run();
    }
    ADD_FAILURE() << "no launch step " << name.toStdString();
    return std::nullopt;
}

void LaunchRig::recordSteps() {
    for (AppDelegate::LaunchStep& step : delegate->launchSteps) {
        step.run = [this, name = step.name, original = step.run] {
            stepsRun.append(name);
            return original();
        };
    }
}
