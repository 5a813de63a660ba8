// The long soak, on demand:
//   build/tests/soak/miran_soak --keys 1000000 [--seed N] [--binary PATH]
// prints the figures and every fault found; exit status 1 when there was one.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "soak.h"

int main(int argc, char** argv) {
    soak_options o;
    long total_keys = 30000;
    std::string binary = MIRAN_BINARY;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--keys") total_keys = std::atol(argv[i + 1]);
        else if (a == "--seed") o.seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (a == "--binary") binary = argv[i + 1];
        else if (a == "--keys-per-run") o.keys_per_run = std::atoi(argv[i + 1]);
        else if (a == "--item") o.items.push_back(std::atoi(argv[i + 1]));
        else if (a == "--keep-dirs") o.keep_dirs = std::atoi(argv[i + 1]) != 0;
        else {
            std::fprintf(stderr, "usage: miran_soak [--keys N] [--seed N] [--keys-per-run N] [--item 1..28]... [--keep-dirs 1] [--binary PATH]\n");
            return 2;
        }
    }
    long per_round = static_cast<long>(o.items.empty() ? soak_menu_items().size() : o.items.size()) * o.keys_per_run;
    o.runs_per_item = static_cast<int>((total_keys + per_round - 1) / per_round);
    soak_report r = run_soak(binary, o);
    std::printf("keys driven: %ld\nruns: %d\nmenu items reached: %d of %zu\nsnapshots checked: %d\n"
                "files written: %d\nfiles read back: %d\nfaults: %zu\n",
                r.keys_driven, r.runs, r.items_reached, soak_menu_items().size(), r.snapshots_checked,
                r.files_written, r.files_read_back, r.faults.size());
    for (const auto& n : r.not_reached) std::printf("NOT REACHED %s\n", n.c_str());
    for (const auto& f : r.faults) std::printf("FAULT %s\n", f.c_str());
    return r.faults.empty() ? 0 : 1;
}
