// The long soak, on demand:
//   build/tests/soak/miran_soak --keys 1000000 [--seed N] [--jobs N] [--binary PATH]
// prints the figures and every fault found; exit status 1 when there was one.
// Menu items run in parallel, one process per item at a time.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "soak.h"

// Options come in name and value pairs, so even a switch like --keep-dirs needs its number. The
// exit status is 0 without faults, 1 with faults and 2 for an unknown option name, which stops
// before any item has run.
int main(int argc, char** argv) {
    soak_options o;
    long total_keys = 30000;
    // hardware_concurrency() may return 0 when the count is unknown; the floor of 1 keeps at least
    // one worker.
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::string binary = MIRAN_BINARY;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--keys")
            total_keys = std::atol(argv[i + 1]);
        else if (a == "--seed")
            o.seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (a == "--binary")
            binary = argv[i + 1];
        else if (a == "--keys-per-run")
            o.keys_per_run = std::atoi(argv[i + 1]);
        else if (a == "--item")
            o.items.push_back(std::atoi(argv[i + 1]));
        else if (a == "--keep-dirs")
            o.keep_dirs = std::atoi(argv[i + 1]) != 0;
        else if (a == "--jobs")
            jobs = std::max(1, std::atoi(argv[i + 1]));
        else {
            std::fprintf(stderr, "usage: miran_soak [--keys N] [--seed N] [--keys-per-run N] [--item 1..28]... "
                                 "[--jobs N] [--keep-dirs 1] [--binary PATH]\n");
            return 2;
        }
    }
    std::vector<int> items = o.items;
    // Without --item the numbers come from the menu table, counted from 1. Naming an item twice
    // soaks it twice.
    if (items.empty())
        for (size_t i = 1; i <= soak_menu_items().size(); ++i)
            items.push_back(static_cast<int>(i));
    long per_round = static_cast<long>(items.size()) * o.keys_per_run;
    // Rounds up so that at least the requested keys are planned: 28 items of 400 keys make 11200 a
    // round, and 30000 gives (30000 + 11199) / 11200 = 3 runs each, 33600 keys.
    o.runs_per_item = static_cast<int>((total_keys + per_round - 1) / per_round);

    // Each worker takes the next item; the reports add up.
    soak_report r;
    std::mutex lock;
    size_t next = 0;
    auto worker = [&] {
        for (;;) {
            // A private copy, since items is narrowed to one entry while other workers still read
            // o.
            soak_options mine = o;
            {
                std::lock_guard<std::mutex> g(lock);
                if (next == items.size()) return;
                mine.items = {items[next++]};
            }
            // Runs without the lock, so workers wait for each other only while taking an item or
            // adding up.
            soak_report part = run_soak(binary, mine);
            std::lock_guard<std::mutex> g(lock);
            r.keys_driven += part.keys_driven;
            r.runs += part.runs;
            r.items_reached += part.items_reached;
            r.snapshots_checked += part.snapshots_checked;
            r.files_written += part.files_written;
            r.files_read_back += part.files_read_back;
            r.faults.insert(r.faults.end(), part.faults.begin(), part.faults.end());
            r.not_reached.insert(r.not_reached.end(), part.not_reached.begin(), part.not_reached.end());
        }
    };
    std::vector<std::thread> pool;
    // No more threads than items, as an extra one would find nothing to take.
    for (int j = 0; j < std::min<int>(jobs, static_cast<int>(items.size())); ++j)
        pool.emplace_back(worker);
    // Once all workers are joined, r can be read without the lock.
    for (auto& t : pool)
        t.join();

    std::printf("keys driven: %ld\nruns: %d\nmenu items reached: %d of %zu\nsnapshots checked: %d\n"
                "files written: %d\nfiles read back: %d\nfaults: %zu\n",
                r.keys_driven, r.runs, r.items_reached, items.size(), r.snapshots_checked, r.files_written,
                r.files_read_back, r.faults.size());
    for (const auto& n : r.not_reached)
        std::printf("NOT REACHED %s\n", n.c_str());
    for (const auto& f : r.faults)
        std::printf("FAULT %s\n", f.c_str());
    // Items not reached are printed above but do not change the status.
    return r.faults.empty() ? 0 : 1;
}
