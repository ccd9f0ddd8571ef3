#pragma once

#include "platform/HotKeyBackend.h"

#include <set>
#include <utility>

// A hot-key backend in memory, for tests: combinations can be marked as held by another application,
// and presses are simulated. Presses are delivered at once, inside press().
class FakeHotKeyBackend : public HotKeyBackend {
    Q_OBJECT
public:
    using HotKeyBackend::HotKeyBackend;

    // While taken, grabbing the combination fails as taken.
    void setTakenByOtherApplication(int keyCode, int modifiers, bool taken);
    // The user presses the combination; it reaches its owner when it is registered.
    void press(int keyCode, int modifiers);
    bool isGrabbed(int keyCode, int modifiers) const;
    // Every attempt to grab a combination system-wide, successful or not.
    int grabRequestCount() const { return m_grabRequestCount; }

protected:
    // The live backend's rule: keys with a place on the keyboard.
    bool hasKeyPosition(int keyCode) const override;
    Outcome grab(Combination combination) override;
    void ungrab(Combination combination) override;

private:
    std::set<std::pair<int, int>> m_takenByOthers;
    std::set<std::pair<int, int>> m_grabbed;
    int m_grabRequestCount = 0;
};
