/*
 * Builds the long-lived objects of the program and connects them, using a substitute from Parts
 * where one is given and a live object otherwise. It works in two stages: the constructor makes
 * what needs no library, and openLibrary then adds the store, the desktop access, preferences and
 * shortcuts and, unless only a status report is wanted, pasting and the windows. Objects that need
 * each other are tied by callbacks that look up a member when called, so a callback may name
 * something built later but must not run before it exists. The destructor takes everything down in
 * an explicit order, users before what they use.
 */
#include "app/AppServices.h"

#include "app/AppDelegate.h"
#include "app/DockPresence.h"
#include "app/LivePasteEnvironment.h"
#include "app/MenuBarView.h"
#include "app/SceneWindows.h"
#include "app/WindowOpenDispatcher.h"
#include "controls/BuildInfo.h"
#include "controls/ShortcutSearchRecorder.h"
#include "hotkeys/HotKeyManager.h"
#include "hotkeys/QuickPickerShortcut.h"
#include "hotkeys/SnippetsShortcut.h"
#include "import_export/SnippetIO.h"
#include "info_windows/HelpTexts.h"
#include "info_windows/HelpView.h"
#include "info_windows/HelpWindowModel.h"
#include "info_windows/StatisticsView.h"
#include "info_windows/WelcomeWindowModel.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "notifications/CopyOnlyNotifier.h"
#include "pasting/PasteService.h"
#include "platform/AppUpdater.h"
#include "platform/LiveScheduler.h"
#include "platform/UndoManager.h"
#include "platform/desktop/AccessibilityAnnouncer.h"
#include "platform/desktop/XdgAutostartEntry.h"
#include "platform/ui/MessageBoxAlertPresenter.h"
#include "platform/x11/PostEventPermission.h"
#include "platform/x11/SystemBeep.h"
#include "platform/x11/X11ClipboardHandOver.h"
#include "platform/x11/X11HotKeyBackend.h"
#include "platform/x11/X11PastePoster.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11WindowActivation.h"
#include "preferences/PreferencesModel.h"
#include "quick_picker/QuickPickerController.h"
#include "settings_window/OneWindowModel.h"
#include "snippets_window/SettingsView.h"
#include "snippets_window/SnippetDetailServices.h"
#include "snippets_window/SnippetHistoryArea.h"
#include "snippets_window/SnippetsWindowModel.h"

#include "window_requests/AppWindow.h"
#include "window_requests/WindowFront.h"
#include "window_requests/WindowRegistry.h"
#include "window_requests/WindowRequests.h"
#include <QApplication>
#include <QSettings>

#include <QSysInfo>

AppServices::Parts AppServices::liveParts(const LaunchMode& mode) {
    Parts parts;
    parts.mode = mode;
    // A self-test gets preferences that neither read nor write the user's file; see
    // buildPreferences.
    parts.livePreferences = !mode.selfTest;
    return parts;
}

// A part that is handed in is only borrowed: the raw pointer is used everywhere, while the owning
// member beside it stays null and the destructor has nothing to delete. The scheduler and the
// window registry are made early because WindowFront and DockPresence take references to them.
AppServices::AppServices(const Parts& parts) : m_parts(parts) {
    m_scheduler = m_parts.scheduler;
    if (m_scheduler == nullptr) {
        m_liveScheduler = std::make_unique<LiveScheduler>();
        m_scheduler = m_liveScheduler.get();
    }
    m_announcer = std::make_unique<AccessibilityAnnouncer>();
    m_windowRegistry = std::make_unique<WindowRegistry>();
    m_windowRequests = std::make_unique<WindowRequests>();
    m_windowFront = std::make_unique<WindowFront>(*m_scheduler, *m_windowRegistry);
    m_statusBoard = m_parts.statusBoard;
    if (m_statusBoard == nullptr) {
        m_ownStatusBoard = std::make_unique<StatusCenter>(&PostEventPermission::check);
        m_statusBoard = m_ownStatusBoard.get();
    }
    m_dockPresence = std::make_unique<DockPresence>(*m_scheduler, *m_windowRegistry);
    m_settingsWindow = std::make_unique<OneWindowModel>();
    m_help = std::make_unique<HelpWindowModel>();
    m_welcome = WelcomeWindowModel::makeLive(m_parts.mode, &PostEventPermission::check);
    // This build carries no update framework, so the updater has none.
    m_updater = std::make_unique<AppUpdater>(nullptr);
}

