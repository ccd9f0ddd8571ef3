#pragma once

#include "tests/support/fakes/FakeHotKeyBackend.h"

// A fake backend that can also lose a grab, as the X11 one does when the keyboard changes under it.
class LosingHotKeyBackend : public FakeHotKeyBackend {
public:
    void loseGrab(int keyCode, int modifiers) { reportLost({keyCode, modifiers}); }
};
