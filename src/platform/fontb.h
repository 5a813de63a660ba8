#pragma once
// The bitmap-font toolkit: registers the fonts of a Windows .FON file, loads a
// subset, and draws proportional text into the framebuffer in the current
// font window. Text is code page 437 bytes.
#include <string>

namespace miran::platform {

void font_set_limits(int max_registered, int max_loaded);
int font_register_file(const std::string& file_name);  // fonts registered; 0 on failure
int font_load(const std::string& list);                // "n2/n3/n4"; fonts loaded
int font_error();                                      // 8: nothing registered
void font_select(int n);
void font_set_colour(int c);
// screen_flag 1: y grows downward; 0: y grows upward.
void font_set_window(float x1, float y1, float x2, float y2, int screen_flag);
// Upper-left corner of the first character at (x, y); returns the width drawn in pixels.
int font_draw_text(float x, float y, const std::string& text);
// Width in pixels the text would take in the current font, and its height.
int font_text_width(const std::string& text);
int font_height();
// Forgets every registered font (tests).
void font_reset_for_tests();

}  // namespace miran::platform
