#pragma once

#include <string>

namespace schemagen {

// Key codes as the window system numbers them (letters and digits are their
// upper-case ASCII codes).
namespace key {
inline constexpr int kBack = 8;
inline constexpr int kTab = 9;
inline constexpr int kReturn = 13;
inline constexpr int kEscape = 27;
inline constexpr int kSpace = 32;
inline constexpr int kPageUp = 33;
inline constexpr int kPageDown = 34;
inline constexpr int kEnd = 35;
inline constexpr int kHome = 36;
inline constexpr int kLeft = 37;
inline constexpr int kUp = 38;
inline constexpr int kRight = 39;
inline constexpr int kDown = 40;
inline constexpr int kDelete = 46;
inline constexpr int kF1 = 112;
}  // namespace key

// Modifier keys held, as a bit mask.
namespace shift {
inline constexpr int kNone = 0;
inline constexpr int kShift = 1;
inline constexpr int kCtrl = 2;
inline constexpr int kAlt = 4;
}  // namespace shift

enum class MouseButton { Left = 1, Right = 2, Middle = 4 };

// One key press as a person makes it: the key, the modifiers held, and the
// character it types (a Unicode code point; 0 for keys that type none). Enter,
// Esc, Tab and Backspace type the characters 13, 27, 9 and 8.
struct KeyStroke {
    int keyCode = 0;
    int shift = shift::kNone;
    int character = 0;

    bool operator==(const KeyStroke&) const = default;
};

// A menu shortcut: a key with modifiers.
struct Shortcut {
    int keyCode = 0;
    int shift = shift::kNone;

    bool IsSet() const { return keyCode != 0; }
    bool Matches(const KeyStroke& stroke) const {
        return IsSet() && keyCode == stroke.keyCode && shift == stroke.shift;
    }
    bool operator==(const Shortcut&) const = default;
};

// The key press that types one character, as a keyboard without modifiers
// other than Shift makes it.
KeyStroke KeyForCharacter(int character);

// The shortcut's text as menus show it, for example "Ctrl+X" or "F1".
std::string ShortcutText(const Shortcut& shortcut);

}  // namespace schemagen