// The explicit order matters because most of these objects hold plain references or pointers to
// others and would not notice them vanish. Whoever adds a member has to place its reset before
// those of everything it refers to.
AppServices::~AppServices() {
    // The windows stand on the models below and hear their signals: they go first, so that no view runs on a
    // model being taken down (the undo manager tells the editor when a model's typing steps go with it).
    for (const AppWindow kind : AppWindow::allCases)
        delete m_windowRegistry->window(kind);
    // The picker refers to the store, the status board and the window access, all released further
    // down.
    m_quickPicker.reset();
    m_sceneWindows.reset();
    m_windowRouter.reset();
    m_snippetIO.reset();
    m_detailServices.reset();
    m_snippetsWindow.reset();
    m_snippetsUndoManager.reset();
    m_userDefaults.reset();
    m_pasteService.reset();
    // The environment refers to the notifier, the preferences, the store and the scheduler, so it
    // goes before them and after the paste service that uses it.
    m_pasteEnvironment.reset();
    m_notifier.reset();
    // Both shortcuts go before the hot-key manager they refer to and before the preferences, which
    // their registrationLost handler calls.
    m_quickPickerShortcut.reset();
    m_snippetsShortcut.reset();
    m_hotKeys.reset();
    m_preferences.reset();
    m_x11Windows.reset();
    // The keystroke poster was given a pointer to the X11 hot keys, so it has to go before them.
    m_x11Keystrokes.reset();
    m_x11Pasteboard.reset();
    m_x11HotKeys.reset();
    // Does nothing for a store that came from Parts, which stays with its owner. The instance lock
    // is not reset in this list and is destroyed with the members after this body, so it outlasts
    // the store it protects.
    m_ownStore.reset();
    m_updater.reset();
    m_welcome.reset();
    m_help.reset();
    m_settingsWindow.reset();
    m_dockPresence.reset();
    m_ownStatusBoard.reset();
    m_windowFront.reset();
    m_windowRequests.reset();
    m_windowRegistry.reset();
    m_announcer.reset();
    m_liveScheduler.reset();
}

// The lock sits in the library's own folder: a library at /a/b/library.json is guarded by
// /a/b/instance.lock. Taking the lock and asking about it both use this path and so always mean
// the same file.
QString AppServices::instanceLockPath() {
    return FileOperations::folderOf(SnippetStore::defaultLibraryURL(m_parts.mode, m_files)) +
           QStringLiteral("/instance.lock");
}

InstanceLock::State AppServices::takeInstanceLock() {
    // Made at the first call and then kept, so later calls report on the same lock instead of
    // trying to take it again.
    if (!m_instanceLock)
        m_instanceLock = std::make_unique<InstanceLock>(instanceLockPath());
    return m_instanceLock->state();
}

// Leaves m_instanceLock unmade, so that asking does not count as taking.
bool AppServices::isInstanceLockHeldByAnother() {
    return InstanceLock::isHeldByAnother(instanceLockPath());
}

// A repeated call returns early. The store is set first because every build step refers to it, and
// the desktop comes before the shortcuts, which need its hot-key backend. The preferences come
// before the shortcuts although their callbacks name them, which works as long as no shortcut is
// registered until both exist. After a status report's early return the paste service and the
// windows stay null.
void AppServices::openLibrary() {
    if (isLibraryOpen())
        return;
    m_store = m_parts.store;
    if (m_store == nullptr) {
        // A status report only reads: a library that loading would repair is reported as it stands.
        m_ownStore = std::make_unique<SnippetStore>(
            SnippetStore::defaultLibraryURL(m_parts.mode, m_files), *m_scheduler, *m_statusBoard, m_files,
            m_parts.mode.statusReport ? SnippetStore::Purpose::reportOnly : SnippetStore::Purpose::editing);
        m_store = m_ownStore.get();
    }
    buildDesktop();
    buildPreferences();
    buildShortcuts();
    // The report needs the library and its hot keys; the rest would load the side files, which recover a
    // damaged one by writing.
    if (m_parts.mode.statusReport)
        return;
    buildPasteService();
    buildWindows();
}

