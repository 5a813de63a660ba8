// XHAIR.SCR inputs the fuzzer found.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "arrays/arrays_analyses.h"
#include "screen/screen_fixture.h"

using namespace miran::arrays;

// Numbers beyond a 16-bit word were cast to one (undefined behaviour, reported
// by the sanitizer build); the diagram now takes the built-in cross instead,
// and the cursor moves over it as usual.
TEST(GratingLobeFuzzRegress, CrosshairFileWithOutOfRangeWordsFallsBack) {
    {
        std::ofstream f("XHAIR.SCR", std::ios::binary);
        for (int i = 0; i < 60; ++i)
            f << "1E10\r\n";
    }
    start_screen(".5<Enter>.5<Enter><Enter><Enter><Right><Up><Esc>");
    run_grating_lobe_diagram();
    std::remove("XHAIR.SCR");
}
