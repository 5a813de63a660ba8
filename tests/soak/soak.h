#pragma once
// The random-key soak: seeded key streams driven through every menu item of the
// real program, headless. A run fails on a crash, a sanitizer report, a hang, a
// "nan" or "inf" on a text snapshot, or a written file that does not read back.
#include <cstdint>
#include <string>
#include <vector>

struct soak_options {
    uint64_t seed = 1;
    int runs_per_item = 2;      // processes per menu item
    int keys_per_run = 400;     // random keys after reaching the item
    int snap_every = 40;        // a text snapshot every so many keys
    int timeout_seconds = 120;  // a process still running then has hung
    std::vector<int> items;     // menu item numbers 1..28; empty: all
    bool keep_dirs = false;
};

struct soak_report {
    long keys_driven = 0;
    int runs = 0;
    int items_reached = 0;
    int snapshots_checked = 0;
    int files_written = 0;
    int files_read_back = 0;
    std::vector<std::string> faults;       // one line each: item, seed, what
    std::vector<std::string> not_reached;  // items whose screen never appeared
};

// Menu items in menu order: category (1..6) and item within it.
struct menu_item_ref {
    int category;
    int item;
    const char* name;
};
const std::vector<menu_item_ref>& soak_menu_items();

std::string soak_random_keys(uint64_t seed, int count, int snap_every);
soak_report run_soak(const std::string& binary, const soak_options& options);
