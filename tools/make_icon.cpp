// Writes packaging/miran.png, the desktop icon, with the program's own display:
// a blue panel with the white double outline of its screens, a polar grid, the
// filled main lobe of an end-fire pattern and the dipole elements that make it.
// Build and run: tools/make_icon.sh
#include <png.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/display.h"

namespace {
constexpr int size = 128;

bool write_png(const std::string& path) {
    std::vector<uint8_t> rows(static_cast<size_t>(size * size * 4));
    const uint8_t* fb = display_framebuffer();
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int attr = fb[y * screen_width + x];
            uint32_t rgb = display_rgb(display_palette_entry(attr));
            uint8_t* p = &rows[static_cast<size_t>((y * size + x) * 4)];
            p[0] = static_cast<uint8_t>(rgb >> 16);
            p[1] = static_cast<uint8_t>(rgb >> 8);
            p[2] = static_cast<uint8_t>(rgb);
            p[3] = attr == black ? 0 : 255;  // outside the panel
        }
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size; ++y)
        png_write_row(png, &rows[static_cast<size_t>(y * size * 4)]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}
}  // namespace

int main(int argc, char** argv) {
    std::string path = argc > 1 ? argv[1] : "packaging/miran.png";

    display_graphics_mode();
    display_view(0, 0, size - 1, size - 1);
    display_window(0, 0, size - 1, size - 1, true);
    display_fill_box(4, 4, size - 5, size - 5, blue);
    display_box(4, 4, size - 5, size - 5, white);
    display_box(7, 7, size - 8, size - 8, white);

    // Square pixels here, not the 4:3 screen's, so circles are drawn with aspect 1.
    display_view(10, 10, size - 11, size - 11);
    display_window(-1.1f, -1.45f, 1.1f, 0.75f, false);
    const float pi = 3.14159265f;
    for (float r : {0.4f, 0.8f, 1.2f})
        display_circle(0, -0.9f, r, light_blue, 0, 0, 1);
    display_line(-1.1f, -0.9f, 1.1f, -0.9f, light_blue);
    display_line(0, -1.45f, 0, 0.75f, light_blue);

    // A cardioid to the fourth power: the main lobe of an end-fire array, towards the top.
    float px = 0, py = -0.9f;
    for (int i = 0; i <= 180; ++i) {
        float phi = static_cast<float>(i) * 2 * pi / 180;
        float c = (1 + std::cos(phi)) / 2;
        float r = 1.55f * c * c * c * c;
        float x = r * std::sin(phi), y = -0.9f + r * std::cos(phi);
        if (i > 0) display_line(px, py, x, y, yellow);
        px = x;
        py = y;
    }
    display_paint(0, -0.2f, yellow, yellow);

    // Reflector, driven element and director across the boresight.
    for (float dy : {0.0f, 0.02f}) {
        display_line(-0.75f, -1.2f + dy, 0.75f, -1.2f + dy, light_red);
        display_line(-0.65f, -0.9f + dy, -0.07f, -0.9f + dy, white);
        display_line(0.07f, -0.9f + dy, 0.65f, -0.9f + dy, white);
        display_line(-0.55f, -0.6f + dy, 0.55f, -0.6f + dy, light_red);
    }

    if (!write_png(path)) {
        std::fprintf(stderr, "%s: cannot write the icon\n", path.c_str());
        return 1;
    }
    return 0;
}
