#pragma once

#include "hotkeys/ShortcutError.h"
#include "hotkeys/WindowShortcut.h"
#include "library/Snippet.h"
#include "platform/HotKeyBackend.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class HotKeyManager;
class Scheduler;

// One global shortcut of the program itself, held under its own signature and numbered by its own counter.
// At most one hot key is registered at a time.
class ShortcutHotKey : public QObject {
    Q_OBJECT
public:
    struct Owner {
        quint32 signature = 0;
        // Domain of the errors, named after the owning type.
        QString errorDomain;
        // Names the shortcut in the refusal sentence ("window", "Quick Picker").
        QString name;
    };

    static inline const QString invalidCombinationMessage =
        QStringLiteral("Choose a shortcut with Ctrl, Alt or Super.");

    // The sentence that refuses the `name` shortcut ("window", "Quick Picker"): it names the first snippet of
    // `snippets` that carries the combination, or says that another application may be using it.
    static QString registrationFailureMessage(qint64 keyCode, qint64 modifiers,
                                              const QList<Snippet>& snippets, const QString& name);

    // `snippets` gives the library, to name a snippet that already holds a refused combination.
    ShortcutHotKey(Owner owner, HotKeyBackend& backend, Scheduler& scheduler, const HotKeyManager& hotKeys,
                   std::function<QList<Snippet>()> snippets, QObject* parent = nullptr);

    // Replaces the registration; the previous hot key is released first, also when the new one fails.
    std::optional<ShortcutError> registerShortcut(const std::optional<WindowShortcut>& shortcut);
    // A press of the hot key numbered `number`, on the main thread.
    void handlePress(quint32 number);

    // Set only while registered.
    const std::optional<WindowShortcut>& registeredShortcut() const { return m_registeredShortcut; }
    const std::optional<quint32>& registrationID() const { return m_registrationID; }
    quint32 nextID() const { return m_nextID; }

signals:
    // The registered shortcut was pressed and no shortcut recorder took it.
    void pressed();
    // The keyboard changed and the hot key could not be taken back; nothing is registered any more.
    void registrationLost(const QString& message);

private:
    void handleLost(quint32 number);
    void releaseRegistration();

    Owner m_owner;
    HotKeyBackend& m_backend;
    Scheduler& m_scheduler;
    const HotKeyManager& m_hotKeys;
    std::function<QList<Snippet>()> m_snippets;
    std::optional<WindowShortcut> m_registeredShortcut;
    std::optional<quint32> m_registrationID;
    quint32 m_nextID = 0;
};
