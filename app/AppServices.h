#pragma once

#include "controls/WindowMenuBar.h"
#include "library/FileOperations.h"
#include "platform/InstanceLock.h"
#include "platform/LaunchMode.h"

#include <QDBusConnection>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>

class AccessibilityAnnouncer;
class AlertPresenter;
class LivePasteEnvironment;
class AppUpdater;
class CopyOnlyNotifier;
class DockPresence;
class HelpWindowModel;
class HotKeyBackend;
class HotKeyManager;
class LiveScheduler;
class MenuBarView;
class OneWindowModel;
class Pasteboard;
class PasteService;
class PreferencesModel;
class QuickPickerController;
class QuickPickerShortcut;
class SceneWindows;
class Scheduler;
class SnippetIO;
struct SnippetDetailServices;
class SnippetStore;
class SnippetsShortcut;
class SnippetsWindowModel;
class QSettings;
class UndoManager;
class StatusCenter;
class WelcomeWindowModel;
class WindowActivation;
class WindowFront;
class WindowOpenDispatcher;
class WindowRegistry;
class WindowRequests;
class X11HotKeyBackend;
class X11Pasteboard;
class X11PastePoster;
class X11WindowActivation;

// The composition root: builds every service once, in order, on the pieces it is given, wires them to one
// another and frees them in reverse order.
//
// It builds in two stages. The constructor builds what every launch needs, also one that only answers the
// command line: the scheduler, the screen-reader announcer, the window registry, the window requests and the
// window front, the status board, the Dock rule, the Welcome and settings window models and the updater.
// `openLibrary` builds the library and everything that stands on it or on the desktop: the X11 pieces, the
// preferences, the hot keys and shortcuts, the paste service and its notifier, the Snippets window model, the
// import and export flow and the window router. The launch opens the library once the command line is
// answered (or for a status report of this process), so that `--status` beside a running Keyquill never reads
// the library or connects to the clipboard. The Quick Picker comes once the shortcuts work. A snippet's hot
// key, the Quick Picker and the tray menu all paste through `pasteSnippet`.
class AppServices {
public:
    // What the services stand on. Each piece left empty is built by the root: the live scheduler, the
    // status board, the user's library and X11 on $DISPLAY. A test hands in the ones it must own.
    struct Parts {
        Scheduler* scheduler = nullptr;
        StatusCenter* statusBoard = nullptr;
        SnippetStore* store = nullptr;
        HotKeyBackend* hotKeyBackend = nullptr;
        Pasteboard* pasteboard = nullptr;
        // Types the paste keystroke; false when it could not. Its preparation asks ahead what the keystroke
        // needs to know.
        std::function<void()> preparePostKeystroke = {};
        std::function<bool()> postKeystroke = {};
        WindowActivation* windows = nullptr;
        QDBusConnection bus = QDBusConnection::sessionBus();
        // What the command line asks of this launch: it picks the library's file and how the Welcome window
        // and the import and export flow behave.
        LaunchMode mode = {};
        // The stored preferences, saved and registered as they change; otherwise the inert model with the
        // default values.
        bool livePreferences = true;
    };

    // Everything live; a self-test gets the inert preferences.
    static Parts liveParts(const LaunchMode& mode);

    explicit AppServices(const Parts& parts);
    ~AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    Scheduler& scheduler() const { return *m_scheduler; }
    AccessibilityAnnouncer& announcer() const { return *m_announcer; }
    // The program's windows that exist, by kind.
    WindowRegistry& windowRegistry() const { return *m_windowRegistry; }
    WindowRequests& windowRequests() const { return *m_windowRequests; }
    WindowFront& windowFront() const { return *m_windowFront; }
    StatusCenter& statusBoard() const { return *m_statusBoard; }
    DockPresence& dockPresence() const { return *m_dockPresence; }
    OneWindowModel& settingsWindow() const { return *m_settingsWindow; }
    HelpWindowModel& help() const { return *m_help; }
    WelcomeWindowModel& welcome() const { return *m_welcome; }
    AppUpdater& updater() const { return *m_updater; }

    // Takes the lock beside the library that keeps a second Keyquill of this user away from it, held until
    // the root is gone; what became of it.
    InstanceLock::State takeInstanceLock();
    // Whether another process holds that lock, asked without taking it.
    bool isInstanceLockHeldByAnother();

    // Builds the library and the services on it, once; later calls do nothing.
    void openLibrary();
    bool isLibraryOpen() const { return m_store != nullptr; }

