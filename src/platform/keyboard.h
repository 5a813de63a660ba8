#pragma once
// The keyboard and clock of the backend in force; key codes in numeric/key_codes.h.
#include <string>

#include "numeric/key_codes.h"

// Poll without waiting: "" when no key is waiting. Both present the screen.
std::string key_poll();
std::string key_wait();

void beep();
// Seconds since start (the headless backend runs a virtual clock that moves on
// whenever the program polls it, so timed boxes pass at once).
double clock_seconds();

// Presents the screen without reading a key (the progress box calls this).
void display_present();