// Each desktop service follows the same pattern as in the constructor: the one from Parts if
// present, otherwise an owned X11 one.
void AppServices::buildDesktop() {
    m_hotKeyBackend = m_parts.hotKeyBackend;
    if (m_hotKeyBackend == nullptr) {
        m_x11HotKeys = std::make_unique<X11HotKeyBackend>();
        m_hotKeyBackend = m_x11HotKeys.get();
    }
    m_pasteboard = m_parts.pasteboard;
    if (m_pasteboard == nullptr) {
        m_x11Pasteboard = std::make_unique<X11Pasteboard>();
        m_pasteboard = m_x11Pasteboard.get();
    }
    if (!m_parts.postKeystroke) {
        m_x11Keystrokes = std::make_unique<X11PastePoster>();
        // The pointer is null when the hot-key backend came from Parts.
        m_x11Keystrokes->setOwnHotKeys(m_x11HotKeys.get());
        // The live functions are stored in m_parts, so buildPasteService reads them from one place
        // whether they were given or made here. They capture a raw pointer, which holds because
        // the paste environment is reset before the poster.
        m_parts.preparePostKeystroke = [keystrokes = m_x11Keystrokes.get()] { keystrokes->prepare(); };
        m_parts.postKeystroke = [keystrokes = m_x11Keystrokes.get()] { return keystrokes->post(); };
    }
    m_windows = m_parts.windows;
    if (m_windows == nullptr) {
        m_x11Windows = std::make_unique<X11WindowActivation>(X11WindowActivation::qtDisplay());
        m_windows = m_x11Windows.get();
    }
}

void AppServices::buildPreferences() {
    // These preferences get no save function and no shortcut callbacks here, so nothing in this
    // method ties them to the file, the autostart entry or the hot keys.
    if (!m_parts.livePreferences) {
        m_preferences = std::make_unique<PreferencesModel>();
        m_preferences->announce = announce();
        return;
    }
    // Loading and saving share this one path; the save callback keeps its own copy.
    const QString path = PreferencesModel::userDefaultsPath();
    m_preferences = std::make_unique<PreferencesModel>(PreferencesModel::loadValues(path),
                                                       XdgAutostartEntry::live().service());
    m_preferences->announce = announce();
    m_preferences->save = [path, &board = *m_statusBoard](const PreferenceValues& values) {
        PreferencesModel::saveValues(path, board, values);
    };
    // m_snippetsShortcut is still null at this point. The lambda captures this and reads the
    // member when called, so shortcuts may be registered only after buildShortcuts has run. The
    // same holds for the quick picker's shortcut and for m_hotKeys below.
    m_preferences->registerShortcut = [this](const std::optional<WindowShortcut>& shortcut) {
        return m_snippetsShortcut->registerShortcut(shortcut);
    };
    m_preferences->registerQuickPickerShortcut = [this](const std::optional<WindowShortcut>& shortcut) {
        return m_quickPickerShortcut->registerShortcut(shortcut);
    };
    // Captures the store itself and not its list, so each call sees the current snippets.
    m_preferences->snippets = [&store = *m_store] { return store.snippets(); };
    m_preferences->updateSnippetRegistrations = [this] { m_hotKeys->registerSnippets(store().snippets()); };
}

