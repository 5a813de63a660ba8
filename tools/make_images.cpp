// Writes data/BAR.SCR and data/XHAIR.SCR with the program's own get and image
// writer: the highlight bar (a colour-1 rectangle from (1, 1) to (26.4, 1.93) in
// menu coordinates, put by exclusive-or) and the cross-hair of the grating lobe
// diagram (a light-red cross 0.2 x 0.2 units of its plot window, 15 x 11 pixels).
// Build and run: tools/make_images.sh
#include <cstdio>
#include <string>
#include <vector>

#include "platform/display.h"
#include "files/files.h"

namespace {
bool write_words(const std::string& path, const display_image& image, size_t count) {
    std::vector<int16_t> words = display_image_to_words(image);
    if (words.size() > count) {
        std::fprintf(stderr, "%s: image needs %zu words, the file holds %zu\n", path.c_str(), words.size(), count);
        return false;
    }
    words.resize(count, 0);
    std::vector<std::string> lines;
    for (int16_t w : words)
        lines.push_back(std::to_string(w));
    return file_write_lines(path, lines);
}
}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "data";

    display_graphics_mode();
    display_window(1, 1, 80.88f, 25.93f, true);
    display_color(blue, black);
    display_fill_box(1, 1, 26.4f, 1.93f, blue);
    display_image bar = display_get(1, 1, 26.4f, 1.93f);

    display_graphics_mode();
    display_view(211, 15, 623, 315);
    display_window(-3, -3, 3, 3, false);
    // Two pixels thick, so that it shows on the axes too.
    int cx = 0, cy = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    display_to_pixel(0, 0, cx, cy);
    display_to_pixel(-0.1f, 0.1f, x1, y1);
    display_to_pixel(0.1f, -0.1f, x2, y2);
    display_window_reset();
    display_view_reset();
    display_fill_box(static_cast<float>(x1), static_cast<float>(cy - 1), static_cast<float>(x2), static_cast<float>(cy),
                     light_red);
    display_fill_box(static_cast<float>(cx - 1), static_cast<float>(y1), static_cast<float>(cx), static_cast<float>(y2),
                     light_red);
    display_image cross =
        display_get(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2));

    bool ok = write_words(dir + "/BAR.SCR", bar, 800) && write_words(dir + "/XHAIR.SCR", cross, 60);
    std::printf("bar %d x %d, cross-hair %d x %d\n", bar.width, bar.height, cross.width, cross.height);
    return ok ? 0 : 1;
}
