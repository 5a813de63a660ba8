#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/backend.h"
#include "platform/display.h"
#include "files/files.h"
#include "platform/fontb.h"
#include "platform/keyboard.h"
#include "screen/screen.h"
#include "shell/shell.h"

using namespace miran::numeric;
using namespace miran::files;
using namespace miran::platform;
using namespace miran::screen;
using namespace miran::shell;

namespace {
// Keys from a list; the framebuffer is kept each time a key is asked for, so a
// test can look at the screen as it stood before any key of the run.
struct capture_backend : backend {
    std::vector<std::string> keys;
    size_t next = 0;
    std::vector<std::vector<uint8_t>> screens;  // screens[i]: before key i
    std::vector<std::vector<std::string>> texts;
    int beeps = 0;
    double clock = 0;
    std::vector<std::vector<std::string>> presented;  // text of every screen shown
    void present() override { presented.push_back(screen_text_dump()); }
    std::string poll_key() override {
        const uint8_t* fb = display_framebuffer();
        if (screens.size() == next) {
            screens.emplace_back(fb, fb + screen_width * screen_height);
            texts.push_back(screen_text_dump());
        }
        // Past the list: Esc, so nothing can hang.
        return next < keys.size() ? keys[next++] : (++next, std::string(1, key::esc));
    }
    void beep() override { ++beeps; }
    double seconds() override { return clock += 0.25; }
};

capture_backend* install(std::vector<std::string> keys) {
    auto b = std::make_unique<capture_backend>();
    b->keys = std::move(keys);
    capture_backend* raw = b.get();
    platform_set_backend(std::move(b));
    return raw;
}

const std::string up = key_extended(key::up), down = key_extended(key::down);
const std::string enter(1, key::enter), esc(1, key::esc);

int attr_at(const std::vector<uint8_t>& fb, float x, float y) {
    int px = 0, py = 0;
    display_to_pixel(x, y, px, py);
    return fb[static_cast<size_t>(py * screen_width + px)];
}

struct MainMenu : testing::Test {
    void SetUp() override { std::filesystem::current_path(MIRAN_TEST_DIR); }
};
}  // namespace

TEST_F(MainMenu, SubmenuOverTheMainMenuWithTheBarOnItemOne) {
    capture_backend* b = install({down, down, enter, esc, esc});
    ASSERT_TRUE(start_up());
    main_menu_loop();
    ASSERT_GE(b->screens.size(), 5u);
    const std::vector<uint8_t>& fb = b->screens[3];        // the submenu, waiting for a key
    EXPECT_EQ(attr_at(fb, 22, 11), white);                 // the submenu's outer corner
    EXPECT_EQ(attr_at(fb, 36, 10.5f), light_blue);         // just above it: the main menu
    EXPECT_EQ(attr_at(fb, 40, 13.9f), light_red);          // between its rule and item 1
    EXPECT_EQ(attr_at(fb, 47.5f, 14.75f), light_magenta);  // the bar over item 1
    EXPECT_EQ(attr_at(fb, 47.5f, 16.05f), light_red);      // item 2 without it
    EXPECT_EQ(attr_at(fb, 10.2f, 12), light_blue);         // the main menu box
    EXPECT_EQ(attr_at(fb, 5, 3), light_grey);
    EXPECT_EQ(b->texts[3][24].substr(0, 13), "         Use ");
    // The main menu before that: its bar on "Aperture Antennas" after two Downs.
    EXPECT_EQ(attr_at(b->screens[2], 34, 8.65f + 1.3f * 2), dark_grey);
    // Esc, Esc: a cleared screen.
    const uint8_t* end = display_framebuffer();
    for (int i = 0; i < screen_width * screen_height; ++i)
        ASSERT_EQ(end[i], 0) << i;
}

TEST_F(MainMenu, ReturnsToTheSubmenuItemAndKeepsTheCategory) {
    // Utilities > Directory runs and comes back; Esc to the main menu keeps
    // the bar on Utilities; another category starts on item 1.
    capture_backend* b = install({up, enter, down, down, enter, esc, esc, down, enter, esc, esc});
    ASSERT_TRUE(start_up());
    main_menu_loop();
    ASSERT_GE(b->screens.size(), 11u);
    // Before key 6: back from the listing, the submenu with the bar on Directory.
    const float sub_bar_y = 11 + 2.75f;  // + 1.3 i: inside item i's bar
    EXPECT_EQ(attr_at(b->screens[6], 47.5f, sub_bar_y + 1.3f * 3), light_magenta);
    EXPECT_EQ(attr_at(b->screens[6], 47.5f, sub_bar_y + 1.3f * 1), light_red);
    // Before key 7: the main menu with the bar on Utilities (item 6).
    EXPECT_EQ(attr_at(b->screens[7], 34, 8.65f + 1.3f * 5), dark_grey);
    // Before key 9: Down from Utilities wraps to Wire Antennas, whose submenu starts on item 1.
    EXPECT_EQ(attr_at(b->screens[9], 47.5f, sub_bar_y + 1.3f * 1), light_magenta);
}

