#pragma once
// Keys in the two-character form of the original machine: an ordinary key is
// one character; a cursor or function key is "\0" followed by its key number.
#include <string>

namespace key {
constexpr char enter = 13;
constexpr char esc = 27;
constexpr char backspace = 8;
constexpr char tab = 9;
// Extended key numbers (second character after the 0).
constexpr int up = 72, down = 80, left = 75, right = 77;
constexpr int home = 71, end = 79, pgup = 73, pgdn = 81, ins = 82, del = 83;
constexpr int f1 = 59;  // F1..F10 = 59..68; F11 = 133, F12 = 134
}  // namespace key

// The key as it comes from the queue: one or two characters.
std::string key_extended(int number);  // "\0" + char(number)
bool key_is_extended(const std::string& k, int number);

// Poll without waiting: "" when no key is waiting. Both present the screen.
std::string key_poll();
std::string key_wait();

void beep();
// Seconds since start (the headless backend runs a virtual clock that moves on
// whenever the program polls it, so timed boxes pass at once).
double clock_seconds();

// Presents the screen without reading a key (the progress box calls this).
void display_present();