    // Only once the library is open.
    SnippetStore& store() const { return *m_store; }
    Pasteboard& pasteboard() const { return *m_pasteboard; }
    PreferencesModel& preferences() const { return *m_preferences; }
    HotKeyManager& hotKeys() const { return *m_hotKeys; }
    SnippetsShortcut& snippetsShortcut() const { return *m_snippetsShortcut; }
    QuickPickerShortcut& quickPickerShortcut() const { return *m_quickPickerShortcut; }
    PasteService& pasteService() const { return *m_pasteService; }
    CopyOnlyNotifier& notifier() const { return *m_notifier; }
    SnippetsWindowModel& snippetsWindow() const { return *m_snippetsWindow; }
    SceneWindows& sceneWindows() const { return *m_sceneWindows; }
    WindowOpenDispatcher& windowRouter() const { return *m_windowRouter; }
    // The import and export commands of the tray menu and the Snippets window.
    SnippetIO& snippetIO() const { return *m_snippetIO; }
    // Made at its first use: filling its rows from a large library takes a noticeable moment.
    QuickPickerController& quickPicker();

    // Stops the paste in flight and drops the waiting ones, when the library is open.
    void cancelPastes();
    // Hands a clipboard that Keyquill holds to the clipboard manager, when the root made the X11 clipboard.
    void handOverClipboard();

    // Pastes the snippet `id` of `store` and counts the use.
    void pasteSnippet(const QUuid& id, const SnippetStore& store);
    // The tray menu hides the Quick Picker and pastes as a hot key does.
    void connectTray(MenuBarView& view);

    // The shell's menu commands, which the application sets while it lives; the windows' menu bars show them.
    std::function<WindowMenuBar::ShellCommands()> shellCommands = [] {
        return WindowMenuBar::ShellCommands();
    };

private:
    // Speaks a text to screen readers with high priority.
    std::function<void(const QString&)> announce() const;
    QString instanceLockPath();
    void buildDesktop();
    void buildPreferences();
    void buildShortcuts();
    void buildPasteService();
    void buildWindows();
    void buildImportExport();
    void buildSnippetEditor();
    // The settings window's Statistics and Help panes.
    QWidget* makeStatistics(QWidget* parent);
    QWidget* makeHelp(QWidget* parent);

    Parts m_parts;
    // The file system calls of the stores.
    FileOperations m_files;
    // Freed after everything else: every file is written before the next Keyquill may take over.
    std::unique_ptr<InstanceLock> m_instanceLock;
    std::unique_ptr<LiveScheduler> m_liveScheduler;
    Scheduler* m_scheduler = nullptr;
    std::unique_ptr<AccessibilityAnnouncer> m_announcer;
    std::unique_ptr<WindowRegistry> m_windowRegistry;
    std::unique_ptr<WindowRequests> m_windowRequests;
    std::unique_ptr<WindowFront> m_windowFront;
    std::unique_ptr<StatusCenter> m_ownStatusBoard;
    StatusCenter* m_statusBoard = nullptr;
    std::unique_ptr<DockPresence> m_dockPresence;
    std::unique_ptr<OneWindowModel> m_settingsWindow;
    std::unique_ptr<HelpWindowModel> m_help;
    std::unique_ptr<WelcomeWindowModel> m_welcome;
    std::unique_ptr<AppUpdater> m_updater;

    std::unique_ptr<SnippetStore> m_ownStore;
    SnippetStore* m_store = nullptr;
    std::unique_ptr<X11HotKeyBackend> m_x11HotKeys;
    HotKeyBackend* m_hotKeyBackend = nullptr;
    std::unique_ptr<X11Pasteboard> m_x11Pasteboard;
    Pasteboard* m_pasteboard = nullptr;
    std::unique_ptr<X11PastePoster> m_x11Keystrokes;
    std::unique_ptr<X11WindowActivation> m_x11Windows;
    WindowActivation* m_windows = nullptr;
    std::unique_ptr<PreferencesModel> m_preferences;
    std::unique_ptr<HotKeyManager> m_hotKeys;
    std::unique_ptr<SnippetsShortcut> m_snippetsShortcut;
    std::unique_ptr<QuickPickerShortcut> m_quickPickerShortcut;
    std::unique_ptr<CopyOnlyNotifier> m_notifier;
    std::unique_ptr<LivePasteEnvironment> m_pasteEnvironment;
    std::unique_ptr<PasteService> m_pasteService;
    std::unique_ptr<QSettings> m_userDefaults;
    std::unique_ptr<AlertPresenter> m_alerts;
    std::unique_ptr<UndoManager> m_snippetsUndoManager;
    std::unique_ptr<SnippetsWindowModel> m_snippetsWindow;
    std::unique_ptr<SnippetIO> m_snippetIO;
    std::unique_ptr<SnippetDetailServices> m_detailServices;
    std::unique_ptr<WindowOpenDispatcher> m_windowRouter;
    std::unique_ptr<SceneWindows> m_sceneWindows;
    std::unique_ptr<QuickPickerController> m_quickPicker;
};
