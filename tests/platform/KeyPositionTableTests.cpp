/*
 * Checks the mapping between Carbon and X11 key codes in both directions, and against the key
 * names a running X server reports. Sample keys are compared with the server's keymap, every code
 * that Snippet names must have a position of its own and survive the round trip, and codes outside
 * the table must give an empty optional.
 */
#include "platform/KeyPositionTable.h"

#include "library/Snippet.h"
#include "tests/support/X11TestClient.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace {

// The name the X server's keymap gives a keycode: the physical key, whatever the layout.
std::string serverKeyName(Display* display, int x11KeyCode) {
    // No map parts are asked for; the description is needed to hold the names and the valid
    // keycode range.
    XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
    std::string name;
    // The keycode indexes the names array directly, so the range check must come before the
    // access. A name fills four bytes with no terminator when full, as in "AC01", so its length is
    // given; c_str() then cuts shorter ones such as "UP" at their zero padding.
    if (keyboard != nullptr && XkbGetNames(display, XkbKeyNamesMask, keyboard) == Success &&
        x11KeyCode >= keyboard->min_key_code && x11KeyCode <= keyboard->max_key_code)
        name = std::string(keyboard->names->keys[x11KeyCode].name, XkbKeyNameLength).c_str();
    XkbFreeKeyboard(keyboard, 0, True);
    return name;
}

} // namespace

TEST(KeyPositionTable, MapsSampleKeysToTheSameKeyOnTheServer) {
    struct Case {
        const char* key;
        int carbonKeyCode;
        int x11KeyCode;
        const char* serverName;
    };
    const std::vector<Case> cases{
        {"A", 0, 38, "AC01"},
        {"V", 9, 55, "AB04"},
        {"Space", 49, 65, "SPCE"},
        {"Return", 36, 36, "RTRN"},
        {"F5", 96, 71, "FK05"},
        {"F13", 105, 191, "FK13"},
        {"Keypad 1", 83, 87, "KP1"},
        {"Keypad Clear", 71, 77, "NMLK"},
        {"Keypad ,", 95, 129, "I129"},
        {"Left", 123, 113, "LEFT"},
        {"Right", 124, 114, "RGHT"},
        {"Up", 126, 111, "UP"},
        {"Down", 125, 116, "DOWN"},
        {"Grave", 50, 49, "TLDE"},
        {"Section", 10, 94, "LSGT"},
        {"JIS Yen", 93, 132, "AE13"},
        {"JIS Underscore", 94, 97, "AB11"},
        {"JIS Eisu", 102, 131, "HJCV"},
        {"JIS Kana", 104, 130, "HNGL"},
    };
    X11TestClient client;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(KeyPositionTable::x11KeyCode(c.carbonKeyCode), c.x11KeyCode);
        // An empty optional never equals a number, so a missing entry fails here too.
        EXPECT_EQ(KeyPositionTable::carbonKeyCode(c.x11KeyCode), c.carbonKeyCode);
        EXPECT_EQ(serverKeyName(client.display(), c.x11KeyCode), c.serverName);
    }
}

TEST(KeyPositionTable, GivesEveryNamedKeyItsOwnPosition) {
    std::set<int> x11KeyCodes;
    for (const auto& [carbonKeyCode, name] : Snippet::keyCodeNames()) {
        SCOPED_TRACE(name.toStdString());
        const std::optional<int> x11KeyCode = KeyPositionTable::x11KeyCode(int(carbonKeyCode));
        ASSERT_TRUE(x11KeyCode.has_value());
        // The insertion reports false when an earlier name already took this keycode.
        EXPECT_TRUE(x11KeyCodes.insert(*x11KeyCode).second) << "shared with another key";
        EXPECT_EQ(KeyPositionTable::carbonKeyCode(*x11KeyCode), carbonKeyCode);
    }
}

TEST(KeyPositionTable, HasNoPositionForKeysOutsideTheTable) {
    // These test whether the optional holds a value, not the number in it: Carbon code 0 is the A
    // key.
    EXPECT_FALSE(KeyPositionTable::x11KeyCode(55)); // Command itself
    EXPECT_FALSE(KeyPositionTable::x11KeyCode(200));
    EXPECT_FALSE(KeyPositionTable::x11KeyCode(-1));
    EXPECT_FALSE(KeyPositionTable::carbonKeyCode(133)); // Super_L
    EXPECT_FALSE(KeyPositionTable::carbonKeyCode(0));
}
