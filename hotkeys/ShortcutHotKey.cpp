/*
 * Registers one combination at a time with the backend and turns its presses into the pressed
 * signal. registerShortcut releases the old hot key, validates the new combination and stores it
 * with a fresh number once the backend accepts it. Later presses and losses are matched against
 * that number, so events for an earlier registration are ignored. m_registeredShortcut and
 * m_registrationID are set and cleared together.
 */
#include "hotkeys/ShortcutHotKey.h"

#include "hotkeys/HotKeyManager.h"
#include "platform/Scheduler.h"

#include <QPointer>
#include <algorithm>

ShortcutHotKey::ShortcutHotKey(Owner owner, HotKeyBackend& backend, Scheduler& scheduler,
                               const HotKeyManager& hotKeys, std::function<QList<Snippet>()> snippets,
                               QObject* parent)
    : QObject(parent), m_owner(std::move(owner)), m_backend(backend), m_scheduler(scheduler),
      m_hotKeys(hotKeys), m_snippets(std::move(snippets)) {
    connect(&m_backend, &HotKeyBackend::hotKeyPressed, this, [this](quint32 signature, quint32 number) {
        if (signature != m_owner.signature)
            return;
        // The press is handled from the scheduler rather than inside the backend's signal. This
        // object may be destroyed before then, so the callback holds a QPointer and checks it.
        m_scheduler.after(0, [self = QPointer(this), number] {
            if (self)
                self->handlePress(number);
        });
    });
    connect(&m_backend, &HotKeyBackend::hotKeyLost, this, [this](quint32 signature, quint32 number) {
        if (signature == m_owner.signature)
            handleLost(number);
    });
}

QString ShortcutHotKey::registrationFailureMessage(qint64 keyCode, qint64 modifiers,
                                                   const QList<Snippet>& snippets, const QString& name) {
    const QString combination = Snippet::shortcutDisplayString(keyCode, modifiers);
    // An empty optional equals no value, so snippets without a full shortcut never match.
    const auto holder = std::find_if(snippets.begin(), snippets.end(), [&](const Snippet& snippet) {
        return snippet.keyCode == keyCode && snippet.modifiers == modifiers;
    });
    if (holder != snippets.end())
        return QStringLiteral("The %1 shortcut %2 couldn't be registered because the snippet \u201C%3\u201D "
                              "already uses it.")
            .arg(name, combination, holder->displayLabel());
    return QStringLiteral("The %1 shortcut %2 couldn't be registered. Another application may be using it.")
        .arg(name, combination);
}

// Does nothing to the backend when no hot key is held. The number must be read before it is reset.
void ShortcutHotKey::releaseRegistration() {
    if (m_registrationID)
        m_backend.unregisterHotKey({m_owner.signature, *m_registrationID});
    m_registeredShortcut.reset();
    m_registrationID.reset();
}

// An empty result means success, which includes clearing the shortcut with an empty argument.
// After any error nothing is registered.
std::optional<ShortcutError> ShortcutHotKey::registerShortcut(const std::optional<WindowShortcut>& shortcut) {
    releaseRegistration();
    if (!shortcut)
        return std::nullopt;
    // The paste chord sentence is used when there is one, otherwise the general one.
    if (!shortcut->isValid())
        return ShortcutError{m_owner.errorDomain, HotKeyBackend::Outcome::refused,
                             Snippet::pasteChordMessage(shortcut->keyCode, shortcut->modifiers)
                                 .value_or(invalidCombinationMessage)};
    // Numbers are not reused: if the first registration got 1, its replacement gets 2 and a
    // waiting press of 1 no longer matches.
    const quint32 number = ++m_nextID;
    const HotKeyBackend::Outcome outcome = m_backend.registerHotKey(
        int(shortcut->keyCode), int(shortcut->modifiers), {m_owner.signature, number});
    if (outcome != HotKeyBackend::Outcome::registered)
        return ShortcutError{
            m_owner.errorDomain, outcome,
            registrationFailureMessage(shortcut->keyCode, shortcut->modifiers, m_snippets(), m_owner.name)};
    m_registeredShortcut = shortcut;
    m_registrationID = number;
    return std::nullopt;
}

void ShortcutHotKey::handlePress(quint32 number) {
    // A press queued before a new registration carries the old number.
    if (!m_registeredShortcut || m_registrationID != number)
        return;
    // A capturing recorder takes the press, and pressed() is then not emitted.
    if (m_hotKeys.captureIfRecording(m_registeredShortcut->keyCode, m_registeredShortcut->modifiers))
        return;
    emit pressed();
}

void ShortcutHotKey::handleLost(quint32 number) {
    if (!m_registeredShortcut || m_registrationID != number)
        return;
    // Copied first, because releaseRegistration empties the optional and the message still needs
    // the combination.
    const WindowShortcut lost = *m_registeredShortcut;
    releaseRegistration();
    emit registrationLost(
        registrationFailureMessage(lost.keyCode, lost.modifiers, m_snippets(), m_owner.name));
}
