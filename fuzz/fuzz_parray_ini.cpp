// "parray.ini": the planar array's settings from the last run, or any text.
#include "arrays/arrays_analyses.h"
#include "settings_fuzz.h"

using namespace miran::arrays;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::settings_round_trip("parray.ini", run_planar_array, data, size);
}
