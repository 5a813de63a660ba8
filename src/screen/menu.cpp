// Menu boxes and the exclusive-or highlight bar.
#include "platform/display.h"
#include "platform/fontb.h"
#include "platform/keyboard.h"
#include "screen/screen.h"
#include "screen/screen_steps.h"

namespace miran::screen {

using numeric::key_is_char;
using numeric::key_is_extended;
using platform::blue;
using platform::display_box;
using platform::display_color;
using platform::display_fill_box;
using platform::display_get;
using platform::display_image;
using platform::display_image_from_words;
using platform::display_line;
using platform::display_put;
using platform::display_to_pixel;
using platform::font_draw_text;
using platform::font_select;
using platform::font_set_colour;
using platform::key_wait;
using platform::put_mode;
using platform::white;

namespace key = numeric::key;

namespace {
display_image bar_image;
bool bar_ready = false;

// The bar as the program's image writer captures it: a colour-1 rectangle
// from (1, 1) to (26.4, 1.93) in menu coordinates, every pixel attribute 1.
// Needs the menu window in force, as every menu does.
display_image bar_in_memory() {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    display_to_pixel(1.0f, 1.0f, x1, y1);
    display_to_pixel(26.4f, 1.93f, x2, y2);
    display_image image;
    // Both corner pixels belong to the bar, hence the + 1: corners at x 0 and 9 make a width of
    // 10.
    image.width = x2 - x1 + 1;
    image.height = y2 - y1 + 1;
    image.attrs.assign(static_cast<size_t>(image.width * image.height), blue);
    return image;
}

// Built once and kept, so its pixel size comes from the window in force when it is built, not from
// later ones.
const display_image& bar() {
    if (!bar_ready) {
        bar_image = bar_in_memory();
        bar_ready = true;
    }
    return bar_image;
}

// Exclusive-or makes a second call with the same arguments restore the pixels, so drawing and
// erasing are one operation. Item 1 sits at top + 3.4 and item 2 at top + 4.7; the built-in bar
// spans 0.93, so it stays clear of its neighbour's place.
void put_bar(float top, float left, int item) {
    display_put(left + 0.8f, top + 2.1f + 1.3f * static_cast<float>(item), bar(), put_mode::xor_);
}
}  // namespace

// Words that do not decode to an image of positive size also drop an image set earlier.
void set_highlight_bar_image_words(const std::vector<short>& words) {
    std::vector<int16_t> w(words.begin(), words.end());
    display_image image;
    if (display_image_from_words(w, image) && image.width > 0 && image.height > 0) {
        bar_image = image;
        bar_ready = true;
    } else {
        bar_ready = false;  // built in memory when first needed
    }
}

// Touches no screen or shared state: it maps one key to an action and the next item. The ends
// wrap: with n = 4, up from 1 gives 0 and then 4, down from 4 gives 5 and then 1. Other keys
// return none.
menu_result menu_step(int current, int n, const std::string& key) {
    menu_result r{current, menu_action::none};
    if (key_is_char(key, key::esc)) {
        r.action = menu_action::backed_out;
    } else if (key_is_char(key, key::enter)) {
        r.action = menu_action::chosen;
    } else if (key_is_extended(key, key::up) || key_is_extended(key, key::down)) {
        r.current += key_is_extended(key, key::up) ? -1 : 1;
        if (r.current < 1) r.current = n;
        if (r.current > n) r.current = 1;
        r.action = menu_action::moved;
    }
    return r;
}

void draw_menu_box(float top, float left, int n, int w, const std::vector<std::string>& items, int fill) {
    float right = left + static_cast<float>(w) + 2;
    // With top = 5 and n = 4 the bottom is 13.7, while the last item is drawn at 12.2.
    float bottom = top + 1.3f * static_cast<float>(n) + 3.5f;
    display_fill_box(left, top, right, bottom, fill);
    display_color(white);
    display_box(left, top, right, bottom);
    display_box(left + 0.4f, top + 0.2f, right - 0.4f, bottom - 0.2f);
    font_select(3);
    font_set_colour(white);
    if (!items.empty()) font_draw_text(left + 1, top + 0.8f, items[0]);
    display_line(left + 0.4f, top + 2.5f, right - 0.4f, top + 2.5f, white);
    font_select(2);
    // items[0] is the title, so n choices need n + 1 strings; missing ones leave their rows blank.
    for (int i = 1; i <= n && i < static_cast<int>(items.size()); ++i)
        font_draw_text(left + 1, top + 2 + 1.3f * static_cast<float>(i), items[static_cast<size_t>(i)]);
}

// On entry selection is the starting item, with 1 used if it is out of range; on return it is the
// chosen one, or 0 after Esc.
void select_menu_item(float top, float left, int n, int w, int& selection) {
    int r = selection;
    if (r < 1 || r > n) r = 1;
    for (;;) {
        put_bar(top, left, r);
        int p = r;
        menu_result step{r, menu_action::none};
        while (step.action == menu_action::none)
            step = menu_step(r, n, key_wait());
        if (step.action == menu_action::backed_out) {
            // The bar is still drawn at this point; choose_menu_item removes it by restoring the
            // saved area.
            selection = 0;
            return;
        }
        // Erases the bar where it was drawn, so this must come before r moves on.
        put_bar(top, left, p);
        if (step.action == menu_action::chosen) {
            selection = r;
            return;
        }
        r = step.current;
    }
}

int choose_menu_item(float top, float left, int n, int w, const std::vector<std::string>& items, int fill,
                     int current) {
    // These corners must match those in draw_menu_box, and the area must be saved before the box
    // is drawn, or the restore would leave part of the box behind.
    const float right = left + static_cast<float>(w) + 2;
    const float bottom = top + 1.3f * static_cast<float>(n) + 3.5f;
    const display_image saved = display_get(left, top, right, bottom);
    draw_menu_box(top, left, n, w, items, fill);
    int selection = current;
    select_menu_item(top, left, n, w, selection);
    display_put(left, top, saved, put_mode::pset);
    display_color(white);
    return selection;
}

void wait_for_esc() {
    while (!key_is_char(key_wait(), key::esc)) {}
}

// Calls show only when the position changes, so the first view must already be on the screen. The
// ends do not wrap: up at lowest does nothing. The last position is not handed back.
void scroll_until_esc(int first, int lowest, int highest, const std::function<void(int)>& show) {
    for (;;) {
        const std::string k = key_wait();
        if (key_is_char(k, key::esc)) return;
        int next = first;
        if (key_is_extended(k, key::up) && first > lowest) next = first - 1;
        if (key_is_extended(k, key::down) && first < highest) next = first + 1;
        if (next != first) {
            first = next;
            show(first);
        }
    }
}

}  // namespace miran::screen