TEST_F(MainMenu, TitleScreenShowsTheFourProgressLines) {
    capture_backend* b = install({});
    ASSERT_TRUE(start_up());
    const std::vector<std::string>* title = nullptr;
    for (const auto& text : b->presented)
        if (text[21].find("Loading screen image...") != std::string::npos) title = &text;
    ASSERT_NE(title, nullptr);
    EXPECT_EQ((*title)[8].substr(31, 13), "M  I  R  A  N");
    EXPECT_EQ((*title)[10].substr(19, 23), "Miran Antenna Workbench");
    EXPECT_EQ((*title)[18].substr(29, 17), "Checking files...");
    EXPECT_EQ((*title)[19].substr(29, 21), "Loading font files...");
    EXPECT_EQ((*title)[20].substr(29, 17), "Available memory=");
    EXPECT_EQ((*title)[21].substr(29, 23), "Loading screen image...");
    EXPECT_FALSE(display_in_text_mode());  // then graphics for the menus
    EXPECT_EQ(b->beeps, 0);
}

TEST_F(MainMenu, WithoutTheFontFileStartUpBeepsReportsItAndEnds) {
    const std::filesystem::path empty = std::filesystem::temp_directory_path() / "miran_shell_no_font";
    std::filesystem::create_directories(empty);
    std::filesystem::current_path(empty);
    files_skip_data_dir(true);
    font_reset_for_tests();
    capture_backend* b = install({});
    const bool started = start_up();
    files_skip_data_dir(false);
    font_reset_for_tests();
    std::filesystem::current_path(MIRAN_TEST_DIR);
    std::filesystem::remove_all(empty);

    EXPECT_FALSE(started);
    EXPECT_EQ(b->beeps, 1);
    bool reported = false;
    for (const auto& text : b->presented)
        reported = reported || text[18].substr(29, 24) == "HELVB.FON file not found";
    EXPECT_TRUE(reported);
    const std::vector<std::string> end = screen_text_dump();
    EXPECT_EQ(end[0], "Can't find font file..." + std::string(57, ' '));
    for (size_t row = 1; row < end.size(); ++row)
        EXPECT_EQ(end[row], std::string(80, ' ')) << row;
}

TEST(StartUp, BarWordsNeedAllEightHundred) {
    std::string full;
    for (int i = 0; i < 800; ++i)
        full += std::to_string(i % 7 - 3) + (i % 3 ? "," : "\r\n");
    std::vector<short> words = bar_words_from_text(full);
    ASSERT_EQ(words.size(), 800u);
    EXPECT_EQ(words[0], -3);
    EXPECT_EQ(words[799], 799 % 7 - 3);
    EXPECT_TRUE(bar_words_from_text(full.substr(0, full.size() / 2)).empty());
    EXPECT_TRUE(bar_words_from_text("").empty());
}

TEST(StartUp, AvailableMemoryIsAFigure) { EXPECT_GT(available_memory_bytes(), 1024u * 1024u); }

TEST_F(MainMenu, TablesFitTheirBoxesInTheirFonts) {
    install({});
    ASSERT_TRUE(start_up());
    set_menu_window();
    const float unit_px = 640 / 79.88f;
    for (int category = 0; category <= 6; ++category) {
        menu_table t = category == 0 ? main_menu_table() : submenu_table(category);
        ASSERT_EQ(t.n + 1, static_cast<int>(t.items.size())) << category;
        // From left + 1 to the inner outline at right - 0.4.
        const float room_px = (static_cast<float>(t.width) + 0.6f) * unit_px;
        font_select(3);
        EXPECT_LE(font_text_width(t.items[0]), room_px) << t.items[0];
        font_select(2);
        for (int i = 1; i <= t.n; ++i)
            EXPECT_LE(font_text_width(t.items[static_cast<size_t>(i)]), room_px) << t.items[static_cast<size_t>(i)];
    }
    // Font 2 within the item pitch, font 3 within the room above the rule.
    font_select(2);
    EXPECT_LE(font_height(), 1.3f * 350 / 24.93f);
    font_select(3);
    EXPECT_LE(font_height(), 1.7f * 350 / 24.93f);
}
