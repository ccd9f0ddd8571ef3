#include "platform/x11/X11HotKeyBackend.h"

#include "platform/KeyPositionTable.h"
#include "platform/ShortcutModifiers.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGlobal>
#include <algorithm>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace {

// Qt installs an X error handler that drops every error, so a grab taken by another client would look
// like a success. Our handler is installed only around our own grab requests and their sync.
Display* grabbingDisplay = nullptr;
int grabError = Success;
XErrorHandler previousErrorHandler = nullptr;

int recordGrabError(Display* display, XErrorEvent* error) {
    if (display != grabbingDisplay || error->request_code != X_GrabKey)
        return previousErrorHandler != nullptr ? previousErrorHandler(display, error) : 0;
    if (grabError == Success)
        grabError = error->error_code;
    return 0;
}

unsigned x11Modifiers(int carbonModifiers) {
    unsigned mask = 0;
    if (carbonModifiers & ShortcutModifiers::command)
        mask |= Mod4Mask;
    if (carbonModifiers & ShortcutModifiers::shift)
        mask |= ShiftMask;
    if (carbonModifiers & ShortcutModifiers::option)
        mask |= Mod1Mask;
    if (carbonModifiers & ShortcutModifiers::control)
        mask |= ControlMask;
    return mask;
}

int carbonModifiers(unsigned x11State) {
    int mask = 0;
    if (x11State & Mod4Mask)
        mask |= ShortcutModifiers::command;
    if (x11State & ShiftMask)
        mask |= ShortcutModifiers::shift;
    if (x11State & Mod1Mask)
        mask |= ShortcutModifiers::option;
    if (x11State & ControlMask)
        mask |= ShortcutModifiers::control;
    return mask;
}

constexpr std::uint8_t xkbNewKeyboardNotify = XkbNewKeyboardNotify;

} // namespace

