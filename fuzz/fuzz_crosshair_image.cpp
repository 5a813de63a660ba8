// XHAIR.SCR: the grating lobe diagram's cross-hair, read from the current
// folder (or the data folder) and moved over the diagram.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "arrays/arrays_analyses.h"
#include "settings_fuzz.h"

using namespace miran::platform;
using namespace miran::arrays;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch_dir();
    fuzz::write_file("XHAIR.SCR", data, size);
    std::vector<script_item> keys;
    std::string error;
    FUZZ_REQUIRE(
        parse_key_script(".5<Enter>.5<Enter><Enter><Enter><Right><Right><Up><Up><Up><Left><Down>", keys, error));
    fuzz::start_headless_screen();
    platform_set_backend(make_headless_backend(keys, "", on_script_end::feed_esc));
    run_grating_lobe_diagram();
    return 0;
}
