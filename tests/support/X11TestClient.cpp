/*
 * Acts as a second X client that fakes key events through XTest, competes for grabs and changes
 * the server's keyboard state. It has its own connection, opened from DISPLAY, and its changing
 * methods end in XSync, so the server has processed the requests when they return. The key and
 * lock helpers build on pressKeys and releaseKeys, which take keycodes rather than keysyms.
 */
#include "tests/support/X11TestClient.h"

#include "platform/HotKeyBackend.h"
#include "platform/ShortcutModifiers.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <stdexcept>

namespace {

// Xlib's error handler is a plain function without user data, so it hands its result to grabKey
// through this variable.
int lastError = Success;

// Returning lets the program go on; Xlib's default handler would end it on a refused grab.
int recordError(Display*, XErrorEvent* error) {
    lastError = error->error_code;
    return 0;
}

} // namespace

X11TestClient::X11TestClient() : m_display(XOpenDisplay(nullptr)) {
    if (m_display == nullptr)
        throw std::runtime_error("The test client could not open the display.");
}

X11TestClient::~X11TestClient() {
    XCloseDisplay(m_display);
}

// The order is fixed whatever the bits' values: control and shift together give Control_L, then
// Shift_L.
std::vector<int> X11TestClient::modifierKeys(int carbonModifiers) const {
    std::vector<int> keys;
    const auto add = [&](int carbonBit, KeySym keySym) {
        if (carbonModifiers & carbonBit)
            keys.push_back(XKeysymToKeycode(m_display, keySym));
    };
    add(ShortcutModifiers::control, XK_Control_L);
    add(ShortcutModifiers::option, XK_Alt_L);
    add(ShortcutModifiers::shift, XK_Shift_L);
    add(ShortcutModifiers::command, XK_Super_L);
    return keys;
}

void X11TestClient::pressKeys(const std::vector<int>& keyCodes) {
    for (int keyCode : keyCodes)
        XTestFakeKeyEvent(m_display, unsigned(keyCode), True, CurrentTime);
    XSync(m_display, False);
}

void X11TestClient::releaseKeys(const std::vector<int>& keyCodes) {
    // Released in reverse, so the main key goes up while its modifiers are still held.
    for (auto keyCode = keyCodes.rbegin(); keyCode != keyCodes.rend(); ++keyCode)
        XTestFakeKeyEvent(m_display, unsigned(*keyCode), False, CurrentTime);
    XSync(m_display, False);
}

void X11TestClient::typeCombination(int x11KeyCode, int carbonModifiers) {
    std::vector<int> keys = modifierKeys(carbonModifiers);
    keys.push_back(x11KeyCode);
    pressKeys(keys);
    releaseKeys(keys);
}

int X11TestClient::grabKey(int x11KeyCode, unsigned x11Modifiers) {
    lastError = Success;
    const XErrorHandler previous = XSetErrorHandler(recordError);
    XGrabKey(m_display, x11KeyCode, x11Modifiers, DefaultRootWindow(m_display), False, GrabModeAsync,
             GrabModeAsync);
    // Errors arrive asynchronously. Syncing here brings a refusal in while recordError is still
    // installed; the result is Success or the X error code, such as BadAccess when another client
    // holds the key.
    XSync(m_display, False);
    XSetErrorHandler(previous);
    return lastError;
}

void X11TestClient::ungrabKey(int x11KeyCode, unsigned x11Modifiers) {
    XUngrabKey(m_display, x11KeyCode, x11Modifiers, DefaultRootWindow(m_display));
    XSync(m_display, False);
}

bool X11TestClient::canGrabKeyboard() {
    const int result = XGrabKeyboard(m_display, DefaultRootWindow(m_display), False, GrabModeAsync,
                                     GrabModeAsync, CurrentTime);
    // The grab was only a probe, so it is given up at once.
    XUngrabKeyboard(m_display, CurrentTime);
    XSync(m_display, False);
    return result == GrabSuccess;
}

void X11TestClient::setLocks(bool numLock, bool capsLock) {
    const auto toggleTo = [&](unsigned mask, bool on, KeySym keySym) {
        // A lock key flips the state, so it is pressed only when the current state differs from
        // the wanted one.
        if (((lockedModifiers() & mask) != 0) == on)
            return;
        const int key = XKeysymToKeycode(m_display, keySym);
        pressKeys({key});
        releaseKeys({key});
    };
    toggleTo(numLockMask(), numLock, XK_Num_Lock);
    toggleTo(LockMask, capsLock, XK_Caps_Lock);
}

unsigned X11TestClient::lockedModifiers() const {
    XkbStateRec state;
    XkbGetState(m_display, XkbUseCoreKbd, &state);
    return state.locked_mods;
}

unsigned X11TestClient::numLockMask() const {
    // The modifier map is asked of the server each time; the tests move Num Lock.
    const KeyCode numLock = XKeysymToKeycode(m_display, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(m_display);
    unsigned mask = 0;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int index = 0; index < map->max_keypermod; ++index) {
            // The map is a flat table with max_keypermod slots for each of eight modifiers. With 4
            // slots, modifier 4 owns entries 16 to 19, and a match there gives the mask 1 << 4 =
            // 16, which is Mod2Mask.
            if (map->modifiermap[modifier * map->max_keypermod + index] == numLock)
                mask |= 1u << modifier;
        }
    }
    XFreeModifiermap(map);
    return mask;
}

void X11TestClient::moveNumLockTo(unsigned modifierMask) {
    const KeyCode numLock = XKeysymToKeycode(m_display, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(m_display);
    // Num Lock leaves every row first, so it never counts as two modifiers. Xlib may return a
    // different map from each edit, hence the reassignment.
    for (int modifier = 0; modifier < 8; ++modifier)
        map = XDeleteModifiermapEntry(map, numLock, modifier);
    for (int modifier = 0; modifier < 8; ++modifier) {
        // Only a mask with exactly one of the low eight bits matches a row; 0 leaves Num Lock
        // bound to no modifier.
        if (modifierMask == (1u << modifier))
            map = XInsertModifiermapEntry(map, numLock, modifier);
    }
    XSetModifierMapping(m_display, map);
    XFreeModifiermap(map);
    XSync(m_display, False);
}

void X11TestClient::setAutoRepeat(bool on, unsigned delayMilliseconds, unsigned intervalMilliseconds) {
    if (on)
        XAutoRepeatOn(m_display);
    else
        XAutoRepeatOff(m_display);
    XkbSetAutoRepeatRate(m_display, XkbUseCoreKbd, delayMilliseconds, intervalMilliseconds);
    XSync(m_display, False);
}