X11HotKeyBackend::X11HotKeyBackend() {
    if (!isX11Available())
        return;
    m_display = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
    m_rootWindow = DefaultRootWindow(m_display);
    m_numLockMask = numLockMask();
    int opcode = 0, eventBase = 0, errorBase = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (XkbQueryExtension(m_display, &opcode, &eventBase, &errorBase, &major, &minor))
        m_xkbEventBase = eventBase;
    m_ownKeystrokesWindow = XCreateWindow(m_display, m_rootWindow, -1, -1, 1, 1, 0, CopyFromParent, InputOnly,
                                          CopyFromParent, 0, nullptr);
    m_ownKeystrokesPosted = XInternAtom(m_display, ownKeystrokesPostedAtom, False);
    XFlush(m_display);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11HotKeyBackend::~X11HotKeyBackend() {
    if (m_display == nullptr)
        return;
    for (const Combination& combination : registeredCombinations())
        ungrab(combination);
    XDestroyWindow(m_display, m_ownKeystrokesWindow);
    XFlush(m_display);
}

unsigned long X11HotKeyBackend::beginOwnKeystrokes() {
    if (m_display == nullptr)
        return 0;
    ++m_ownKeystrokesPending;
    return m_ownKeystrokesWindow;
}

void X11HotKeyBackend::abandonOwnKeystrokes() {
    if (m_ownKeystrokesPending > 0)
        --m_ownKeystrokesPending;
}

bool X11HotKeyBackend::isX11Available() {
    // The offscreen platform also answers the X11 interface, so the platform name decides first.
    if (qGuiApp == nullptr || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr && x11->display() != nullptr;
}

bool X11HotKeyBackend::hasKeyPosition(int keyCode) const {
    return KeyPositionTable::x11KeyCode(keyCode).has_value();
}

HotKeyBackend::Outcome X11HotKeyBackend::grab(Combination combination) {
    if (m_display == nullptr)
        return Outcome::refused;
    const int keyCode = *KeyPositionTable::x11KeyCode(combination.keyCode);
    const unsigned modifiers = x11Modifiers(combination.modifiers);
    const std::vector<unsigned> variants = lockVariants();

    grabbingDisplay = m_display;
    grabError = Success;
    previousErrorHandler = XSetErrorHandler(recordGrabError);
    for (unsigned lock : variants)
        XGrabKey(m_display, keyCode, modifiers | lock, m_rootWindow, False, GrabModeAsync, GrabModeAsync);
    XSync(m_display, False);
    const int error = grabError;
    if (error != Success) {
        // Gives back the variants that did succeed; ungrabbing never touches another client's grab.
        for (unsigned lock : variants)
            XUngrabKey(m_display, keyCode, modifiers | lock, m_rootWindow);
        XSync(m_display, False);
    }
    XSetErrorHandler(previousErrorHandler);
    grabbingDisplay = nullptr;

    if (error == Success)
        return Outcome::registered;
    return error == BadAccess ? Outcome::taken : Outcome::refused;
}

void X11HotKeyBackend::ungrab(Combination combination) {
    if (m_display == nullptr)
        return;
    const int keyCode = *KeyPositionTable::x11KeyCode(combination.keyCode);
    const unsigned modifiers = x11Modifiers(combination.modifiers);
    for (unsigned lock : lockVariants())
        XUngrabKey(m_display, keyCode, modifiers | lock, m_rootWindow);
    XFlush(m_display);
}

bool X11HotKeyBackend::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (m_display == nullptr || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const std::uint8_t type = event->response_type & 0x7f;
    if (type == XCB_KEY_PRESS) {
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
        if (key->event == m_rootWindow)
            handleKeyPress(key->detail, key->state, key->time);
    } else if (type == XCB_KEY_RELEASE) {
        const auto* key = reinterpret_cast<const xcb_key_release_event_t*>(event);
        if (key->event == m_rootWindow)
            m_lastRelease = {key->detail, key->time};
    } else if (type == XCB_CLIENT_MESSAGE) {
        const auto* posted = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (posted->window == m_ownKeystrokesWindow && posted->type == m_ownKeystrokesPosted) {
            // Sent after the keystrokes on the poster's connection, so it arrives after whatever they set
            // off.
            abandonOwnKeystrokes();
            return true;
        }
    } else if (type == XCB_MAPPING_NOTIFY ||
               (m_xkbEventBase >= 0 && type == m_xkbEventBase && event->pad0 == xkbNewKeyboardNotify)) {
        // A client that uses XKB, as Qt does, gets no core notice when a new keymap is loaded.
        handleMappingChange();
    }
    // Qt still sees every event: it keeps its server time and keyboard state from them.
    return false;
}

void X11HotKeyBackend::handleKeyPress(std::uint8_t keyCode, std::uint16_t state, std::uint32_t time) {
    // A passive grab turns into a grab of the whole keyboard on its press. End it now, or the keystrokes
    // posted for the paste would come back to us instead of reaching the focused window.
    XUngrabKeyboard(m_display, time);
    XFlush(m_display);
    const bool isAutoRepeat = isRepeatOfHeldKey(keyCode, time);
    m_lastRelease = {};
    m_lastPress = {keyCode, time};
    const std::optional<int> carbonKeyCode = KeyPositionTable::carbonKeyCode(keyCode);
    // Delivered right here, inside Qt's handling of the native event: a turn of the event loop in between
    // would delay the paste. A press set off by the program's own keystrokes is never delivered.
    if (!isAutoRepeat && carbonKeyCode && m_ownKeystrokesPending == 0)
        deliverPress({*carbonKeyCode, carbonModifiers(state)});
    // The server has let go before anyone outside this handler hears of the press. Waited for only now: the
    // paste starts at once, and its keystrokes follow a wait of their own, on this side of the sync.
    XSync(m_display, False);
}

bool X11HotKeyBackend::isRepeatOfHeldKey(std::uint8_t keyCode, std::uint32_t time) {
    // The server repeats a held key as a release and a press with one timestamp. A fresh press in the same
    // millisecond as the release looks the same, but the server repeats a key only once it has been down
    // for the repeat delay, and then every repeat interval: a press sooner after the last one is fresh.
    if (m_lastRelease.keyCode != keyCode || m_lastRelease.time != time)
        return false;
    unsigned delay = 0, interval = 0;
    // Asked each time: the user may have changed the rate.
    if (!XkbGetAutoRepeatRate(m_display, XkbUseCoreKbd, &delay, &interval))
        return true;
    const std::uint32_t sinceLastPress = time - m_lastPress.time;
    return m_lastPress.keyCode != keyCode || sinceLastPress >= std::min(delay, interval);
}

void X11HotKeyBackend::handleMappingChange() {
    // Keys are grabbed by position, so only a Num Lock that moved to another modifier needs new grabs.
    const unsigned newNumLockMask = numLockMask();
    if (newNumLockMask == m_numLockMask)
        return;
    const std::vector<Combination> combinations = registeredCombinations();
    for (const Combination& combination : combinations)
        ungrab(combination);
    m_numLockMask = newNumLockMask;
    for (const Combination& combination : combinations) {
        if (grab(combination) != Outcome::registered)
            reportLost(combination);
    }
}

std::vector<unsigned> X11HotKeyBackend::lockVariants() const {
    std::vector<unsigned> variants{0, LockMask};
    if (m_numLockMask != 0) {
        variants.push_back(m_numLockMask);
        variants.push_back(m_numLockMask | LockMask);
    }
    return variants;
}

unsigned X11HotKeyBackend::numLockMask() const {
    // Read from the server each time: Xlib's keymap cache is never refreshed on a connection Qt reads.
    int minKeyCode = 0, maxKeyCode = 0, symbolsPerKey = 0;
    XDisplayKeycodes(m_display, &minKeyCode, &maxKeyCode);
    KeySym* symbols =
        XGetKeyboardMapping(m_display, KeyCode(minKeyCode), maxKeyCode - minKeyCode + 1, &symbolsPerKey);
    XModifierKeymap* modifierMap = XGetModifierMapping(m_display);
    unsigned mask = 0;
    if (symbols != nullptr && modifierMap != nullptr) {
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int slot = 0; slot < modifierMap->max_keypermod; ++slot) {
                const int keyCode = modifierMap->modifiermap[modifier * modifierMap->max_keypermod + slot];
                if (keyCode < minKeyCode || keyCode > maxKeyCode)
                    continue;
                const KeySym* keySyms = symbols + (keyCode - minKeyCode) * symbolsPerKey;
                if (std::find(keySyms, keySyms + symbolsPerKey, KeySym(XK_Num_Lock)) !=
                    keySyms + symbolsPerKey)
                    mask |= 1u << modifier;
            }
        }
    }
    if (modifierMap != nullptr)
        XFreeModifiermap(modifierMap);
    if (symbols != nullptr)
        XFree(symbols);
    return mask;
}
