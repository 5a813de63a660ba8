// BAR.SCR: the highlight bar read at start-up, then moved over a menu.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "settings_fuzz.h"
#include "shell/shell.h"

using namespace miran::platform;
using namespace miran::screen;
using namespace miran::shell;

// Turns the input into highlight bar words, installs them, then drives a six-item menu with a
// fixed key script on a headless screen and checks that the choice stays within the menu.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<short> words = bar_words_from_text(std::string(reinterpret_cast<const char*>(data), size));
    FUZZ_REQUIRE(words.empty() || words.size() == 800);
    std::vector<script_item> keys;
    std::string error;
    FUZZ_REQUIRE(parse_key_script("<Down><Down><Up><Down><Down><Down><Down><Down><Down><Enter>", keys, error));
    fuzz::start_headless_screen();
    platform_set_backend(make_headless_backend(keys, "", on_script_end::feed_esc));
    set_highlight_bar_image_words(words);
    const std::vector<std::string> menu = {"  Title", "First", "Second", "Third", "Fourth", "Fifth", "Sixth"};
    draw_menu_box(3, 10, 6, 20, menu, light_blue);
    int chosen = 1;
    select_menu_item(3, 10, 6, 20, chosen);
    FUZZ_REQUIRE(chosen >= 0 && chosen <= 6);
    // The installed words outlive this call, and the fuzzer runs many inputs in one process, so
    // they are emptied before the next one.
    set_highlight_bar_image_words({});
    return 0;
}
