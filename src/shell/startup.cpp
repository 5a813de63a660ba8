// Start-up: the title screen, the font check and loading, the bar image.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/display.h"
#include "files/files.h"
#include "platform/fontb.h"
#include "platform/keyboard.h"
#include "screen/screen.h"
#include "shell/shell.h"

namespace miran::shell {

using files::file_find_data;
using files::file_read_all;
using numeric::free_format_reader;
using platform::beep;
using platform::blue;
using platform::clock_seconds;
using platform::display_cls;
using platform::display_color;
using platform::display_graphics_mode;
using platform::display_palette;
using platform::display_present;
using platform::display_text_mode;
using platform::display_view;
using platform::font_error;
using platform::font_load;
using platform::font_register_file;
using platform::font_set_limits;
using platform::key_poll;
using platform::screen_height;
using platform::screen_width;
using platform::white;
using screen::print_at;
using screen::print_using;
using screen::set_highlight_bar_image_words;
using screen::status_line_text;

namespace {
constexpr size_t bar_word_count = 800;

uint64_t meminfo_available_bytes() {
    std::ifstream in("/proc/meminfo");
    std::string name;
    uint64_t kib = 0;
    std::string unit;
    while (in >> name >> kib >> unit) {
        if (name == "MemAvailable:") return kib * 1024;
    }
    return 0;
}

void load_bar_image() {
    std::vector<short> words;
    if (auto path = file_find_data("bar.scr")) {
        if (auto text = file_read_all(*path)) words = bar_words_from_text(*text);
    }
    // Missing or short: the same image is built in memory by the menu code.
    set_highlight_bar_image_words(words);
}
}  // namespace

uint64_t available_memory_bytes() {
    uint64_t bytes = meminfo_available_bytes();
    rlimit lim{};
    if (getrlimit(RLIMIT_AS, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY) {
        uint64_t limit = static_cast<uint64_t>(lim.rlim_cur);
        if (bytes == 0 || limit < bytes) bytes = limit;
    }
    return bytes;
}

std::vector<short> bar_words_from_text(const std::string& text) {
    free_format_reader reader(text);
    std::vector<short> words;
    float v = 0;
    while (words.size() < bar_word_count && reader.next_number(v)) {
        if (!(v >= -32768 && v <= 32767)) break;  // not a 16-bit word: not an image this program wrote
        words.push_back(static_cast<short>(v));
    }
    if (words.size() < bar_word_count) words.clear();
    return words;
}

memory_figure available_memory_figure(uint64_t bytes) {
    // The six places hold bytes below a megabyte; larger figures step up a unit.
    const char* units[] = {"", " KB", " MB", " GB", " TB"};
    size_t unit = 0;
    while (bytes > 999999 && unit + 1 < std::size(units)) {
        bytes /= 1024;
        ++unit;
    }
    return {std::string("Available memory=######") + units[unit], static_cast<double>(bytes)};
}

namespace {
// A start-up failure stays on the screen until a key or ten seconds pass.
void hold_failure_message() {
    const double start = clock_seconds();
    while (key_poll().empty() && clock_seconds() - start < 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}
}  // namespace

bool start_up() {
    status_line_text();
    display_text_mode();
    display_cls();
    display_color(white, blue);
    display_palette(1, blue);
    for (int row = 2; row <= 24; ++row)
        print_at(static_cast<float>(row), 1, std::string(80, ' '));
    print_at(9, 32, "M  I  R  A  N");
    print_at(11, 20, "Miran Antenna Workbench");
    print_at(13, 23, "Antennas, lines and waveguides");
    print_at(14, 23, "Free software for engineers");
    print_at(19, 30, "Checking files...");
    if (!file_find_data("HELVB.FON")) {
        beep();
        print_at(19, 30, "HELVB.FON file not found");
        display_present();  // the report is on the screen before loading ends the run
    }
    print_at(20, 30, "Loading font files...");
    font_set_limits(4, 3);
    font_register_file("helvb.fon");
    int loaded = font_load("n2/n3/n4");
    // A cut-off file can still hold its first fonts; the screens need all three.
    if (font_error() == 8 || loaded < 3) {
        display_cls();
        print_at(1, 1, "Can't find font file...");
        display_present();
        std::fprintf(stderr, "Can't find font file...\n");
        hold_failure_message();
        return false;
    }
    const memory_figure memory = available_memory_figure(available_memory_bytes());
    print_using(21, 30, memory.picture, {memory.value});
    print_at(22, 30, "Loading screen image...");
    display_present();
    load_bar_image();
    display_graphics_mode();
    display_color(white, blue);
    display_palette(1, blue);
    display_view(0, 0, screen_width - 1, screen_height - 1);
    return true;
}

int run_miran() {
    if (!start_up()) return 1;
    main_menu_loop();
    return 0;
}

}  // namespace miran::shell
