#include "hotkeys/SnippetsShortcut.h"

#include "hotkeys/HotKeyManager.h"
#include "library/SnippetStore.h"
#include "platform/LiveScheduler.h"
#include "platform/X11HotKeyBackend.h"
#include "preferences/PreferencesModel.h"

SnippetsShortcut::SnippetsShortcut(HotKeyBackend& backend, Scheduler& scheduler, const HotKeyManager& hotKeys,
                                   std::function<QList<Snippet>()> snippets, QObject* parent)
    : ShortcutHotKey({signature, QStringLiteral("WindowShortcut"), QStringLiteral("window")}, backend,
                     scheduler, hotKeys, std::move(snippets), parent) {}

SnippetsShortcut& SnippetsShortcut::shared() {
    static SnippetsShortcut* const shortcut = [] {
        auto* created =
            new SnippetsShortcut(X11HotKeyBackend::shared(), LiveScheduler::shared(), HotKeyManager::shared(),
                                 [] { return SnippetStore::shared().snippets(); });
        // A hot key lost to a keyboard change is reported like a refused one.
        QObject::connect(created, &ShortcutHotKey::registrationLost, created, [](const QString& message) {
            PreferencesModel::shared().setShortcutError(message);
        });
        return created;
    }();
    return *shortcut;
}
