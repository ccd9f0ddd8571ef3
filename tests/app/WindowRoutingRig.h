#pragma once

#include "app/SceneWindows.h"
#include "app/WindowOpenDispatcher.h"
#include "hotkeys/HotKeyManager.h"
#include "info_windows/WelcomeWindowModel.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "platform/AppUpdater.h"
#include "platform/desktop/AccessibilityAnnouncer.h"
#include "preferences/PreferencesModel.h"
#include "settings_window/OneWindowModel.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "tests/support/TestLibrary.h"
#include "tests/support/TestSnippetsWindow.h"
#include "tests/support/fakes/FakeHotKeyBackend.h"
#include "tests/support/fakes/ManualScheduler.h"
#include "window_requests/WindowFront.h"
#include "window_requests/WindowRegistry.h"
#include "window_requests/WindowRequests.h"

#include <QList>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

// The window router with its scenes on a hand-driven clock. Its WindowFront runs on that clock too, with
// activation counted and the key window chosen by the test.
class WindowRoutingRig : public testing::Test, protected TestLibrary {
protected:
    WindowRoutingRig();
    ~WindowRoutingRig() override;

    // One turn of the event loop: due work runs and closed windows are freed.
    void runDue();
    void advance(double seconds);
    // Whether the WindowFront is working on a request, and forgets it.
    bool takeFrontRequest();

    ManualScheduler& clock = scheduler;
    TestSnippetsWindow snippetsWindow{*store, scheduler, board, pathOf(QStringLiteral("defaults.ini"))};
    SnippetsWindowModel& snippetsModel = snippetsWindow.model;
    WelcomeWindowModel welcome;
    PreferencesModel preferences;
    OneWindowModel settings;
    WindowRequests requests;
    AppUpdater updater{nullptr};
    AccessibilityAnnouncer announcer;
    FakeHotKeyBackend hotKeyBackend;
    HotKeyManager hotKeys{hotKeyBackend, board, *store, [] { return std::optional<WindowShortcut>(); }};
    // The windows of the rig's scenes, by kind.
    WindowRegistry windows;
    WindowFront front{clock, windows};
    int menuIconSyncs = 0;
    WindowOpenDispatcher dispatcher{requests,
                                    clock,
                                    front,
                                    windows,
                                    [this] { return scenes.makeSnippetsWindow(); },
                                    [this] { ++menuIconSyncs; }};
    SceneWindows scenes;
    // Owns the openers that stand in for the menu-bar icon.
    QObject openerOwner;
    int activations = 0;
    QPointer<QWidget> keyWindow;

private:
    QList<QWidget*> m_windowsBefore;
};
