// "larray.ini": the linear array's settings from the last run, or any text.
#include "arrays/arrays_analyses.h"
#include "settings_fuzz.h"

using namespace miran::arrays;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::settings_round_trip("larray.ini", run_linear_array, data, size);
}
