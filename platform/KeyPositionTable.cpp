/*
 * Translates between stored key codes and X11 keycodes through one table of physical keys,
 * searched from either side. The table itself holds evdev codes, and the fixed offset is added on
 * the way out to X11 and taken off on the way in. Carbon code 0, for example, finds KEY_A, which
 * is 30, and gives 38; 38 leads back through 30 to 0. A key without a row gives no value in either
 * direction.
 */
#include "platform/KeyPositionTable.h"

#include <algorithm>
#include <array>
#include <linux/input-event-codes.h>

namespace {

// One physical key in both numberings. Neither number occurs twice in the table, so the two
// lookups undo each other, and a new row has to keep it so. The array's size must equal the number
// of rows: spare entries would be filled with zeros, and X11 keycode 8 would then translate to 0.
struct KeyPosition {
    int carbonKeyCode;
    // The KEY_ names follow the US layout but mean a position: KEY_Q is the key that types A on a
    // French keyboard.
    int evdevCode;
};

// Keys are matched by the USB usage both systems give the physical key. Apple's JIS keyboards send the
// Lang2 and Lang1 usages for Eisu and Kana, and their keypad Clear is the PC keyboard's Num Lock key.
constexpr std::array<KeyPosition, 105> positions{{
    // Letters
    {0, KEY_A},
    {11, KEY_B},
    {8, KEY_C},
    {2, KEY_D},
    {14, KEY_E},
    {3, KEY_F},
    {5, KEY_G},
    {4, KEY_H},
    {34, KEY_I},
    {38, KEY_J},
    {40, KEY_K},
    {37, KEY_L},
    {46, KEY_M},
    {45, KEY_N},
    {31, KEY_O},
    {35, KEY_P},
    {12, KEY_Q},
    {15, KEY_R},
    {1, KEY_S},
    {17, KEY_T},
    {32, KEY_U},
    {9, KEY_V},
    {13, KEY_W},
    {7, KEY_X},
    {16, KEY_Y},
    {6, KEY_Z},
    // Digits
    {29, KEY_0},
    {18, KEY_1},
    {19, KEY_2},
    {20, KEY_3},
    {21, KEY_4},
    {23, KEY_5},
    {22, KEY_6},
    {26, KEY_7},
    {28, KEY_8},
    {25, KEY_9},
    // Space, Return, Tab, Escape
    {49, KEY_SPACE},
    {36, KEY_ENTER},
    {48, KEY_TAB},
    {53, KEY_ESC},
    // Function keys
    {122, KEY_F1},
    {120, KEY_F2},
    {99, KEY_F3},
    {118, KEY_F4},
    {96, KEY_F5},
    {97, KEY_F6},
    {98, KEY_F7},
    {100, KEY_F8},
    {101, KEY_F9},
    {109, KEY_F10},
    {103, KEY_F11},
    {111, KEY_F12},
    {105, KEY_F13},
    {107, KEY_F14},
    {113, KEY_F15},
    {106, KEY_F16},
    {64, KEY_F17},
    {79, KEY_F18},
    {80, KEY_F19},
    {90, KEY_F20},
    // Keypad
    {82, KEY_KP0},
    {83, KEY_KP1},
    {84, KEY_KP2},
    {85, KEY_KP3},
    {86, KEY_KP4},
    {87, KEY_KP5},
    {88, KEY_KP6},
    {89, KEY_KP7},
    {91, KEY_KP8},
    {92, KEY_KP9},
    {65, KEY_KPDOT},
    {67, KEY_KPASTERISK},
    {69, KEY_KPPLUS},
    {78, KEY_KPMINUS},
    {75, KEY_KPSLASH},
    {81, KEY_KPEQUAL},
    {95, KEY_KPCOMMA},
    {76, KEY_KPENTER},
    {71, KEY_NUMLOCK},
    // Punctuation
    {27, KEY_MINUS},
    {24, KEY_EQUAL},
    {33, KEY_LEFTBRACE},
    {30, KEY_RIGHTBRACE},
    {42, KEY_BACKSLASH},
    {41, KEY_SEMICOLON},
    {39, KEY_APOSTROPHE},
    {43, KEY_COMMA},
    {47, KEY_DOT},
    {44, KEY_SLASH},
    {50, KEY_GRAVE},
    // Arrows and editing
    {123, KEY_LEFT},
    {124, KEY_RIGHT},
    {126, KEY_UP},
    {125, KEY_DOWN},
    {51, KEY_BACKSPACE},
    {117, KEY_DELETE},
    {115, KEY_HOME},
    {119, KEY_END},
    {116, KEY_PAGEUP},
    {121, KEY_PAGEDOWN},
    // Other layouts: ISO section, JIS yen, underscore, Eisu, Kana
    {10, KEY_102ND},
    {93, KEY_YEN},
    {94, KEY_RO},
    {102, KEY_HANJA},
    {104, KEY_HANGEUL},
}};

// The rows run from KEY_ESC (1, so 9) to KEY_F20 (190, so 198), within the 8 to 255 that X11
// allows for keycodes.
constexpr int evdevToX11Offset = 8;

} // namespace

std::optional<int> KeyPositionTable::x11KeyCode(int carbonKeyCode) {
    const auto found =
        std::find_if(positions.begin(), positions.end(),
                     [carbonKeyCode](const KeyPosition& p) { return p.carbonKeyCode == carbonKeyCode; });
    if (found == positions.end())
        return std::nullopt;
    return found->evdevCode + evdevToX11Offset;
}

std::optional<int> KeyPositionTable::carbonKeyCode(int x11KeyCode) {
    // A keycode below 8 turns negative here and matches no row.
    const int evdevCode = x11KeyCode - evdevToX11Offset;
    const auto found = std::find_if(positions.begin(), positions.end(),
                                    [evdevCode](const KeyPosition& p) { return p.evdevCode == evdevCode; });
    // Absence needs the empty optional, since 0 is a real answer: callers test for a value, not
    // for zero.
    if (found == positions.end())
        return std::nullopt;
    return found->carbonKeyCode;
}
