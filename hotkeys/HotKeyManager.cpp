/*
 * Keeps backend hot keys in step with the snippets' shortcuts and routes a press back to the
 * snippet it should paste. registerSnippets sorts the list into wanted, duplicate and invalid
 * shortcuts, registerAll swaps the registrations when needed, and publish writes the outcome to
 * the status center. The hot key number ties the state together: it is the key of both
 * m_registeredCombos and m_snippetIDs. A press is looked up by that number, offered to a capturing
 * recorder, checked against the snippet as it is now, and pasted only once the Quick Picker is out
 * of the way.
 */
#include "hotkeys/HotKeyManager.h"

#include "library/SnippetStore.h"
#include "library/StatusCenter.h"

#include <QGuiApplication>
#include <algorithm>
#include <limits>

HotKeyManager::HotKeyManager(HotKeyBackend& backend, StatusCenter& statusCenter, SnippetStore& store,
                             std::function<std::optional<WindowShortcut>()> quickPickerShortcut,
                             QObject* parent)
    : QObject(parent), m_backend(backend), m_statusCenter(statusCenter), m_store(store),
      m_quickPickerShortcut(std::move(quickPickerShortcut)) {
    connect(&m_backend, &HotKeyBackend::hotKeyPressed, this, [this](quint32 ownerSignature, quint32 number) {
        // Handled at once: the paste waits for nothing else, and it neither opens windows nor runs a loop.
        if (ownerSignature == signature)
            hotKeyPressed(number);
    });
    // The signature has to match because each owner counts its own numbers: number 1 can exist
    // here and under another signature too.
    connect(&m_backend, &HotKeyBackend::hotKeyLost, this, [this](quint32 ownerSignature, quint32 number) {
        if (ownerSignature == signature)
            handleLost(number);
    });
}

void HotKeyManager::registerSnippets(const QList<Snippet>& snippets) {
    Fingerprint fingerprint;
    std::map<Combo, QUuid> claimed;
    QSet<QUuid> duplicate;
    QSet<QUuid> invalid;
    Wanted wanted;
    for (const Snippet& snippet : snippets) {
        // Tests whether the optionals hold a value, so a stored key code of 0 still counts as a
        // shortcut.
        if (!snippet.keyCode && !snippet.modifiers) {
            fingerprint.idsWithoutShortcut.push_back(snippet.id);
            continue;
        }
        fingerprint.withShortcut.insert({snippet.id, snippet.keyCode, snippet.modifiers});
        // A half-filled shortcut is invalid, and testing for that first keeps the dereferences
        // from reading an empty optional.
        if (!snippet.keyCode || !snippet.modifiers ||
            !Snippet::isValidCombination(*snippet.keyCode, *snippet.modifiers)) {
            invalid.insert(snippet.id);
            continue;
        }
        const Combo combo{*snippet.keyCode, *snippet.modifiers};
        // The first snippet in the list keeps the combination. If A and B both carry it, A goes
        // into wanted and only B is marked duplicate.
        if (claimed.contains(combo)) {
            duplicate.insert(snippet.id);
            continue;
        }
        claimed.emplace(combo, snippet.id);
        wanted.emplace_back(combo, snippet.id);
    }

    // Vectors compare in order, so sorting makes a mere reordering of the library compare equal.
    // The fingerprint is kept until the shortcuts change, hence the trimmed capacity.
    std::vector<QUuid>& ids = fingerprint.idsWithoutShortcut;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    ids.shrink_to_fit();

    // m_shortcuts is empty before the first call and so matches nothing, which forces a first
    // registration. A single recorded error also forces a full retry, even with unchanged
    // shortcuts.
    if (m_shortcuts == fingerprint && m_registrationErrors.empty()) {
        // Same shortcuts, all registered: keep the hot keys and their numbers; only the claimant of a
        // combination may have moved.
        for (const auto& [number, combo] : m_registeredCombos) {
            // If A and B share a combination and B moves ahead of A, the hot key keeps its number
            // but now pastes B.
            const auto claimant = claimed.find(combo);
            if (claimant != claimed.end())
                m_snippetIDs[number] = claimant->second;
            else
                m_snippetIDs.erase(number);
        }
    } else {
        m_shortcuts = std::move(fingerprint);
        registerAll(wanted);
    }
    m_wanted = std::move(wanted);
    publish(duplicate, invalid);
}

// Releases every old hot key before asking for new ones, so a combination that stays in use is not
// still held by its old registration. m_nextID is not reset, so a press carrying an old number
// finds no entry.
void HotKeyManager::registerAll(const Wanted& wanted) {
    for (const HotKeyBackend::HotKeyID& ref : m_refs)
        m_backend.unregisterHotKey(ref);
    m_refs.clear();
    m_snippetIDs.clear();
    m_registeredCombos.clear();
    m_registrationErrors.clear();

    const std::optional<WindowShortcut> quickPicker = m_quickPickerShortcut();
    for (const auto& [combo, id] : wanted) {
        // Stops handing out numbers before the increment could wrap round to 0 and reuse old ones.
        if (m_nextID == std::numeric_limits<quint32>::max())
            continue;
        // A failed attempt uses up its number too: if the second of three fails in the first run,
        // 1 and 3 are registered and the next run starts at 4.
        const quint32 number = ++m_nextID;
        // The Quick Picker's combination is recorded as taken without asking the backend.
        if (quickPicker && quickPicker->keyCode == combo.keyCode &&
            quickPicker->modifiers == combo.modifiers) {
            m_registrationErrors[combo] = HotKeyBackend::Outcome::taken;
            continue;
        }
        const HotKeyBackend::HotKeyID ref{signature, number};
        const HotKeyBackend::Outcome outcome =
            m_backend.registerHotKey(int(combo.keyCode), int(combo.modifiers), ref);
        if (outcome != HotKeyBackend::Outcome::registered) {
            m_registrationErrors[combo] = outcome;
            continue;
        }
        // These three records describe the same hot key and must change together, as they do in
        // handleLost.
        m_refs.push_back(ref);
        m_snippetIDs[number] = id;
        m_registeredCombos[number] = combo;
    }
}

