#pragma once

#include <QDBusConnection>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>

class CopyOnlyNotifier;
class HotKeyBackend;
class HotKeyManager;
class MenuBarView;
class Pasteboard;
class PasteService;
class PreferencesModel;
class QuickPickerController;
class QuickPickerShortcut;
class Scheduler;
class SnippetStore;
class SnippetsShortcut;
class StatusCenter;
class WindowActivation;

// The composition root: builds the preferences, the hot keys, the paste service, its notifier and the Quick
// Picker once, in that order, on the pieces it is given, wires them to one another and frees them in reverse
// order. The paste service and its notifier come with the first paste, so that a launch that only answers
// the command line never connects to the clipboard. A snippet's hot key, the Quick Picker and the tray menu
// all paste through `pasteSnippet`.
class AppServices {
public:
    // What the services stand on; a test hands in the ones it must own.
    struct Parts {
        Scheduler& scheduler;
        StatusCenter& statusBoard;
        SnippetStore& store;
        HotKeyBackend& hotKeyBackend;
        // Asked once, when the paste service is made.
        std::function<Pasteboard&()> pasteboard;
        // Types the paste keystroke; false when it could not.
        std::function<bool()> postKeystroke;
        WindowActivation& windows;
        QDBusConnection bus;
        // The stored preferences, saved and registered as they change; otherwise the inert model with the
        // default values.
        bool livePreferences;
    };

    // The user's library and status board, X11 on $DISPLAY and the session bus; a self-test ("--selftest"
    // among the arguments) gets the inert preferences.
    static Parts liveParts(const QStringList& arguments);

    explicit AppServices(const Parts& parts);
    ~AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    Scheduler& scheduler() const { return m_parts.scheduler; }
    StatusCenter& statusBoard() const { return m_parts.statusBoard; }
    SnippetStore& store() const { return m_parts.store; }
    PreferencesModel& preferences() const { return *m_preferences; }
    HotKeyManager& hotKeys() const { return *m_hotKeys; }
    SnippetsShortcut& snippetsShortcut() const { return *m_snippetsShortcut; }
    QuickPickerShortcut& quickPickerShortcut() const { return *m_quickPickerShortcut; }
    PasteService& pasteService();
    CopyOnlyNotifier& notifier();
    // Stops the paste in flight and drops the waiting ones, when there is a paste service.
    void cancelPastes();
    // Made at its first use: filling its rows from a large library takes a noticeable moment.
    QuickPickerController& quickPicker();

    // Pastes the snippet `id` of `store` and counts the use.
    void pasteSnippet(const QUuid& id, const SnippetStore& store);
    // The tray menu hides the Quick Picker and pastes as a hot key does.
    void connectTray(MenuBarView& view);

private:
    void buildPreferences();
    void buildShortcuts();
    void buildPasteService();

    Parts m_parts;
    std::unique_ptr<PreferencesModel> m_preferences;
    std::unique_ptr<HotKeyManager> m_hotKeys;
    std::unique_ptr<SnippetsShortcut> m_snippetsShortcut;
    std::unique_ptr<QuickPickerShortcut> m_quickPickerShortcut;
    std::unique_ptr<PasteService> m_pasteService;
    std::unique_ptr<CopyOnlyNotifier> m_notifier;
    std::unique_ptr<QuickPickerController> m_quickPicker;
};
