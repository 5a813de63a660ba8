#pragma once
// The keyboard and clock of the backend in force; key codes in numeric/key_codes.h.
#include <string>

#include "numeric/key_codes.h"

namespace miran::platform {

// Poll without waiting: "" when no key is waiting. Both present the screen.
std::string key_poll();
std::string key_wait();

// A request to close the window (its close button; <Close> in a key script).
// From then on every wait for a key answers Esc, so the program leaves through
// its ordinary Esc paths and writes what Esc writes (the array settings); a
// screen that must ask before anything is lost (the editor holding unsaved
// text) holds a close_hold while it asks, and keys come from the user again.
void request_close();
bool close_requested();
struct close_hold {
    close_hold();
    ~close_hold();
    close_hold(const close_hold&) = delete;
    close_hold& operator=(const close_hold&) = delete;
};

void beep();
// Seconds since start (the headless backend runs a virtual clock that moves on
// whenever the program polls it, so timed boxes pass at once).
double clock_seconds();

// Presents the screen without reading a key (the progress box calls this).
void display_present();

}  // namespace miran::platform
