#include "app/AppServices.h"

#include "app/MenuBarView.h"
#include "hotkeys/HotKeyManager.h"
#include "hotkeys/QuickPickerShortcut.h"
#include "hotkeys/SnippetsShortcut.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "notifications/CopyOnlyNotifier.h"
#include "pasting/PasteService.h"
#include "platform/LiveScheduler.h"
#include "platform/RootInstance.h"
#include "platform/X11HotKeyBackend.h"
#include "platform/X11PastePoster.h"
#include "platform/X11Pasteboard.h"
#include "platform/X11WindowActivation.h"
#include "preferences/PreferencesModel.h"
#include "preferences/XdgAutostartEntry.h"
#include "quick_picker/QuickPickerController.h"
#include "window_requests/WindowRequests.h"

AppServices::Parts AppServices::liveParts(const QStringList& arguments) {
    return {LiveScheduler::shared(),
            StatusCenter::shared(),
            SnippetStore::shared(),
            X11HotKeyBackend::shared(),
            []() -> Pasteboard& { return X11Pasteboard::shared(); },
            [] { return X11PastePoster::shared().post(); },
            X11WindowActivation::shared(),
            QDBusConnection::sessionBus(),
            !arguments.contains(QStringLiteral("--selftest"))};
}

AppServices::AppServices(const Parts& parts) : m_parts(parts) {
    buildPreferences();
    buildShortcuts();
}

AppServices::~AppServices() {
    m_quickPicker.reset();
    m_notifier.reset();
    m_pasteService.reset();
    m_quickPickerShortcut.reset();
    m_snippetsShortcut.reset();
    m_hotKeys.reset();
    RootInstance<PreferencesModel>::clear(m_preferences.get());
    m_preferences.reset();
}

void AppServices::buildPreferences() {
    if (!m_parts.livePreferences) {
        m_preferences = std::make_unique<PreferencesModel>();
    } else {
        const QString path = PreferencesModel::userDefaultsPath();
        m_preferences = std::make_unique<PreferencesModel>(PreferencesModel::loadValues(path),
                                                           XdgAutostartEntry::live().service());
        m_preferences->save = [path, &board = m_parts.statusBoard](const PreferenceValues& values) {
            PreferencesModel::saveValues(path, board, values);
        };
        m_preferences->registerShortcut = [this](const std::optional<WindowShortcut>& shortcut) {
            return m_snippetsShortcut->registerShortcut(shortcut);
        };
        m_preferences->registerQuickPickerShortcut = [this](const std::optional<WindowShortcut>& shortcut) {
            return m_quickPickerShortcut->registerShortcut(shortcut);
        };
        m_preferences->snippets = [&store = m_parts.store] { return store.snippets(); };
        m_preferences->updateSnippetRegistrations = [this] {
            m_hotKeys->registerSnippets(store().snippets());
        };
    }
    RootInstance<PreferencesModel>::set(m_preferences.get());
}

void AppServices::buildShortcuts() {
    m_hotKeys = std::make_unique<HotKeyManager>(
        m_parts.hotKeyBackend, m_parts.statusBoard, m_parts.store,
        [this] { return m_quickPickerShortcut->registeredShortcut(); });
    const auto snippets = [&store = m_parts.store] { return store.snippets(); };
    m_snippetsShortcut =
        std::make_unique<SnippetsShortcut>(m_parts.hotKeyBackend, m_parts.scheduler, *m_hotKeys, snippets);
    m_quickPickerShortcut =
        std::make_unique<QuickPickerShortcut>(m_parts.hotKeyBackend, m_parts.scheduler, *m_hotKeys, snippets);
    for (ShortcutHotKey* shortcut : {static_cast<ShortcutHotKey*>(m_snippetsShortcut.get()),
                                     static_cast<ShortcutHotKey*>(m_quickPickerShortcut.get())}) {
        // A hot key lost to a keyboard change is reported like a refused one.
        QObject::connect(shortcut, &ShortcutHotKey::registrationLost, shortcut,
                         [this](const QString& message) { m_preferences->setShortcutError(message); });
    }
    QObject::connect(m_snippetsShortcut.get(), &ShortcutHotKey::pressed, m_snippetsShortcut.get(),
                     [] { WindowRequests::shared().post(); });
    QObject::connect(m_quickPickerShortcut.get(), &ShortcutHotKey::pressed, m_quickPickerShortcut.get(),
                     [this] { quickPicker().toggle(); });
    m_hotKeys->pasteSnippet = [this](const QUuid& id, SnippetStore& library) { pasteSnippet(id, library); };
    m_hotKeys->orderOutQuickPicker = [this] { quickPicker().orderOut(); };
    m_hotKeys->quickPickerIsKeyWindow = [this] { return quickPicker().isKeyWindow(); };
}

void AppServices::buildPasteService() {
    m_pasteService =
        std::make_unique<PasteService>(m_parts.pasteboard(), m_parts.scheduler, m_parts.statusBoard);
    m_pasteService->poster = m_parts.postKeystroke;
    m_pasteService->recordUsage = PasteService::usageRecorder(m_parts.store, m_parts.store.usage());
    m_pasteService->preferences = [this] { return m_preferences->values(); };
    m_notifier = std::make_unique<CopyOnlyNotifier>(m_parts.bus, m_parts.statusBoard);
    m_pasteService->notifyCopyOnly = [this](const QString& text) { m_notifier->notifyCopyOnly(text); };
    m_pasteService->notifyPasteFailure = [this](std::optional<PasteService::SnapshotFailure> failure) {
        m_notifier->notifyPasteFailure(failure);
    };
}

PasteService& AppServices::pasteService() {
    if (!m_pasteService)
        buildPasteService();
    return *m_pasteService;
}

CopyOnlyNotifier& AppServices::notifier() {
    pasteService();
    return *m_notifier;
}

void AppServices::cancelPastes() {
    if (m_pasteService)
        m_pasteService->cancel(true);
}

QuickPickerController& AppServices::quickPicker() {
    if (!m_quickPicker)
        m_quickPicker = std::make_unique<QuickPickerController>(
            m_parts.store, m_parts.statusBoard, m_parts.windows,
            [this](const Snippet& snippet) { pasteSnippet(snippet.id, store()); },
            &QuickPickerController::liveAnnounce);
    return *m_quickPicker;
}

void AppServices::pasteSnippet(const QUuid& id, const SnippetStore& store) {
    pasteService().pasteSnippet(id, store);
}

void AppServices::connectTray(MenuBarView& view) {
    view.orderOutQuickPicker = [this] { quickPicker().orderOut(); };
    view.quickPickerIsKeyWindow = [this] { return quickPicker().isKeyWindow(); };
    view.paste = [this](const QUuid& id, SnippetStore& library) { pasteSnippet(id, library); };
}
