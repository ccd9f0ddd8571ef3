/*
 * Runs X11HotKeyBackend against a second X client that types, holds keys, takes grabs of its own
 * and moves Num Lock. A press typed by that client comes back as hotKeyPressed, which the fixture
 * appends to one list that the tests wait on and compare. Two native event filters watch Qt's own
 * connection, so that a test can tell when a repeat or a mapping change has reached this process.
 * The tests share one server, so each starts with auto-repeat off and restores locks, mapping and
 * auto-repeat when it ends.
 */
#include "platform/x11/X11HotKeyBackend.h"

#include "platform/KeyPositionTable.h"
#include "platform/ShortcutModifiers.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/X11TestClient.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace {

constexpr quint32 snippetsOwner = HotKeyBackend::fourCharCode("Keyq");
constexpr quint32 pickerOwner = HotKeyBackend::fourCharCode("Pick");
constexpr int command = ShortcutModifiers::command;
constexpr int shift = ShortcutModifiers::shift;
constexpr int option = ShortcutModifiers::option;
constexpr int control = ShortcutModifiers::control;
// Carbon key codes, as the backend takes them. The X client needs the server's own codes, which
// x11Key() supplies.
constexpr int keyV = 9;
constexpr int keyB = 11;
constexpr int keyF5 = 96;
constexpr int keypad1 = 83;
// Repeats of a held key the server sends before the test lets go.
constexpr int repeats = 5;

// The result is dereferenced unchecked, so this is only for keys the table knows.
int x11Key(int carbonKeyCode) {
    return *KeyPositionTable::x11KeyCode(carbonKeyCode);
}

// Notices when Qt's connection is told that the modifier mapping changed.
class ModifierMappingWatcher : public QAbstractNativeEventFilter {
public:
    bool seen = false;

    // The mask drops the top bit of the type, which marks events sent by another client. The type
    // name is tested first, so the message is read as an xcb event only when it is one. Returning
    // false lets the event travel on to Qt and the other filters.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (eventType == "xcb_generic_event_t" && (event->response_type & 0x7f) == XCB_MAPPING_NOTIFY &&
            reinterpret_cast<const xcb_mapping_notify_event_t*>(event)->request == XCB_MAPPING_MODIFIER)
            seen = true;
        return false;
    }
};

// Counts the presses of one key that reach Qt's connection on the root window, the server's repeats included.
class RootKeyPressCounter : public QAbstractNativeEventFilter {
public:
    explicit RootKeyPressCounter(int x11KeyCode) : m_keyCode(x11KeyCode) {}

    // The first press counts too, so a key that has repeated five times stands at six.
    int presses = 0;

    // Compares the key code alone, whatever modifiers or locks are down, and like the watcher
    // above swallows nothing.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (eventType == "xcb_generic_event_t" && (event->response_type & 0x7f) == XCB_KEY_PRESS &&
            reinterpret_cast<const xcb_key_press_event_t*>(event)->detail == m_keyCode)
            ++presses;
        return false;
    }

private:
    int m_keyCode;
};

} // namespace

class X11HotKeyBackendTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(X11HotKeyBackend::isX11Available());
        // Read before a test can move Num Lock, so that TearDown knows where to put it back.
        m_originalNumLockMask = client.numLockMask();
        // A key that stays down for a while then gives one press; the tests about repeats switch
        // it on themselves.
        client.setAutoRepeat(false);
        QObject::connect(&backend, &HotKeyBackend::hotKeyPressed, [this](quint32 signature, quint32 id) {
            presses.push_back({signature, id});
        });
    }

    void TearDown() override {
        client.setLocks(false, false);
        // The mapping is touched only if the test changed it, which spares the other tests a
        // needless mapping notification.
        if (client.numLockMask() != m_originalNumLockMask)
            client.moveNumLockTo(m_originalNumLockMask);
        client.setAutoRepeat(true);
    }

    // Returns as soon as the list is long enough, so it also succeeds with more presses than asked
    // for. A test that must rule out extra ones compares the list or its size afterwards.
    bool waitForPresses(std::size_t count) {
        return waitUntil([&] { return presses.size() >= count; });
    }

    X11TestClient client;
    X11HotKeyBackend backend;
    std::vector<HotKeyBackend::HotKeyID> presses;

private:
    unsigned m_originalNumLockMask = 0;
};

