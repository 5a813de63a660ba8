#pragma once
// Shared inside the platform layer only: the cell font, the screen as RGB
// and the PNG encoder used by the snapshots and the window's PrtSc.
#include <cstdint>
#include <string>

namespace miran::platform {

extern const uint8_t cell_font_8x14[256][14];

// 640 x 350 pixels 0x00RRGGBB through the palette (text cursor included).
void display_render_rgb(uint32_t* out);
// The screen as a PNG file image; empty on failure.
std::string encode_screen_png();
// True while a close request answers every key with Esc (no close_hold alive):
// the backends stop waiting for a key then.
bool close_answers_keys();
// Unicode code point of a code page 437 byte as the PC shows it.
char32_t cp437_to_unicode(unsigned char c);
void append_utf8(std::string& out, char32_t cp);

}  // namespace miran::platform