qint64 HotKeyManager::reportedErrorCode(HotKeyBackend::Outcome outcome) {
    // The numbers diagnostic reports have always carried.
    switch (outcome) {
    case HotKeyBackend::Outcome::registered:
        return 0;
    case HotKeyBackend::Outcome::taken:
        return -9878;
    case HotKeyBackend::Outcome::refused:
        return -50;
    }
    return 0;
}

void HotKeyManager::publish(const QSet<QUuid>& duplicate, const QSet<QUuid>& invalid) {
    QSet<QUuid> conflicted;
    qint64 code = 0;
    // Walks the claimants in library order, so the reported code belongs to the first failing one:
    // a taken combination followed by a refused one gives -9878.
    for (const auto& [combo, id] : m_wanted) {
        const auto error = m_registrationErrors.find(combo);
        if (error == m_registrationErrors.end())
            continue;
        conflicted.insert(id);
        if (code == 0)
            code = reportedErrorCode(error->second);
    }
    // Each value is set only when it differs from what the status center already holds.
    if (m_statusCenter.duplicateShortcutIDs() != duplicate)
        m_statusCenter.setDuplicateShortcutIDs(duplicate);
    if (m_statusCenter.invalidShortcutIDs() != invalid)
        m_statusCenter.setInvalidShortcutIDs(invalid);
    if (m_statusCenter.conflictedSnippetIDs() != conflicted)
        m_statusCenter.setConflictedSnippetIDs(conflicted);
    if (m_statusCenter.registrationErrorCode() != code)
        m_statusCenter.setRegistrationErrorCode(code);
}

void HotKeyManager::handleLost(quint32 number) {
    // The keyboard changed and the combination could not be taken back: from now on it counts as one that
    // failed to register, so the next registerSnippets call tries again.
    const auto found = m_registeredCombos.find(number);
    if (found == m_registeredCombos.end())
        return;
    // Copied because erasing the map entry below invalidates `found`.
    const Combo combo = found->second;
    const HotKeyBackend::HotKeyID ref{signature, number};
    m_backend.unregisterHotKey(ref);
    std::erase(m_refs, ref);
    m_registeredCombos.erase(found);
    m_snippetIDs.erase(number);
    m_registrationErrors[combo] = HotKeyBackend::Outcome::taken;
    // A lost hot key changes only the conflicts, so the duplicate and invalid sets are passed back
    // as they stand.
    publish(m_statusCenter.duplicateShortcutIDs(), m_statusCenter.invalidShortcutIDs());
}

void HotKeyManager::hotKeyPressed(quint32 number, SnippetStore* store) {
    const auto combo = m_registeredCombos.find(number);
    if (combo == m_registeredCombos.end())
        return;
    // Comes before the snippet lookup, so a recorder gets the combination even when no snippet
    // claims the number any more.
    if (captureIfRecording(combo->second.keyCode, combo->second.modifiers))
        return;
    SnippetStore& library = store != nullptr ? *store : m_store;
    const auto claimant = m_snippetIDs.find(number);
    if (claimant == m_snippetIDs.end())
        return;
    const QUuid id = claimant->second;
    const QList<Snippet>& snippets = library.snippets();
    const auto snippet = std::find_if(snippets.begin(), snippets.end(),
                                      [&](const Snippet& candidate) { return candidate.id == id; });
    if (snippet == snippets.end())
        return;
    // The snippet's shortcut may have changed while the old hot key is still registered.
    if (snippet->keyCode != combo->second.keyCode || snippet->modifiers != combo->second.modifiers)
        return;
    // Left until the snippet has passed every check, so a press that pastes nothing does not hide
    // the panel.
    if (!dismissQuickPicker())
        return;
    pasteSnippet(id, library);
}

bool HotKeyManager::captureIfRecording(qint64 keyCode, qint64 modifiers) const {
    if (QGuiApplication::applicationState() != Qt::ApplicationActive)
        return false;
    // The null test matters: with no capture window and no focused window, the two null pointers
    // would compare equal.
    if (captureWindow.isNull() || QGuiApplication::focusWindow() != captureWindow.data())
        return false;
    return captureHook && captureHook(int(keyCode), int(modifiers));
}

bool HotKeyManager::dismissQuickPicker() {
    // Hiding must precede the question, since the answer decides whether the paste may go ahead.
    orderOutQuickPicker();
    return !quickPickerIsKeyWindow();
}
