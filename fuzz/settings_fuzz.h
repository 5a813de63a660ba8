#pragma once
// The array analyses read their settings file on entry and rewrite it on the
// way out. Any text, read and written back twice, gives the same bytes: first
// through the settings module alone, then through the real analysis with Esc
// at every prompt (the file it writes must, read in again, be written back unchanged).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "arrays/array_settings.h"
#include "fuzz_util.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "files/files.h"
#include "platform/fontb.h"
#include "screen/screen.h"

namespace fuzz {

inline void start_headless_screen() {
    static bool fonts = false;
    miran::platform::platform_set_backend(
        miran::platform::make_headless_backend({}, "", miran::platform::on_script_end::feed_esc));
    if (!fonts) {
        fonts = true;
        miran::platform::font_set_limits(4, 3);
        if (auto p = miran::files::file_find_data("HELVB.FON")) miran::platform::font_register_file(*p);
        miran::platform::font_load("n2/n3/n4");
    }
    miran::platform::display_graphics_mode();
    miran::screen::set_menu_window();
}

inline int settings_round_trip(const char* name, void (*run)(), const uint8_t* data, size_t size) {
    const bool planar = std::string(name) == miran::arrays::array_settings_name(true);
    const std::string once = join_lines(miran::arrays::array_settings_lines(
        miran::arrays::read_array_settings(planar, std::string(reinterpret_cast<const char*>(data), size))));
    const std::string twice =
        join_lines(miran::arrays::array_settings_lines(miran::arrays::read_array_settings(planar, once)));
    FUZZ_REQUIRE(once == twice);
    enter_scratch_dir();
    write_file(name, data, size);
    start_headless_screen();
    run();
    const std::optional<std::string> first = miran::files::file_read_all(name);
    FUZZ_REQUIRE(first.has_value());  // leaving must write the settings
    start_headless_screen();
    run();
    const std::optional<std::string> second = miran::files::file_read_all(name);
    FUZZ_REQUIRE(second && *second == *first);
    return 0;
}

}  // namespace fuzz
