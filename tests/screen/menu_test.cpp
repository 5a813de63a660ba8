/*
 * Feeds scripted keys to the menu routines and checks both the returned choice and the pixels. The
 * selection goes in as the starting item and comes back as the chosen one, or 0 after Esc. The
 * highlight bar is an exclusive-or image, so a second put removes it, and the tests find the
 * marked item by the changed colour of its row.
 */
#include "screen_fixture.h"

using namespace miran::platform;
using namespace miran::screen;

namespace {
// The title takes index 0, so the indices of the items match the selection numbers 1 to 3.
const std::vector<std::string> items = {"* Title *", "One", "Two", "Three"};

int attr_at(float x, float y) {
    int px = 0, py = 0;
    display_to_pixel(x, y, px, py);
    return display_point(px, py);
}

// A point of item i's row under the bar but clear of the text.
int bar_row_attr(int i) { return attr_at(10 + 22, 5 + 2.55f + 1.3f * static_cast<float>(i)); }

// Copies the screen into `drawn` before select_menu_item puts its first bar, so the copy is the
// bare box. What the selection leaves on the screen stays there for the caller to inspect.
int run_menu(const std::string& keys, int start, std::vector<uint8_t>* drawn = nullptr, int fill = light_blue) {
    start_screen(keys);
    clear_and_fill();
    draw_menu_box(5, 10, 3, 25, items, fill);
    if (drawn) *drawn = framebuffer_copy();
    int selection = start;
    select_menu_item(5, 10, 3, 25, selection);
    return selection;
}
}  // namespace

TEST(SelectMenuItem, ChoosesWithWrapAround) {
    struct row {
        const char* keys;
        int start, expect;
    };
    // Four downs from item 1 pass 2, 3 and 1 and end on 2. Keys with no meaning in the menu leave
    // the selection alone.
    const row rows[] = {
        {"<Enter>", 1, 1},
        {"<Down><Enter>", 1, 2},
        {"<Up><Enter>", 1, 3},
        {"<Down><Enter>", 3, 1},
        {"<Down><Down><Down><Down><Enter>", 1, 2},
        {"x<Left><PgDn>5<Enter>", 2, 2},
        {"<Esc>", 2, 0},
    };
    for (const row& r : rows)
        EXPECT_EQ(run_menu(r.keys, r.start), r.expect) << r.keys;
}

TEST(SelectMenuItem, EnterRemovesTheBarEscLeavesIt) {
    std::vector<uint8_t> drawn;
    run_menu("<Down><Up><Down><Enter>", 1, &drawn);
    EXPECT_TRUE(framebuffer_copy() == drawn);  // every bar put twice: the box as drawn
    run_menu("<Down><Esc>", 1, &drawn);
    EXPECT_FALSE(framebuffer_copy() == drawn);
    EXPECT_EQ(bar_row_attr(2), dark_grey);  // light blue under a colour-1 exclusive-or
    EXPECT_EQ(bar_row_attr(1), light_blue);
}

TEST(SelectMenuItem, BarColoursAndFixedWidth) {
    run_menu("<Esc>", 3, nullptr, light_red);
    // Light red is 12, and 12 exclusive-or 1 gives 13, light magenta.
    EXPECT_EQ(bar_row_attr(3), light_magenta);
    // Item text shows yellow under the bar: white exclusive-or blue.
    bool yellow_text = false;
    // The strokes of a proportional font fall at no fixed place, so the row is swept and one
    // yellow point is enough.
    for (float x = 11; x < 14; x += 0.1f)
        yellow_text |= attr_at(x, 5 + 2.6f + 1.3f * 3) == yellow;
    EXPECT_TRUE(yellow_text);
    // 25.4 units from left + 0.8, whatever the box width.
    start_screen("<Esc>");
    clear_and_fill();
    draw_menu_box(5, 10, 3, 40, items, light_red);
    int selection = 1;
    select_menu_item(5, 10, 3, 40, selection);
    // The bar ends at 10 + 0.8 + 25.4 = 36.2, so 36.0 lies under it and 36.6 beyond it.
    EXPECT_EQ(attr_at(10 + 0.8f + 25.2f, 8.9f), light_magenta);
    EXPECT_EQ(attr_at(10 + 0.8f + 25.8f, 8.9f), light_red);
}

TEST(SelectMenuItem, BarFromWordsOrBuiltInMemoryIsTheSame) {
    start_screen("");
    display_cls();
    display_fill_box(1, 1, 26.4f, 1.93f, blue);
    display_image captured = display_get(1, 1, 26.4f, 1.93f);
    std::vector<int16_t> words16 = display_image_to_words(captured);
    std::vector<uint8_t> from_memory, from_words;
    set_highlight_bar_image_words({});  // short: built in memory
    // Ends on Esc because that leaves the bar standing. After Enter both copies would show the
    // bare box and agree whatever the bar looked like.
    run_menu("<Esc>", 2);
    from_memory = framebuffer_copy();
    std::vector<short> words(words16.begin(), words16.end());
    // A short list selects the built-in bar, and the comparison would then pass without the words
    // being used.
    words.resize(800, 0);
    set_highlight_bar_image_words(words);
    run_menu("<Esc>", 2);
    from_words = framebuffer_copy();
    EXPECT_TRUE(from_memory == from_words);
    // The setting outlives start_screen, so it is put back for the tests that follow.
    set_highlight_bar_image_words({});
}

TEST(DrawMenuBox, TitleRuleAndItemsFit) {
    start_screen("");
    clear_and_fill();
    draw_menu_box(5, 10, 3, 25, items, light_blue);
    EXPECT_EQ(attr_at(20, 7.5f), white);  // the rule under the title
    // Font 3 stays above the rule, font 2 rows stay inside their pitch.
    for (float y = 7.55f; y < 8.25f; y += 0.05f)
        for (float x = 11; x < 30; x += 0.1f)
            ASSERT_NE(attr_at(x, y), white) << x << "," << y;
    EXPECT_EQ(attr_at(35.5f, 12), light_blue);
}

TEST(ChooseMenuItem, ReturnsTheChoiceAndPutsTheScreenBack) {
    struct row {
        const char* keys;
        int start, expect;
    };
    // A start of 9 lies past the three items and falls back to the first.
    const row rows[] = {{"<Down><Enter>", 1, 2}, {"<Esc>", 2, 0}, {"<Enter>", 9, 1}};
    for (const row& r : rows) {
        start_screen(r.keys);
        clear_and_fill();
        print_at(8, 12, "under the menu");
        const std::vector<uint8_t> before = framebuffer_copy();
        // Set to something other than white, so the white found afterwards must come from
        // choose_menu_item.
        display_color(light_red);
        EXPECT_EQ(choose_menu_item(5, 10, 3, 25, items, light_magenta, r.start), r.expect) << r.keys;
        EXPECT_TRUE(framebuffer_copy() == before) << r.keys;
        EXPECT_EQ(display_current_color(), white);
    }
}
