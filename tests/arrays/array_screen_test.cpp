// The array screens in-process on a headless screen: what the diagram draws, and
// what happens when the settings file cannot be written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "arrays/arrays_analyses.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "files/files.h"
#include "platform/keyboard.h"
#include "screen/screen_fixture.h"

using namespace miran::numeric;
using namespace miran::files;
using namespace miran::platform;
using namespace miran::arrays;

namespace {

// Keys from a list, then Esc; the framebuffer as it stood at every key wait.
struct recording_backend : backend {
    std::vector<std::string> keys;
    std::vector<std::vector<uint8_t>>* frames = nullptr;
    size_t next = 0;
    double clock = 0;
    void present() override {}
    std::string poll_key() override {
        const uint8_t* fb = display_framebuffer();
        frames->emplace_back(fb, fb + screen_width * screen_height);
        if (frames->size() > 2000) ADD_FAILURE() << "the screen did not return on Esc";
        return next < keys.size() ? keys[next++] : std::string(1, key::esc);
    }
    void beep() override {}
    double seconds() override { return clock += 1; }
};

// Runs in a fresh folder so the settings files land there.
struct in_temp_dir {
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::path dir;
    in_temp_dir() {
        dir = std::filesystem::temp_directory_path() / ("miran-arrays-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
    }
    ~in_temp_dir() {
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
};

std::vector<std::string> typed(const std::string& text) {
    std::vector<std::string> k;
    for (char c : text)
        k.push_back(c == '\n' ? std::string(1, key::enter) : std::string(1, c));
    return k;
}

TEST(ArrayScreens, HalfWaveGridCirclesTouchTheUnitCircleFromOutside) {
    in_temp_dir here;
    std::vector<std::vector<uint8_t>> frames;
    auto b = std::make_unique<recording_backend>();
    b->keys = typed(".5\n.5\n\n\n");  // spacings, grid angle 90, no surface-wave circles
    const size_t entry_keys = b->keys.size();
    b->frames = &frames;
    platform_set_backend(std::move(b));
    load_fonts_once();
    display_graphics_mode();
    run_grating_lobe_diagram();
    // The wait after the entry keys is the cursor display.
    ASSERT_GT(frames.size(), entry_keys);
    const std::vector<uint8_t>& f = frames[entry_keys];
    // The diagram's view: pixels 211..623 across and 15..315 down for -3..3 both ways.
    auto at = [&](float u, float v) {
        const int px = 211 + int(std::lround((u + 3) / 6 * 412));
        const int py = 315 - int(std::lround((v + 3) / 6 * 300));
        return int(f[size_t(py * screen_width + px)]);
    };
    for (auto [u, v] : {std::pair{1.0f, 0.0f}, {-1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, -1.0f}})
        EXPECT_EQ(at(u, v), light_blue) << u << "," << v;  // the touching points lie on the grating circles
    EXPECT_EQ(at(0.94f, 0.1f), cyan);                      // just inside the unit circle: visible space
    EXPECT_EQ(at(1.06f, 0.1f), light_grey);                // just outside: inside the grating circle, not filled
    EXPECT_EQ(at(0.1f, 0.94f), cyan);
    EXPECT_EQ(at(0.1f, 1.06f), light_grey);
}

TEST(ArrayScreens, GratingLobeInputPictureSpacesItsGridEvenly) {
    in_temp_dir here;
    std::vector<std::vector<uint8_t>> frames;
    auto b = std::make_unique<recording_backend>();
    b->frames = &frames;
    platform_set_backend(std::move(b));
    load_fonts_once();
    display_graphics_mode();
    run_grating_lobe_diagram();  // Esc at the first prompt
    ASSERT_GE(frames.size(), 1u);
    const std::vector<uint8_t>& f = frames[0];
    // The picture's window: 0..10 across, 0..7.5 upwards over the whole screen.
    auto at = [&](float x, float y) {
        const int px = int(std::lround(x / 10 * (screen_width - 1)));
        const int py = int(std::lround((7.5f - y) / 7.5f * (screen_height - 1)));
        return int(f[size_t(py * screen_width + px)]);
    };
    // Corner elements of the 7 x 7 grid around (1.6, 5.2): 0.35 apart both ways,
    // each row shifted by 0.0875.
    for (int j : {-3, 3})
        for (int i : {-3, 3})
            EXPECT_EQ(at(1.6f + 0.35f * float(i) + 0.0875f * float(j), 5.2f + 0.35f * float(j)), light_blue)
                << i << "," << j;
}

TEST(ArrayScreens, RefusedSurfaceWaveConstantIsBlankedWithinThePanel) {
    in_temp_dir here;
    std::vector<std::vector<uint8_t>> frames;
    auto b = std::make_unique<recording_backend>();
    // Spacings, grid angle 90, surface-wave circles Y, User Entry, then 7 (refused).
    b->keys = typed(".5\n.5\n\n");
    b->keys.push_back(std::string(1, key::backspace));
    for (const std::string& k : typed("Y\n"))
        b->keys.push_back(k);
    b->keys.push_back(key_extended(key::down));
    for (const std::string& k : typed("\n7\n"))
        b->keys.push_back(k);
    b->frames = &frames;
    platform_set_backend(std::move(b));
    load_fonts_once();
    display_graphics_mode();
    run_grating_lobe_diagram();
    ASSERT_GE(frames.size(), 1u);
    // The prompt asked again: row 8 past column 76 (the panel's right edge and the
    // grey beyond) is drawn as the untouched row 9 below it.
    const std::vector<uint8_t>& f = frames.back();
    for (int x = 76 * 8; x < screen_width; ++x)
        EXPECT_EQ(int(f[size_t(7 * 14 + 7) * screen_width + size_t(x)]),
                  int(f[size_t(8 * 14 + 7) * screen_width + size_t(x)]))
            << x;
}

TEST(ArrayScreens, SettingsThatCannotBeWrittenAreReported) {
    in_temp_dir here;
    files_fail_writes_for("larray.ini");
    const int beeps = beep_count();
    start_screen("");  // Esc at once: the analysis ends and writes its settings
    run_linear_array();
    files_clear_failures();
    EXPECT_FALSE(file_exists("larray.ini"));
    EXPECT_EQ(beep_count(), beeps + 1);  // the write-error box
}

}  // namespace
