#pragma once
// Start-up and the main menu loop: the program's top level.
#include <cstdint>
#include <string>
#include <vector>

namespace miran::shell {

// Title screen, font loading, the bar image, then the main menu until Esc.
// The exit status: 1 when start-up failed.
int run_miran();

// The pieces, for tests.
// false (with "Can't find font file..." on a cleared screen, held until a key
// or ten seconds, and on stderr) when no font loads.
bool start_up();
void main_menu_loop();

// A menu table: items[0] the title, items[1..n] the items, and the box width.
struct menu_table {
    std::vector<std::string> items;
    int n = 0;
    int width = 0;
};
menu_table main_menu_table();
// category 1..6
menu_table submenu_table(int category);
// Calls the analysis of one submenu item; item_text may be rewritten by it.
void dispatch_analysis(int category, int item, std::string& item_text);

// Bytes still available to the program: the smaller of the system's available
// memory and the address-space limit.
uint64_t available_memory_bytes();
// The title screen's memory line: bytes while they fit the six places, else
// the largest unit that makes them fit, named after the field.
struct memory_figure {
    std::string picture;
    double value = 0;
};
memory_figure available_memory_figure(uint64_t bytes);
// The highlight bar's words read from a file's text; empty when short.
std::vector<short> bar_words_from_text(const std::string& text);

}  // namespace miran::shell
