// HELVB.FON: the font file is read from the current or the data directory.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/display.h"
#include "platform/fontb.h"

using namespace miran::platform;

// Writes the input to a file, registers it as a font and, if fonts load from it, draws two strings
// with each of three selections; the drawing need only run to its end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The process id keeps parallel fuzzing jobs from overwriting each other's file.
    static const std::string path = "/tmp/miran-fuzz-font-" + std::to_string(::getpid()) + ".fon";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    display_graphics_mode();
    font_set_limits(4, 3);
    int n = font_register_file(path);
    if (n > 0 && font_load("n2/n3/n4") > 0) {
        font_set_window(1, 1, 80.88f, 25.93f, 1);
        for (int i = 1; i <= 3; ++i) {
            font_select(i);
            font_draw_text(10, 10, "Abc \xEA\xF8 123");
            font_draw_text(79, 25, "edge");
        }
    }
    return 0;
}
