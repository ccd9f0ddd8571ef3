/*
 * Keeps two sets of key code and modifier pairs, one for combinations held by others and one for
 * those grabbed here. grab() checks the first before it adds to the second, while press() hands
 * the combination to deliverPress() without consulting either.
 */
#include "tests/support/fakes/FakeHotKeyBackend.h"

#include "platform/KeyPositionTable.h"

void FakeHotKeyBackend::setTakenByOtherApplication(int keyCode, int modifiers, bool taken) {
    if (taken)
        m_takenByOthers.insert({keyCode, modifiers});
    else
        m_takenByOthers.erase({keyCode, modifiers});
}

void FakeHotKeyBackend::press(int keyCode, int modifiers) {
    deliverPress({keyCode, modifiers});
}

bool FakeHotKeyBackend::isGrabbed(int keyCode, int modifiers) const {
    return m_grabbed.contains({keyCode, modifiers});
}

bool FakeHotKeyBackend::hasKeyPosition(int keyCode) const {
    return KeyPositionTable::x11KeyCode(keyCode).has_value();
}

HotKeyBackend::Outcome FakeHotKeyBackend::grab(Combination combination) {
    // Counted before the check, so a refused attempt is included.
    ++m_grabRequestCount;
    const std::pair key{combination.keyCode, combination.modifiers};
    if (m_takenByOthers.contains(key))
        return Outcome::taken;
    m_grabbed.insert(key);
    return Outcome::registered;
}

void FakeHotKeyBackend::ungrab(Combination combination) {
    m_grabbed.erase({combination.keyCode, combination.modifiers});
}
