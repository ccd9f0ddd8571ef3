#pragma once

#include "hotkeys/WindowShortcut.h"
#include "library/Snippet.h"
#include "platform/HotKeyBackend.h"

#include <QHashFunctions>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWindow>
#include <compare>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class SnippetStore;
class StatusCenter;

// Turns the shortcuts stored on snippets into global hot keys and a press of one into a paste of its
// snippet. One hot key per distinct valid combination; the first snippet in library order that carries a
// combination owns it. The problems found are published on the status board.
class HotKeyManager : public QObject {
    Q_OBJECT
public:
    static constexpr quint32 signature = HotKeyBackend::fourCharCode("Keyq");

    struct Combo {
        qint64 keyCode = 0;
        qint64 modifiers = 0;
        auto operator<=>(const Combo&) const = default;
    };

    // One snippet's shortcut; the set of them over the library decides whether to register again.
    struct Shortcut {
        QUuid id;
        std::optional<qint64> keyCode;
        std::optional<qint64> modifiers;
        bool operator==(const Shortcut&) const = default;
        friend size_t qHash(const Shortcut& shortcut, size_t seed = 0) {
            return qHashMulti(seed, shortcut.id, shortcut.keyCode.has_value(), shortcut.keyCode.value_or(0),
                              shortcut.modifiers.has_value(), shortcut.modifiers.value_or(0));
        }
    };

    // `quickPickerShortcut` answers the combination the Quick Picker holds now; no snippet may take it.
    // Presses without a store of their own paste from `store`.
    HotKeyManager(HotKeyBackend& backend, StatusCenter& statusCenter, SnippetStore& store,
                  std::function<std::optional<WindowShortcut>()> quickPickerShortcut,
                  QObject* parent = nullptr);

    // Validates every snippet's shortcut (library order), registers the valid combinations again unless the
    // shortcuts are unchanged and nothing failed last time, and publishes the problem sets.
    void registerSnippets(const QList<Snippet>& snippets);
    // A press of hot key `number`; checked against the current registration and snippet before pasting.
    void hotKeyPressed(quint32 number, SnippetStore* store = nullptr);
    // True when a shortcut recorder capturing in the focused window of the active application takes the
    // combination; the press must then do nothing else.
    bool captureIfRecording(qint64 keyCode, qint64 modifiers) const;

    const std::map<quint32, Combo>& registeredCombos() const { return m_registeredCombos; }
    const std::map<Combo, HotKeyBackend::Outcome>& registrationErrors() const { return m_registrationErrors; }
    // The number the status board and the diagnostic report give a failed registration: -9878 for a
    // combination already held, -50 for a refused one.
    static qint64 reportedErrorCode(HotKeyBackend::Outcome outcome);
    quint32 nextID() const { return m_nextID; }

    // Set and cleared by a shortcut recorder while it captures; it clears them only while captureID is
    // still its own.
    std::optional<QUuid> captureID;
    QPointer<QWindow> captureWindow;
    std::function<bool(int keyCode, int modifiers)> captureHook;

    // Pastes the snippet `id` of the store; does nothing until the paste service is wired in.
    std::function<void(const QUuid& id, SnippetStore& store)> pasteSnippet = [](const QUuid&, SnippetStore&) {
    };
    // Hides the Quick Picker panel before a paste; then a paste goes ahead only when the panel is not the
    // focused window, so the text never lands in the panel.
    std::function<void()> orderOutQuickPicker = [] {};
    // The sound of a combination a shortcut recorder refuses; silent until the composition root sets it.
    std::function<void()> refusalBeep = [] {};
    std::function<bool()> quickPickerIsKeyWindow = [] { return false; };

private:
    using Wanted = std::vector<std::pair<Combo, QUuid>>;

    void registerAll(const Wanted& wanted);
    void publish(const QSet<QUuid>& duplicate, const QSet<QUuid>& invalid);
    bool dismissQuickPicker();
    void handleLost(quint32 number);

    HotKeyBackend& m_backend;
    StatusCenter& m_statusCenter;
    SnippetStore& m_store;
    std::function<std::optional<WindowShortcut>()> m_quickPickerShortcut;

    std::vector<HotKeyBackend::HotKeyID> m_refs;
    std::map<quint32, QUuid> m_snippetIDs;
    std::map<quint32, Combo> m_registeredCombos;
    std::map<Combo, HotKeyBackend::Outcome> m_registrationErrors;
    quint32 m_nextID = 0;
    // The set of every snippet's Shortcut, kept in two parts: the snippets with some part of a shortcut,
    // and the ids of those without one, sorted and unique, which take a fraction of the memory.
    struct Fingerprint {
        QSet<Shortcut> withShortcut;
        std::vector<QUuid> idsWithoutShortcut;
        bool operator==(const Fingerprint&) const = default;
    };
    std::optional<Fingerprint> m_shortcuts;
    // The claimants of the last registerSnippets call, in library order.
    Wanted m_wanted;
};
