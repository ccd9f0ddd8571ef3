#pragma once

#include "app/SettingsOpener.h"
#include "controls/WindowMenuBar.h"
#include "snippets_window/FindByShortcutControls.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class AccessibilityAnnouncer;
class AppUpdater;
class HotKeyManager;
class OneWindowModel;
class PreferencesModel;
class SettingsView;
class SnippetsWindowModel;
class StatusCenter;
class WelcomeWindowModel;
class WindowFront;
class WindowOpenDispatcher;
class WindowRegistry;
class WindowRequests;

// The windows of the program's scenes: "snippets" (titled "Snippets"), "preferences" ("Keyquill"),
// "whatsNew" ("What's New") and "welcome" ("Welcome to Keyquill"). A scene's window is built when the scene
// is opened, brought back while it exists, and freed when it is closed. `open` is the open-window action
// that the SettingsOpeners of the menu-bar icon and of the windows capture.
class SceneWindows : public QObject {
    Q_OBJECT
public:
    struct Models {
        SnippetsWindowModel& snippets;
        StatusCenter& statusCenter;
        OneWindowModel& settings;
        WelcomeWindowModel& welcome;
        PreferencesModel& preferences;
        // The Snippets window posts its requests for other windows here.
        WindowRequests& requests;
        // Makes the Snippets window's Find by Shortcut recorder.
        FindByShortcutControls::RecorderFactory makeShortcutRecorder;
        HotKeyManager& hotKeys;
        AccessibilityAnnouncer& announcer;
        AppUpdater& updater;
        // The shell's menu commands for the windows' menu bars.
        std::function<WindowMenuBar::ShellCommands()> shellCommands = [] {
            return WindowMenuBar::ShellCommands();
        };
        // The settings window's Statistics and Help panes.
        std::function<QWidget*(QWidget* parent)> makeStatistics = {};
        std::function<QWidget*(QWidget* parent)> makeHelp = {};
        // The Snippets window's editor of one snippet.
        std::function<QWidget*(const QUuid& id)> makeSnippetEditor = {};
    };

    static constexpr QSize settingsDefaultSize{1000, 700};
    static constexpr QSize whatsNewDefaultSize{540, 420};
    static constexpr QSize welcomeDefaultSize{500, 652};

    // `front` fronts a scene's window that comes up while it is asked for; each scene's window, once shown,
    // is its kind's window in `windows`.
    SceneWindows(WindowOpenDispatcher& dispatcher, WindowFront& front, WindowRegistry& windows, Models models,
                 QObject* parent = nullptr);

    // Builds the scene's window and shows it, or shows the one that exists; unknown identifiers do nothing.
    void open(const QString& sceneIdentifier);
    // The scene's window while it exists.
    QWidget* window(const QString& sceneIdentifier) const;
    // The Snippets window's frame around its root view, with its opener, front check and menu-icon sync;
    // the stand-alone Snippets window is one of these too.
    QWidget* makeSnippetsWindow();

    // A SettingsOpener bound to `open`, owned by `parent`.
    SettingsOpener* makeOpener(QObject* parent);

    // Runs each time the Snippets window is shown, with that window.
    std::function<void(QWidget* window)> snippetsWindowShown = [](QWidget*) {};
    // Runs for each new root view of a Snippets window, before the window shows.
    std::function<void(SettingsView& view)> snippetsViewMade = [](SettingsView&) {};

private:
    QWidget* makeWindow(const QString& sceneIdentifier);

    WindowOpenDispatcher& m_dispatcher;
    WindowFront& m_front;
    WindowRegistry& m_registry;
    Models m_models;
    QHash<QString, QPointer<QWidget>> m_windows;
};