void AppServices::buildShortcuts() {
    // The manager and the quick picker's shortcut need each other. The manager is built first with
    // a question to ask later, and the shortcut then takes a reference to the manager. Until the
    // shortcut is assigned below, this function must not be called.
    m_hotKeys = std::make_unique<HotKeyManager>(*m_hotKeyBackend, *m_statusBoard, *m_store, [this] {
        return m_quickPickerShortcut->registeredShortcut();
    });
    const auto snippets = [&store = *m_store] { return store.snippets(); };
    m_snippetsShortcut =
        std::make_unique<SnippetsShortcut>(*m_hotKeyBackend, *m_scheduler, *m_hotKeys, snippets);
    m_quickPickerShortcut =
        std::make_unique<QuickPickerShortcut>(*m_hotKeyBackend, *m_scheduler, *m_hotKeys, snippets);
    // The casts give both elements the same pointer type, without which the braced list has no
    // common type to loop over.
    for (ShortcutHotKey* shortcut : {static_cast<ShortcutHotKey*>(m_snippetsShortcut.get()),
                                     static_cast<ShortcutHotKey*>(m_quickPickerShortcut.get())}) {
        // A hot key lost to a keyboard change is reported like a refused one.
        QObject::connect(shortcut, &ShortcutHotKey::registrationLost, shortcut,
                         [this](const QString& message) { m_preferences->setShortcutError(message); });
    }
    // Only posts a request, leaving the opening of the window to whoever handles the requests. The
    // shortcut is its own context object, so the connection ends with it.
    QObject::connect(m_snippetsShortcut.get(), &ShortcutHotKey::pressed, m_snippetsShortcut.get(),
                     [this] { m_windowRequests->post(); });
    QObject::connect(m_quickPickerShortcut.get(), &ShortcutHotKey::pressed, m_quickPickerShortcut.get(),
                     [this] {
                         // The newest request wins: a window still being brought forward stays behind.
                         m_windowFront->cancel();
                         // The picker is built here if nothing has asked for it before.
                         quickPicker().toggle();
                     });
    m_hotKeys->pasteSnippet = [this](const QUuid& id, SnippetStore& library) { pasteSnippet(id, library); };
    // These callbacks go through quickPicker(), so even asking whether it is the key window
    // creates it when it does not exist yet.
    m_hotKeys->orderOutQuickPicker = [this] { quickPicker().orderOut(); };
    m_hotKeys->refusalBeep = &SystemBeep::beep;
    m_hotKeys->quickPickerIsKeyWindow = [this] { return quickPicker().isKeyWindow(); };
}

// Built from the inside out: the environment refers to the notifier, and the service to the
// environment. The keystroke functions are taken from m_parts, so buildDesktop must have filled
// them in by now.
void AppServices::buildPasteService() {
    m_notifier = std::make_unique<CopyOnlyNotifier>(m_parts.bus, *m_statusBoard, &SystemBeep::beep);
    m_pasteEnvironment = std::make_unique<LivePasteEnvironment>(
        LivePasteEnvironment::Keystroke{m_parts.preparePostKeystroke, m_parts.postKeystroke}, *m_scheduler,
        *m_store, *m_preferences, *m_notifier);
    m_pasteService =
        std::make_unique<PasteService>(*m_pasteboard, *m_scheduler, *m_statusBoard, *m_pasteEnvironment);
}

void AppServices::buildWindows() {
    m_userDefaults = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                 QStringLiteral("Keyquill"), QStringLiteral("Keyquill"));
    // Every window shows its alerts through this one presenter.
    m_alerts = std::make_unique<MessageBoxAlertPresenter>();
    // The Snippets window and everything acting for it share this one undo manager.
    m_snippetsUndoManager = std::make_unique<UndoManager>();
    // The settings, alerts and undo manager are made above because the model's services take them
    // by reference.
    m_snippetsWindow = std::make_unique<SnippetsWindowModel>(
        SnippetsWindowModel::Services{*m_store, *m_userDefaults, announce(), *m_scheduler, *m_statusBoard,
                                      *m_snippetsUndoManager, *m_alerts});
    // Looked up in the registry at each call, as the window may be closed and made again while the
    // model lives on.
    m_snippetsWindow->window = [this] { return m_windowRegistry->window(AppWindow::snippets); };
    // The router builds the Snippets window through the scenes, which hand their openers to the router.
    m_windowRouter = std::make_unique<WindowOpenDispatcher>(
        *m_windowRequests, *m_scheduler, *m_windowFront, *m_windowRegistry,
        [this] { return m_sceneWindows->makeSnippetsWindow(); }, [this] { m_preferences->syncMenuIcon(); });
    // The scenes take a reference to the router, so the router has to exist first, while its own
    // callback reaches m_sceneWindows only when a window is wanted. No open request may therefore
    // be handled before this assignment is done.
    m_sceneWindows = std::make_unique<SceneWindows>(
        *m_windowRouter, *m_windowFront, *m_windowRegistry,
        SceneWindows::Models{*m_snippetsWindow, *m_statusBoard, *m_settingsWindow, *m_welcome, *m_preferences,
                             *m_windowRequests,
                             [this](QWidget* parent, std::function<void(int, int)> onCombo,
                                    std::function<void(RecordingEndReason)> onEnd) -> QWidget* {
                                 // Handed back as a raw pointer under the parent it was given;
                                 // nothing here keeps or deletes it.
                                 auto* recorder =
                                     new ShortcutSearchRecorder(*m_hotKeys, m_announcer.get(), parent);
                                 recorder->onCombo = std::move(onCombo);
                                 recorder->onEnd = std::move(onEnd);
                                 return recorder;
                             },
                             *m_hotKeys, *m_announcer, *m_updater, [this] { return shellCommands(); },
                             [this](QWidget* parent) { return makeStatistics(parent); },
                             [this](QWidget* parent) { return makeHelp(parent); },
                             [this](const QUuid&) {
                                 // The snippet's id is not used: the area is built on the window
                                 // model. m_detailServices is filled in by buildSnippetEditor
                                 // below, before a window can ask for an area.
                                 return new SnippetHistoryArea(
                                     *m_snippetsWindow, m_snippetsWindow->undoManager(), *m_detailServices);
                             }});
    // Both calls follow the creation of the scenes, since buildImportExport sets hooks on
    // m_sceneWindows that have to be there before the Snippets window is first made.
    buildSnippetEditor();
    buildImportExport();
}