// X matches the modifiers of a key grab exactly, and a lock that is on counts as a modifier.
// Super+V with Num Lock on is therefore a different combination to the server than Super+V alone,
// and the backend has to cover both.
TEST_F(X11HotKeyBackendTest, DeliversAPressWhateverTheLockKeys) {
    ASSERT_EQ(backend.registerHotKey(keyV, command, {snippetsOwner, 1}), HotKeyBackend::Outcome::registered);
    ASSERT_EQ(backend.registerHotKey(keypad1, control | option, {snippetsOwner, 2}),
              HotKeyBackend::Outcome::registered);
    ASSERT_EQ(backend.registerHotKey(keyF5, option | shift, {snippetsOwner, 3}),
              HotKeyBackend::Outcome::registered);

    struct Case {
        const char* name;
        int keyCode;
        int modifiers;
        bool numLock;
        bool capsLock;
        quint32 id;
    };
    const std::vector<Case> cases{
        {"command V", keyV, command, false, false, 1},
        {"command V with Num Lock", keyV, command, true, false, 1},
        {"command V with Caps Lock", keyV, command, false, true, 1},
        {"command V with both locks", keyV, command, true, true, 1},
        {"control option Keypad 1 with Num Lock", keypad1, control | option, true, false, 2},
        {"option shift F5 with Caps Lock", keyF5, option | shift, false, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client.setLocks(c.numLock, c.capsLock);
        // The list grows through all the cases, so each waits for one more than it found: the
        // third starts at 2 and waits for 3.
        const std::size_t before = presses.size();
        client.typeCombination(x11Key(c.keyCode), c.modifiers);
        ASSERT_TRUE(waitForPresses(before + 1));
        EXPECT_EQ(presses.back(), (HotKeyBackend::HotKeyID{snippetsOwner, c.id}));
    }
    // Six cases must leave exactly six presses; a combination delivered twice along the way would
    // push the total higher.
    EXPECT_EQ(presses.size(), cases.size());
}

TEST_F(X11HotKeyBackendTest, DeliversOnePressForAKeyHeldWithAutoRepeat) {
    ASSERT_EQ(backend.registerHotKey(keyV, command, {snippetsOwner, 1}), HotKeyBackend::Outcome::registered);
    ASSERT_EQ(backend.registerHotKey(keyB, command, {snippetsOwner, 2}), HotKeyBackend::Outcome::registered);
    client.setAutoRepeat(true, 20, 20);

    std::vector<int> keys = client.modifierKeys(command);
    keys.push_back(x11Key(keyV));
    RootKeyPressCounter heldKey(x11Key(keyV));
    QCoreApplication::instance()->installNativeEventFilter(&heldKey);
    client.pressKeys(keys);
    // The server repeats the key every 20 ms; each repeat takes the grab again and reaches the backend.
    const bool repeated = waitUntil([&] { return heldKey.presses >= 1 + repeats; });
    QCoreApplication::instance()->removeNativeEventFilter(&heldKey);
    // Let go before the assertion, which leaves the test when it fails and would otherwise leave
    // the keys down for the next one.
    client.releaseKeys(keys);
    ASSERT_TRUE(repeated);
    // Events arrive in order: once the second combination is in, every repeat of the first was handled.
    client.typeCombination(x11Key(keyB), command);

    ASSERT_TRUE(waitForPresses(2));
    // Had the repeats of V come through, the list would start with several entries of id 1 and the
    // comparison would fail.
    EXPECT_EQ(presses, (std::vector<HotKeyBackend::HotKeyID>{{snippetsOwner, 1}, {snippetsOwner, 2}}));
}

TEST_F(X11HotKeyBackendTest, DeliversBothPressesOfACombinationTypedTwiceInARow) {
    ASSERT_EQ(backend.registerHotKey(keyV, command, {snippetsOwner, 1}), HotKeyBackend::Outcome::registered);
    // SetUp turned repeats off; with them on, the backend has to tell a quick second press from a
    // repeat of the first.
    client.setAutoRepeat(true);

    // Typed through XTest the second press usually carries the timestamp of the first release, as the
    // server's repeat of a held key does.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const std::size_t before = presses.size();
        client.typeCombination(x11Key(keyV), command);
        client.typeCombination(x11Key(keyV), command);
        ASSERT_TRUE(waitForPresses(before + 2));
    }
}

// When a grabbed key goes down, the server gives the grabbing client the whole keyboard until that
// key is released. The second client can grab the keyboard here only if the backend has already
// given it up.
TEST_F(X11HotKeyBackendTest, LeavesTheKeyboardFreeWhileTheHotKeyIsStillHeld) {
    ASSERT_EQ(backend.registerHotKey(keyV, command, {snippetsOwner, 1}), HotKeyBackend::Outcome::registered);
    std::vector<int> keys = client.modifierKeys(command);
    keys.push_back(x11Key(keyV));

    client.pressKeys(keys);
    ASSERT_TRUE(waitForPresses(1));
    EXPECT_TRUE(client.canGrabKeyboard());
    client.releaseKeys(keys);
}

