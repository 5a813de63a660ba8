#pragma once
// A headless screen in menu coordinates with the program's fonts, driven by a
// key script that ends in Esc so no loop can hang.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/display.h"
#include "platform/fontb.h"
#include "screen/screen.h"

inline void load_fonts_once() {
    static bool loaded = false;
    if (loaded) return;
    miran::platform::font_set_limits(4, 3);
    miran::platform::font_register_file(std::string(MIRAN_DATA_DIR) + "/HELVB.FON");
    miran::platform::font_load("n2/n3/n4");
    loaded = true;
}

inline void start_screen(const std::string& script) {
    std::vector<miran::platform::script_item> items;
    std::string error;
    ASSERT_TRUE(miran::platform::parse_key_script(script, items, error)) << error;
    miran::platform::platform_set_backend(
        miran::platform::make_headless_backend(items, "", miran::platform::on_script_end::feed_esc));
    load_fonts_once();
    miran::platform::display_graphics_mode();
    miran::platform::display_color(miran::platform::white, miran::platform::blue);
    miran::screen::set_menu_window();
}

inline std::vector<uint8_t> framebuffer_copy() {
    const uint8_t* fb = miran::platform::display_framebuffer();
    return std::vector<uint8_t>(fb, fb + miran::platform::screen_width * miran::platform::screen_height);
}

// The headless backend that also keeps the screen at the first clock reading
// after each key: what a timed message box showed while it stood.
struct box_recorder : miran::platform::backend {
    std::unique_ptr<miran::platform::backend> keys;
    std::vector<std::vector<uint8_t>>* shown;
    bool after_key = true;
    box_recorder(std::unique_ptr<miran::platform::backend> k, std::vector<std::vector<uint8_t>>* s)
        : keys(std::move(k)), shown(s) {}
    void present() override { keys->present(); }
    std::string poll_key() override {
        after_key = true;
        return keys->poll_key();
    }
    std::string wait_key() override {
        after_key = true;
        return keys->wait_key();
    }
    void beep() override { keys->beep(); }
    double seconds() override {
        if (after_key) shown->push_back(framebuffer_copy());
        after_key = false;
        return keys->seconds();
    }
};

// start_screen, with the screens of the timed boxes kept in `shown`.
inline void start_recording_screen(const std::string& script, std::vector<std::vector<uint8_t>>& shown) {
    start_screen(script);
    std::vector<miran::platform::script_item> items;
    std::string error;
    ASSERT_TRUE(miran::platform::parse_key_script(script, items, error)) << error;
    miran::platform::platform_set_backend(std::make_unique<box_recorder>(
        miran::platform::make_headless_backend(items, "", miran::platform::on_script_end::feed_esc), &shown));
}

// The pixels of the fixed messages' box, (25, 12)-(52, 18) in menu coordinates.
inline std::vector<uint8_t> fixed_box_pixels(const std::vector<uint8_t>& screen) {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    miran::platform::display_to_pixel(25, 12, x1, y1);
    miran::platform::display_to_pixel(52, 18, x2, y2);
    std::vector<uint8_t> out;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            out.push_back(screen[static_cast<size_t>(y * miran::platform::screen_width + x)]);
    return out;
}

// True when `screen` shows the input-error box: the same pixels as
// show_input_error draws (needs the menu window in force).
inline bool shows_input_error(const std::vector<uint8_t>& screen) {
    static const std::vector<uint8_t> reference = [] {
        std::vector<std::vector<uint8_t>> shown;
        start_recording_screen("", shown);
        miran::screen::show_input_error();
        return shown.empty() ? std::vector<uint8_t>() : fixed_box_pixels(shown.front());
    }();
    return !reference.empty() && fixed_box_pixels(screen) == reference;
}

// Row `row` (1..25) of the text dump, as UTF-8.
inline std::string screen_row(int row) { return miran::platform::screen_text_dump().at(static_cast<size_t>(row - 1)); }
