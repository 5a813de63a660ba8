#pragma once
// Keys in the two-character form of the original machine: an ordinary key is
// one character; a cursor or function key is "\0" followed by its key number.
// Here, not in the platform, so that the engines that decide what a key does
// (the editor buffer, the cross-hair, the listing's scroll) name keys as the
// backends do.
#include <string>

namespace miran::numeric {

namespace key {
constexpr char enter = 13;
constexpr char esc = 27;
constexpr char backspace = 8;
constexpr char tab = 9;
// Extended key numbers (the second character after the 0).
constexpr int up = 72, down = 80, left = 75, right = 77;
constexpr int home = 71, end = 79, pgup = 73, pgdn = 81, ins = 82, del = 83;
constexpr int f1 = 59;  // F1..F10 are 59..68
constexpr int f11 = 133, f12 = 134;
}  // namespace key

// "\0" followed by the key number.
inline std::string key_extended(int number) { return std::string(1, '\0') + static_cast<char>(number); }
inline bool key_is_extended(const std::string& k, int number) {
    return k.size() == 2 && k[0] == '\0' && static_cast<unsigned char>(k[1]) == number;
}
// An ordinary key: Enter, Esc, Backspace or a typed character.
inline bool key_is_char(const std::string& k, char c) { return k.size() == 1 && k[0] == c; }

}  // namespace miran::numeric
