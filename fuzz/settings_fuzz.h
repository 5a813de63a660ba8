#pragma once
// The array analyses read their settings file on entry and rewrite it on the
// way out. Run the real analysis on the fuzzed file with Esc at every prompt;
// the file it writes must, read in again, be written back unchanged.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_util.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/fontb.h"
#include "screen/screen.h"

namespace fuzz {

inline void start_headless_screen() {
    static bool fonts = false;
    platform_set_backend(make_headless_backend({}, "", on_script_end::feed_esc));
    if (!fonts) {
        fonts = true;
        font_set_limits(4, 3);
        if (auto p = file_find_data("HELVB.FON")) font_register_file(*p);
        font_load("n2/n3/n4");
    }
    display_graphics_mode();
    set_menu_window();
}

inline int settings_round_trip(const char* name, void (*run)(), const uint8_t* data, size_t size) {
    enter_scratch_dir();
    write_file(name, data, size);
    start_headless_screen();
    run();
    const std::optional<std::string> first = file_read_all(name);
    FUZZ_REQUIRE(first.has_value());  // leaving must write the settings
    start_headless_screen();
    run();
    const std::optional<std::string> second = file_read_all(name);
    FUZZ_REQUIRE(second && *second == *first);
    return 0;
}

}  // namespace fuzz