void AppServices::buildSnippetEditor() {
    // The struct is filled in one go with designated initialisers, which have to stay in the order
    // of its declaration. The callbacks read m_pasteService and m_quickPickerShortcut when called.
    m_detailServices = std::make_unique<SnippetDetailServices>(SnippetDetailServices{
        .scheduler = *m_scheduler,
        .windows = *m_windowRegistry,
        .pasteboard = *m_pasteboard,
        .pasteText = [this](const QString& text) { m_pasteService->paste(text); },
        .minimiseWindows =
            [] {
                for (QWidget* window : QApplication::topLevelWidgets()) {
                    // The list of top-level widgets also contains hidden ones, and showMinimized
                    // would bring those up as minimised windows.
                    if (window->isVisible() && window->isWindow())
                        window->showMinimized();
                }
            },
        .isApplicationActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; },
        .hotKeys = *m_hotKeys,
        .announcer = m_announcer.get(),
        .quickPickerShortcut = [this] { return m_quickPickerShortcut->registeredShortcut(); },
        .animationsEnabled = {},
    });
}

void AppServices::buildImportExport() {
    m_snippetIO =
        std::make_unique<SnippetIO>(*m_scheduler, *m_statusBoard, *m_alerts, !m_parts.mode.selfTest);
    // Uses medium priority, where the shared announce() uses high.
    m_snippetIO->announce = [&announcer = *m_announcer](const QString& text) {
        announcer.announce(text, AccessibilityAnnouncer::mediumPriority);
    };
    m_snippetIO->snippetsWindow = [this] { return m_windowRegistry->window(AppWindow::snippets); };
    // Answers null while there is no Snippets window, although the undo manager itself exists. An
    // import started from the tray with the window closed thus finds no undo manager, and the
    // snippetsWindowShown hook below offers it once the window is there.
    m_snippetIO->snippetsUndoManager = [this]() -> UndoManager* {
        return m_windowRegistry->window(AppWindow::snippets) ? &m_snippetsWindow->undoManager() : nullptr;
    };
    m_snippetIO->openSnippetsWindow = [this] { m_windowRequests->post(); };
    m_snippetIO->bringToFront = [this](QWidget* window) { m_windowFront->bringToFront(window); };
    m_sceneWindows->snippetsWindowShown = [this](QWidget*) {
        m_snippetIO->attachPendingImportUndo(&m_snippetsWindow->undoManager());
    };
    // The Snippets window's toolbar and menu bar import and export through the same flow as the tray.
    m_sceneWindows->snippetsViewMade = [this](SettingsView& view) {
        view.setImportExport([this] { m_snippetIO->beginImport(*m_store); },
                             [this] { m_snippetIO->exportAll(*m_store); });
        // The message is set once by hand because the signal reports only later changes; without
        // this a view made after an export would start without it.
        view.setExportMessage(m_snippetIO->exportMessage());
        // The view is the context object, so Qt drops the connection when the window goes and the
        // captured reference is not used afterwards.
        QObject::connect(m_snippetIO.get(), &SnippetIO::exportMessageChanged, &view,
                         [this, &view] { view.setExportMessage(m_snippetIO->exportMessage()); });
    };
}

