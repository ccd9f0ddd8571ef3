#pragma once

#include <QObject>
#include <vector>

// System-wide hot keys for the whole program. Combinations are stored key codes and modifier masks
// (ShortcutModifiers);
// each registration carries a hot-key id (a four-character owner signature and the owner's number) that a
// press reports back. All owners share one backend, so a combination held by one of them is refused to
// the others just as one held by another application is.
class HotKeyBackend : public QObject {
    Q_OBJECT
public:
    struct HotKeyID {
        quint32 signature = 0;
        quint32 id = 0;
        bool operator==(const HotKeyID&) const = default;
    };

    // What became of a registration.
    enum class Outcome {
        registered,
        // This program or another application already holds the combination.
        taken,
        // A key without a position, a modifier outside the four, a hot-key id that is already registered, or
        // a system that cannot grab keys.
        refused,
    };

    static constexpr quint32 fourCharCode(const char (&code)[5]) {
        return quint32(quint8(code[0])) << 24 | quint32(quint8(code[1])) << 16 |
               quint32(quint8(code[2])) << 8 | quint32(quint8(code[3]));
    }

    explicit HotKeyBackend(QObject* parent = nullptr);

    // Registered when the combination now belongs to hotKeyID.
    Outcome registerHotKey(int keyCode, int modifiers, HotKeyID hotKeyID);
    // Frees the combination registered under hotKeyID; an unknown id is ignored.
    void unregisterHotKey(HotKeyID hotKeyID);

signals:
    // A registered combination was pressed; on the main thread, once per press, possibly from within Qt's
    // handling of the key event: a receiver that opens windows or runs an event loop does so on a later turn.
    void hotKeyPressed(quint32 signature, quint32 id);
    // A registered combination could not be taken again after the keyboard changed; its owner decides
    // what to tell the user.
    void hotKeyLost(quint32 signature, quint32 id);

protected:
    struct Combination {
        int keyCode = 0;
        int modifiers = 0;
        bool operator==(const Combination&) const = default;
    };

    // Whether the stored key code names a key the desktop can grab; others are refused before any grab.
    virtual bool hasKeyPosition(int keyCode) const = 0;
    // Takes the combination system-wide.
    virtual Outcome grab(Combination combination) = 0;
    virtual void ungrab(Combination combination) = 0;

    // Reports a press of the combination to whoever registered it; presses of others are dropped.
    void deliverPress(Combination combination);
    void reportLost(Combination combination);
    std::vector<Combination> registeredCombinations() const;

private:
    struct Registration {
        Combination combination;
        HotKeyID hotKeyID;
    };
    std::vector<Registration> m_registrations;
};
