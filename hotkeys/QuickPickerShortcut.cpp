#include "hotkeys/QuickPickerShortcut.h"

#include "hotkeys/HotKeyManager.h"
#include "library/SnippetStore.h"
#include "platform/LiveScheduler.h"
#include "platform/X11HotKeyBackend.h"
#include "preferences/PreferencesModel.h"
#include "quick_picker/QuickPickerController.h"

QuickPickerShortcut::QuickPickerShortcut(HotKeyBackend& backend, Scheduler& scheduler,
                                         const HotKeyManager& hotKeys,
                                         std::function<QList<Snippet>()> snippets, QObject* parent)
    : ShortcutHotKey({signature, QStringLiteral("QuickPickerShortcut"), QStringLiteral("Quick Picker")},
                     backend, scheduler, hotKeys, std::move(snippets), parent) {}

QuickPickerShortcut& QuickPickerShortcut::shared() {
    static QuickPickerShortcut* const shortcut = [] {
        auto* created = new QuickPickerShortcut(X11HotKeyBackend::shared(), LiveScheduler::shared(),
                                                HotKeyManager::shared(),
                                                [] { return SnippetStore::shared().snippets(); });
        // A hot key lost to a keyboard change is reported like a refused one.
        QObject::connect(created, &ShortcutHotKey::registrationLost, created, [](const QString& message) {
            PreferencesModel::shared().setShortcutError(message);
        });
        // The panel and its controller come into being with the first press.
        QObject::connect(created, &ShortcutHotKey::pressed, created,
                         [] { QuickPickerController::shared().toggle(); });
        return created;
    }();
    return *shortcut;
}
