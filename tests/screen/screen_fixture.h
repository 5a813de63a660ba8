#pragma once
// A headless screen in menu coordinates with the program's fonts, driven by a
// key script that ends in Esc so no loop can hang.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/display.h"
#include "platform/fontb.h"
#include "screen/screen.h"

inline void load_fonts_once() {
    static bool loaded = false;
    if (loaded) return;
    font_set_limits(4, 3);
    font_register_file(std::string(MIRAN_DATA_DIR) + "/HELVB.FON");
    font_load("n2/n3/n4");
    loaded = true;
}

inline void start_screen(const std::string& script) {
    std::vector<script_item> items;
    std::string error;
    ASSERT_TRUE(parse_key_script(script, items, error)) << error;
    platform_set_backend(make_headless_backend(items, "", on_script_end::feed_esc));
    load_fonts_once();
    display_graphics_mode();
    display_color(white, blue);
    set_menu_window();
}

inline std::vector<uint8_t> framebuffer_copy() {
    const uint8_t* fb = display_framebuffer();
    return std::vector<uint8_t>(fb, fb + screen_width * screen_height);
}

// Row `row` (1..25) of the text dump, as UTF-8.
inline std::string screen_row(int row) { return screen_text_dump().at(static_cast<size_t>(row - 1)); }