TEST_F(X11HotKeyBackendTest, ReportsACombinationAnotherClientHoldsAsTaken) {
    const int keyCode = x11Key(keyV);
    const unsigned numLock = client.numLockMask();
    // The four lock states one hot key has to cover. With Num Lock on Mod2 they are none, Mod2,
    // Lock, and Mod2 with Lock.
    const std::vector<unsigned> variants{0, numLock, LockMask, numLock | LockMask};
    struct Case {
        const char* name;
        unsigned heldLocks;
    };
    const std::vector<Case> cases{
        {"plain", 0},
        {"with Num Lock", numLock},
        {"with Caps Lock", LockMask},
        {"with both locks", numLock | LockMask},
    };
    // Every attempt gets an id of its own, 1 to 4 in the loop and 5 after it, so none reuses that
    // of a refused one.
    quint32 id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One variant in foreign hands is enough: the other three are free, yet the registration
        // as a whole must be refused.
        ASSERT_EQ(client.grabKey(keyCode, Mod4Mask | c.heldLocks), Success);
        EXPECT_EQ(backend.registerHotKey(keyV, command, {snippetsOwner, ++id}),
                  HotKeyBackend::Outcome::taken);
        client.ungrabKey(keyCode, Mod4Mask | c.heldLocks);
        // The refused registration keeps none of the variants it did get.
        for (unsigned locks : variants) {
            // The server refuses a grab that another client holds, so success here shows the
            // backend let go of this variant.
            EXPECT_EQ(client.grabKey(keyCode, Mod4Mask | locks), Success);
            client.ungrabKey(keyCode, Mod4Mask | locks);
        }
    }

    // The other client keeps Super+V this time. Adding Shift makes a different combination, which
    // must still be free to register.
    ASSERT_EQ(client.grabKey(keyCode, Mod4Mask), Success);
    EXPECT_EQ(backend.registerHotKey(keyV, command | shift, {snippetsOwner, ++id}),
              HotKeyBackend::Outcome::registered);
}

TEST_F(X11HotKeyBackendTest, RefusesACombinationHeldInsideTheProgramUntilItIsUnregistered) {
    const int keyCode = x11Key(keyV);
    ASSERT_EQ(backend.registerHotKey(keyV, command, {snippetsOwner, 1}), HotKeyBackend::Outcome::registered);
    // The server does not object when one client grabs the same combination twice, so this refusal
    // has to come from the backend's own records.
    EXPECT_EQ(backend.registerHotKey(keyV, command, {pickerOwner, 1}), HotKeyBackend::Outcome::taken);

    backend.unregisterHotKey({snippetsOwner, 1});
    ASSERT_EQ(backend.registerHotKey(keyV, command, {pickerOwner, 1}), HotKeyBackend::Outcome::registered);
    client.typeCombination(keyCode, command);
    ASSERT_TRUE(waitForPresses(1));
    EXPECT_EQ(presses.front(), (HotKeyBackend::HotKeyID{pickerOwner, 1}));

    backend.unregisterHotKey({pickerOwner, 1});
    // The second client can take the combination, with and without Caps Lock, only once
    // unregistering has released the grabs.
    EXPECT_EQ(client.grabKey(keyCode, Mod4Mask), Success);
    EXPECT_EQ(client.grabKey(keyCode, Mod4Mask | LockMask), Success);
}

TEST_F(X11HotKeyBackendTest, GrabsAgainWhenNumLockMovesToAnotherModifier) {
    ASSERT_EQ(client.numLockMask(), unsigned(Mod2Mask));
    ASSERT_EQ(backend.registerHotKey(keyV, command, {snippetsOwner, 1}), HotKeyBackend::Outcome::registered);
    ModifierMappingWatcher watcher;
    QCoreApplication::instance()->installNativeEventFilter(&watcher);

    client.moveNumLockTo(Mod3Mask);
    // Typed before the change has reached this process, the combination could meet only the grabs
    // made for Mod2.
    ASSERT_TRUE(waitUntil([&] { return watcher.seen; }));
    client.setLocks(true, false);
    // Makes sure the lock really sits on Mod3. The press then carries Mod4 and Mod3, which none of
    // the grabs made for Num Lock on Mod2 match, so only new grabs can deliver it.
    ASSERT_EQ(client.lockedModifiers() & (Mod2Mask | Mod3Mask), unsigned(Mod3Mask));

    client.typeCombination(x11Key(keyV), command);
    EXPECT_TRUE(waitForPresses(1));
    QCoreApplication::instance()->removeNativeEventFilter(&watcher);
}
