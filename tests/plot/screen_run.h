#pragma once
// Runs one screen in-process on a headless display in a fresh folder, keys from
// a key script and then Esc, and keeps what a user saw: the text screen at every
// key wait, and each fixed message box as it was shown (they pass on the clock,
// not on a key, so no snapshot catches them).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "screen/screen.h"
#include "screen/screen_fixture.h"

namespace screen_run {

// The fixed message boxes (a light green box over (25, 12)-(52, 18), text in the
// proportional font that no text dump reads) are told apart by the pixels of
// their first line, against references drawn by the message routines themselves.
inline bool box_standing() {
    // Inside the box's left edge, below its fourth line.
    return miran::platform::display_framebuffer()[size_t(231 * miran::platform::screen_width + 198)] ==
           miran::platform::light_green;
}

inline std::vector<uint8_t> box_first_line() {
    std::vector<uint8_t> px;
    const uint8_t* fb = miran::platform::display_framebuffer();
    for (int y = 169; y < 183; ++y)
        px.insert(px.end(), fb + y * miran::platform::screen_width + 196, fb + y * miran::platform::screen_width + 404);
    return px;
}

struct box {
    size_t wait = 0;   // the key wait that followed it: waits[wait]
    std::string name;  // the name of the message, "?" for one not known
};

// Message routines by the name the tests give them; a test adds its screen's own.
inline std::vector<std::pair<std::string, std::function<void()>>>& known_boxes() {
    static std::vector<std::pair<std::string, std::function<void()>>> k = {
        {"input error", [] { miran::screen::show_input_error(); }},
        {"read error", [] { miran::screen::show_read_error(0, 1); }},
        {"file not found", [] { miran::screen::show_file_not_found(); }},
    };
    return k;
}

struct seen {
    std::vector<std::vector<std::string>> waits;  // the 25 text rows at each key wait
    std::vector<box> boxes;
    std::filesystem::path dir;
    std::string last() const {
        std::string s;
        if (!waits.empty())
            for (const auto& l : waits.back())
                s += l + "\n";
        return s;
    }
    int boxes_with(const std::string& name) const {
        int n = 0;
        for (const auto& b : boxes)
            if (b.name == name) ++n;
        return n;
    }
    // The screen at the first key wait after the first box of that name, or nothing.
    std::vector<std::string> after_box(const std::string& name) const {
        for (const auto& b : boxes)
            if (b.name == name && b.wait < waits.size()) return waits[b.wait];
        return {};
    }
    // Whether any key wait showed `text` anywhere on the screen.
    bool ever_showed(const std::string& text) const {
        for (const auto& w : waits)
            for (const auto& l : w)
                if (l.find(text) != std::string::npos) return true;
        return false;
    }
    std::string file(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

struct watching_backend : miran::platform::backend {
    std::vector<std::string> keys;
    size_t next = 0;
    double clock = 0;
    seen* out = nullptr;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> references;
    std::vector<uint8_t>* drawing_reference = nullptr;
    void present() override {
        if (!box_standing()) return;
        const std::vector<uint8_t> line = box_first_line();
        if (drawing_reference) {
            *drawing_reference = line;
            return;
        }
        std::string name = "?";
        for (const auto& [n, px] : references)
            if (px == line) name = n;
        out->boxes.push_back({out->waits.size(), name});
    }
    std::string poll_key() override {
        out->waits.push_back(miran::platform::screen_text_dump());
        if (out->waits.size() > 3000) {
            ADD_FAILURE() << "the screen did not return on Esc";
            throw std::runtime_error("hang");
        }
        return next < keys.size() ? keys[next++] : std::string(1, miran::numeric::key::esc);
    }
    void beep() override {}
    double seconds() override { return clock += 0.5; }
};

// files: names and contents placed in the folder first.
inline seen run(const std::string& script, const std::function<void()>& screen,
                const std::vector<std::pair<std::string, std::string>>& files = {}) {
    namespace fs = std::filesystem;
    static int counter = 0;
    seen s;
    s.dir =
        fs::temp_directory_path() / ("miran-screen-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    static std::vector<fs::path> made;
    if (made.empty())
        std::atexit([] {
            std::error_code ec;
            for (const fs::path& d : made)
                fs::remove_all(d, ec);
        });
    made.push_back(s.dir);
    fs::remove_all(s.dir);
    fs::create_directories(s.dir);
    const fs::path old = fs::current_path();
    fs::current_path(s.dir);
    for (const auto& [name, content] : files)
        std::ofstream(name, std::ios::binary) << content;
    std::vector<miran::platform::script_item> items;
    std::string error;
    EXPECT_TRUE(miran::platform::parse_key_script(script, items, error)) << error;
    auto owned = std::make_unique<watching_backend>();
    watching_backend* b = owned.get();
    for (const miran::platform::script_item& i : items)
        if (!i.snap) b->keys.push_back(i.key);
    b->out = &s;
    miran::platform::platform_set_backend(std::move(owned));
    load_fonts_once();
    miran::platform::display_graphics_mode();
    miran::platform::display_color(miran::platform::white, miran::platform::blue);
    miran::screen::set_menu_window();
    for (const auto& [name, draw] : known_boxes()) {
        std::vector<uint8_t> px;
        b->drawing_reference = &px;
        miran::screen::clear_and_fill();
        draw();
        b->references.push_back({name, px});
    }
    b->drawing_reference = nullptr;
    miran::screen::clear_and_fill();
    screen();
    fs::current_path(old);
    return s;
}

}  // namespace screen_run
