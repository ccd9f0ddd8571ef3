#pragma once

#include "hotkeys/HotKeyManager.h"
#include "platform/AppUpdater.h"
#include "preferences/PreferencesModel.h"
#include "settings_window/OneWindowModel.h"
#include "tests/support/TestLibrary.h"
#include "tests/support/fakes/FakeAlertPresenter.h"
#include "tests/support/fakes/FakeHotKeyBackend.h"
#include "tests/support/fakes/FakeUpdateChecker.h"
#include "window_requests/WindowRegistry.h"
#include "window_requests/WindowRequests.h"

#include <QList>
#include <memory>
#include <optional>

// What the settings window stands on, in memory: a library in a temporary folder, the preferences, a hot-key
// manager over a fake backend, alerts that open no dialog, the window requests (every one posted is kept) and
// an updater that is absent until a test installs the fake one.
class SettingsRig : protected TestLibrary {
protected:
    SettingsRig() {
        QObject::connect(&requests, &WindowRequests::openSettingsRequest,
                         [this](const WindowRequests::Object& object) { posted.append(object); });
    }

    // Puts the fake framework in; `updater` then counts as installed.
    FakeUpdateChecker& installUpdater() {
        checker = std::make_shared<FakeUpdateChecker>();
        updater.setUpdater(checker);
        return *checker;
    }

    PreferencesModel preferences;
    std::shared_ptr<FakeUpdateChecker> checker;
    AppUpdater updater{nullptr};
    FakeHotKeyBackend hotKeyBackend;
    HotKeyManager hotKeys{hotKeyBackend, board, *store, [] { return std::optional<WindowShortcut>(); }};
    WindowRegistry windows;
    WindowRequests requests;
    QList<WindowRequests::Object> posted;
    OneWindowModel model;
    // The settings window's alerts, each waiting for the test's answer.
    FakeAlertPresenter alerts;
};
