/*
 * Keeps the list of which id holds which combination and leaves the grabbing itself to the
 * subclass. registerHotKey adds an entry only after grab has succeeded, and deliverPress and
 * reportLost search the list to turn a combination back into its id. Ids and combinations are both
 * unique in it, so the first match is the only one.
 */
#include "platform/HotKeyBackend.h"

#include "platform/ShortcutModifiers.h"

#include <algorithm>

HotKeyBackend::HotKeyBackend(QObject* parent) : QObject(parent) {}

HotKeyBackend::Outcome HotKeyBackend::registerHotKey(int keyCode, int modifiers, HotKeyID hotKeyID) {
    if (!hasKeyPosition(keyCode) || (quint32(modifiers) & ~ShortcutModifiers::all) != 0)
        return Outcome::refused;
    const Combination combination{keyCode, modifiers};
    for (const Registration& registration : m_registrations) {
        // Both tests are made entry by entry: when the id and the combination match different
        // entries, the earlier entry decides between refused and taken.
        if (registration.hotKeyID == hotKeyID)
            return Outcome::refused;
        if (registration.combination == combination)
            return Outcome::taken;
    }
    const Outcome outcome = grab(combination);
    if (outcome == Outcome::registered)
        m_registrations.push_back({combination, hotKeyID});
    return outcome;
}

void HotKeyBackend::unregisterHotKey(HotKeyID hotKeyID) {
    const auto found = std::find_if(m_registrations.begin(), m_registrations.end(),
                                    [&](const Registration& r) { return r.hotKeyID == hotKeyID; });
    if (found == m_registrations.end())
        return;
    // Copied first, because the erase invalidates the iterator. The entry is already gone when
    // ungrab runs, so registeredCombinations no longer lists it there.
    const Combination combination = found->combination;
    m_registrations.erase(found);
    ungrab(combination);
}

void HotKeyBackend::deliverPress(Combination combination) {
    const auto found = std::find_if(m_registrations.begin(), m_registrations.end(),
                                    [&](const Registration& r) { return r.combination == combination; });
    if (found != m_registrations.end())
        emit hotKeyPressed(found->hotKeyID.signature, found->hotKeyID.id);
}

void HotKeyBackend::reportLost(Combination combination) {
    for (const Registration& registration : m_registrations) {
        if (registration.combination == combination)
            emit hotKeyLost(registration.hotKeyID.signature, registration.hotKeyID.id);
    }
}

// A copy in order of registration, which stays valid if the list changes while the caller walks
// it.
std::vector<HotKeyBackend::Combination> HotKeyBackend::registeredCombinations() const {
    std::vector<Combination> combinations;
    combinations.reserve(m_registrations.size());
    for (const Registration& registration : m_registrations)
        combinations.push_back(registration.combination);
    return combinations;
}