// The view works on references to the store and the scheduler. That is why the destructor deletes
// the windows before it releases either.
QWidget* AppServices::makeStatistics(QWidget* parent) {
    return new StatisticsView(*m_store, m_store->usage(), *m_scheduler, {}, parent);
}

QWidget* AppServices::makeHelp(QWidget* parent) {
    // The first group holds the live services, the second the facts about this build and system,
    // which are worked out once when the view is made.
    return new HelpView({*m_store, *m_statusBoard, *m_help, *m_preferences, *m_hotKeys, *m_pasteboard,
                         *m_scheduler, *m_windowRequests, &PostEventPermission::check, m_announcer.get()},
                        {appShortVersion(), appBuildNumber(), HelpTexts::systemPrettyName(),
                         m_updater->isInstalled(), BuildInfo::supportAddress()},
                        parent);
}

// Built at the first call and kept until the destructor, so the reference stays valid in between.
// It needs the store and the window access, so openLibrary must have run. Making it early only
// moves the cost away from the first key press.
QuickPickerController& AppServices::quickPicker() {
    if (!m_quickPicker)
        m_quickPicker = std::make_unique<QuickPickerController>(
            *m_store, *m_statusBoard, *m_windows,
            [this](const Snippet& snippet) { pasteSnippet(snippet.id, store()); }, announce());
    return *m_quickPicker;
}

// The returned function can be copied freely, as it holds only a reference to the announcer. The
// announcer is among the last objects released, after the models that keep such a function.
std::function<void(const QString&)> AppServices::announce() const {
    return [&announcer = *m_announcer](const QString& text) {
        announcer.announce(text, AccessibilityAnnouncer::highPriority);
    };
}

void AppServices::cancelPastes() {
    // Quitting can get here without a paste service, since a status report never builds one.
    if (m_pasteService)
        m_pasteService->cancel(true);
}

// An X11 clipboard is served by the program that owns it and is lost when that program ends, so
// text still held here is passed to a clipboard manager. Nothing happens with a pasteboard from
// Parts, with nothing held, or with no manager running.
void AppServices::handOverClipboard() {
    if (!m_x11Pasteboard)
        return;
    // Another program's clipboard outlives Keyquill anyway, so it is left alone.
    const std::optional<Pasteboard::Item> held = m_x11Pasteboard->heldContents();
    if (!held || held->isEmpty())
        return;
    X11ClipboardHandOver handOver;
    if (!handOver.hasClipboardManager())
        return;
    // Waits for the manager for at most the given timeout of 5.0, which bounds how long this can
    // delay quitting.
    handOver.handOver(*held, AppDelegate::clipboardHandOverTimeout);
}

// The common path for pastes from hot keys, the quick picker and the tray. It needs the paste
// service, which exists only after openLibrary outside a status report.
void AppServices::pasteSnippet(const QUuid& id, const SnippetStore& store) {
    m_pasteService->pasteSnippet(id, store);
}

// The handlers look up their members when invoked, so the view can be connected early, but its
// actions need an opened library. Pasting, importing and exporting take the same routes as the hot
// keys and the Snippets window. The handlers capture this, so the view must not call them once
// these services are gone.
void AppServices::connectTray(MenuBarView& view) {
    view.orderOutQuickPicker = [this] { quickPicker().orderOut(); };
    view.quickPickerIsKeyWindow = [this] { return quickPicker().isKeyWindow(); };
    view.paste = [this](const QUuid& id, SnippetStore& library) { pasteSnippet(id, library); };
    view.beginImport = [this](SnippetStore& library) { m_snippetIO->beginImport(library); };
    view.exportAll = [this](SnippetStore& library) { m_snippetIO->exportAll(library); };
}
