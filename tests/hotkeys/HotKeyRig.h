#pragma once

#include "hotkeys/HotKeyManager.h"
#include "hotkeys/QuickPickerShortcut.h"
#include "hotkeys/SnippetsShortcut.h"
#include "library/Snippet.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "tests/hotkeys/LosingHotKeyBackend.h"
#include "tests/support/TestLibrary.h"
#include "tests/support/TestSnippet.h"
#include "tests/support/fakes/ManualScheduler.h"

#include <QTemporaryDir>
#include <optional>
#include <vector>

namespace keys {
constexpr qint64 a = 0, s = 1, j = 38, k = 40, p = 35, v = 9, space = 49;
constexpr qint64 command = Snippet::commandModifier, shift = Snippet::shiftModifier,
                 option = Snippet::optionModifier, control = Snippet::controlModifier;
} // namespace keys

// The three hot-key owners on one in-memory backend, with a library in a temporary folder and a status
// board of their own. Presses reach an owner once the scheduler runs what is due.
struct HotKeyRig : TestLibrary {
    LosingHotKeyBackend backend;
    HotKeyManager manager{backend, board, *store, [this] { return picker.registeredShortcut(); }};
    SnippetsShortcut window{backend, scheduler, manager, [this] { return store->snippets(); }};
    QuickPickerShortcut picker{backend, scheduler, manager, [this] { return store->snippets(); }};
    std::vector<QUuid> pasted;

    HotKeyRig() {
        manager.pasteSnippet = [this](const QUuid& id, SnippetStore&) { pasted.push_back(id); };
    }

    // Puts `snippets` in the library and registers their hot keys, as the launch subscription does.
    void setLibrary(const QList<Snippet>& snippets) {
        store->setSnippets(snippets);
        manager.registerSnippets(store->snippets());
    }

    void press(qint64 keyCode, qint64 modifiers) {
        backend.press(int(keyCode), int(modifiers));
        scheduler.runDue();
    }

    // The hot-key number registered for the combination, or 0.
    quint32 numberOf(qint64 keyCode, qint64 modifiers) const {
        for (const auto& [number, combo] : manager.registeredCombos()) {
            if (combo.keyCode == keyCode && combo.modifiers == modifiers)
                return number;
        }
        return 0;
    }
};
