// The backend in force, the keyboard and clock calls that go through it, the
// key-script parser and the headless backend with its snapshots.
#include "platform/backend.h"

#include <png.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/display.h"
#include "files/files.h"
#include "platform/keyboard.h"
#include "platform/platform_internal.h"

namespace miran::platform {

using files::file_write_all;
using numeric::key_extended;

namespace key = numeric::key;

namespace {
std::unique_ptr<backend> current_backend;
int beeps = 0;
bool closing = false;
// Number of close_hold objects alive. While it is above zero a close stays pending and keys still
// come from the backend; when the last hold goes, Esc answers begin.
int close_holds = 0;
long close_answers = 0;
// Esc answers after a close within which every screen has always unwound; past
// it a screen that ignores Esc would keep the program alive, so it ends.
constexpr long close_answer_limit = 100000;

// Stands in for the keyboard once a close is in force: each call counts one Esc, and the call
// after the limit ends the process with status 0.
std::string answer_close() {
    if (++close_answers > close_answer_limit) {
        std::fprintf(stderr, "miran: still asked for keys after the window was closed; ending\n");
        std::fflush(nullptr);
        std::exit(0);
    }
    return std::string(1, key::esc);
}
}  // namespace

void request_close() { closing = true; }
bool close_requested() { return closing; }
bool close_answers_keys() { return closing && close_holds == 0; }
close_hold::close_hold() { ++close_holds; }
close_hold::~close_hold() { --close_holds; }

// Waits by polling, for backends with no wait of their own. It sleeps 5 ms between polls to spare
// the processor and presents each time so the screen stays current. An empty result means a close
// came in; key_wait turns it into Esc.
std::string backend::wait_key() {
    for (;;) {
        std::string k = poll_key();
        if (!k.empty() || close_answers_keys()) return k;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        present();
    }
}

// Takes ownership and destroys the backend before it; nullptr leaves none. close_holds is not
// reset, because close_hold objects still alive will each count it down when they go.
void platform_set_backend(std::unique_ptr<backend> b) {
    current_backend = std::move(b);
    closing = false;  // a new backend is a new session
    close_answers = 0;
}

backend& platform_backend() {
    // Code that runs without a chosen backend (unit tests) gets a headless one
    // that answers Esc, so a stray wait can never hang.
    if (!current_backend) current_backend = make_headless_backend({}, "", on_script_end::feed_esc);
    return *current_backend;
}

std::string key_poll() {
    backend& b = platform_backend();
    b.present();
    if (close_answers_keys()) return answer_close();
    std::string k = b.poll_key();
    // Asked a second time because poll_key itself can raise the close, as a <Close> in a key
    // script does; a key polled in that same call is dropped.
    return close_answers_keys() ? answer_close() : k;
}

std::string key_wait() {
    backend& b = platform_backend();
    b.present();
    if (close_answers_keys()) return answer_close();
    std::string k = b.wait_key();
    // The close came while waiting: it, not the key typed before it, is answered.
    return close_answers_keys() ? answer_close() : k;
}

void beep() {
    // Counted here, ahead of the backend, so beep_count also works with the headless backend,
    // whose beep does nothing.
    ++beeps;
    platform_backend().beep();
}

int beep_count() { return beeps; }

double clock_seconds() { return platform_backend().seconds(); }

void display_present() { platform_backend().present(); }

namespace {
struct named_key {
    const char* name;
    std::string key;
};

// Names that may stand between < and > in a key script, matched exactly, case included. Built
// once, on first use. "lt" is there because a bare '<' opens a name.
const std::vector<named_key>& named_keys() {
    static const std::vector<named_key> keys = [] {
        std::vector<named_key> k = {
            {"Enter", std::string(1, key::enter)},
            {"Esc", std::string(1, key::esc)},
            {"Backspace", std::string(1, key::backspace)},
            {"Tab", std::string(1, key::tab)},
            {"Up", key_extended(key::up)},
            {"Down", key_extended(key::down)},
            {"Left", key_extended(key::left)},
            {"Right", key_extended(key::right)},
            {"Home", key_extended(key::home)},
            {"End", key_extended(key::end)},
            {"PgUp", key_extended(key::pgup)},
            {"PgDn", key_extended(key::pgdn)},
            {"Ins", key_extended(key::ins)},
            {"Del", key_extended(key::del)},
            {"lt", "<"},
        };
        static const char* f_names[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
        // F1 to F10 have consecutive codes, so i = 9 gives F10 as key::f1 + 9; F11 and F12 have
        // constants of their own and are added apart.
        for (int i = 0; i < 10; ++i)
            k.push_back({f_names[i], key_extended(key::f1 + i)});
        k.push_back({f_names[10], key_extended(key::f11)});
        k.push_back({f_names[11], key_extended(key::f12)});
        return k;
    }();
    return keys;
}
}  // namespace

namespace {
enum class script_status { item, end, fault };

// Longest key name kept for a message; no name is longer than this.
constexpr size_t key_name_room = 24;

// Parses items one at a time from characters read in order (`get` returns
// EOF at the end), so a script of any length takes no room.
template <class Get>
script_status parse_next(Get& get, int& line, script_item& item, std::string& error) {
    // Line ends are skipped, not typed, so a script can be laid out freely and Enter has to be
    // written <Enter>. "ab<Enter>" gives three items: a, b and the Enter key.
    for (;;) {
        int c = get();
        if (c == EOF) return script_status::end;
        if (c == '\n') {
            ++line;
            continue;
        }
        if (c == '\r') continue;
        if (c != '<') {
            // The whole item is replaced, since callers pass the same one each time and a flag
            // from an earlier <Snap> must not linger.
            item = {std::string(1, static_cast<char>(c)), false};
            return script_status::item;
        }
        std::string name;
        bool long_name = false;
        for (;;) {
            c = get();
            if (c == EOF || c == '\n') {
                error = "line " + std::to_string(line) + ": '<' without a closing '>' (type <lt> for '<')";
                // Counted after the message is built, so the error names the line the '<' stands
                // on.
                if (c == '\n') ++line;
                return script_status::fault;
            }
            if (c == '>') break;
            // A name that is too long is still read up to its '>', but only its first 24
            // characters are kept, so a stray '<' cannot fill memory. long_name then keeps the cut
            // name from matching a key and adds "..." to the message.
            if (name.size() < key_name_room)
                name += static_cast<char>(c);
            else
                long_name = true;
        }
        if ((name == "Snap" || name == "Close") && !long_name) {
            item = {"", name == "Snap", name == "Close"};
            return script_status::item;
        }
        if (!long_name) {
            for (const named_key& k : named_keys()) {
                if (name == k.name) {
                    item = {k.key, false};
                    return script_status::item;
                }
            }
        }
        error = "line " + std::to_string(line) + ": unknown key <" + name + (long_name ? "..." : "") + ">";
        return script_status::fault;
    }
}

// A script held in memory. As with file_script, peek may be called repeatedly and returns the same
// item until pop moves on.
struct vector_script : script_stream {
    std::vector<script_item> items;
    size_t next = 0;
    explicit vector_script(std::vector<script_item> i) : items(std::move(i)) {}
    const script_item* peek() override { return next < items.size() ? &items[next] : nullptr; }
    void pop() override { ++next; }
};

// Reads a script from an open file, one item ahead at most. It owns the file and closes it when
// destroyed.
struct file_script : script_stream {
    std::FILE* file;
    std::string name;
    int line = 1;
    script_item item;
    bool have = false;
    file_script(std::FILE* f, std::string n) : file(f), name(std::move(n)) {}
    ~file_script() override { std::fclose(file); }
    const script_item* peek() override {
        // Without this a second peek would parse on and lose the item not yet popped. The single
        // slot is overwritten by the next parse, so users copy what they need before they pop.
        if (have) return &item;
        auto get = [this] { return getc_unlocked(file); };
        std::string error;
        script_status st = parse_next(get, line, item, error);
        if (st == script_status::fault) {
            // Only a script that cannot be read twice (a pipe) or one changed
            // while it runs gets here: its fault is met as it is reached.
            std::fprintf(stderr, "miran: malformed key script %s: %s\n", name.c_str(), error.c_str());
            std::fflush(nullptr);
            // The same status platform_main returns for a script found malformed before the start.
            std::exit(2);
        }
        have = st == script_status::item;
        return have ? &item : nullptr;
    }
    void pop() override { have = false; }
};
}  // namespace

// Parses a whole text. On a fault it returns false with `error` set, and `items` keeps what was
// parsed before the fault.
bool parse_key_script(const std::string& text, std::vector<script_item>& items, std::string& error) {
    items.clear();
    size_t at = 0;
    // The cast keeps byte 0xFF at 255; as a signed char it would be -1, which equals EOF on common
    // systems and would end the script early.
    auto get = [&] { return at < text.size() ? static_cast<unsigned char>(text[at++]) : EOF; };
    int line = 1;
    script_item item;
    for (;;) {
        script_status st = parse_next(get, line, item, error);
        if (st == script_status::end) return true;
        if (st == script_status::fault) return false;
        items.push_back(item);
    }
}

// Has three results: `unreadable` with an error, an error alone for a malformed script, or a
// script ready to run.
opened_script open_key_script(const std::string& path) {
    opened_script r;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        r.unreadable = true;
        r.error = "cannot read key script " + path;
        return r;
    }
    struct stat sb {};
    // A regular file is parsed once in full and its items thrown away, so a fault shows before the
    // program starts. A pipe would be used up by that, so it goes straight to file_script.
    if (fstat(fileno(f), &sb) == 0 && S_ISREG(sb.st_mode)) {
        auto get = [f] { return getc_unlocked(f); };
        int line = 1;
        script_item item;
        script_status st;
        while ((st = parse_next(get, line, item, r.error)) == script_status::item) {}
        // Rewinding also clears the end-of-file mark the first pass left. Each failure here closes
        // the file, as no file_script owns it yet.
        if (st == script_status::fault || std::fseek(f, 0, SEEK_SET) != 0) {
            r.unreadable = st != script_status::fault;
            if (r.unreadable) r.error = "cannot read key script " + path;
            std::fclose(f);
            return r;
        }
    }
    r.script = std::make_unique<file_script>(f, path);
    return r;
}

// One UTF-8 string per screen row. Trailing blanks are kept, and a row can have more bytes than
// columns because CP437 characters above 127 take several.
std::vector<std::string> screen_text_dump() {
    std::vector<std::string> lines;
    for (int row = 1; row <= text_rows; ++row) {
        std::string line;
        for (int col = 1; col <= text_cols; ++col)
            append_utf8(line, cp437_to_unicode(display_cell_char(row, col)));
        lines.push_back(line);
    }
    return lines;
}

namespace {
void png_append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}
// Nothing to flush in memory, but the function is needed: given a null one, libpng may use its
// default, which takes the io pointer for a FILE.
void png_no_flush(png_structp) {}
}  // namespace

std::string encode_screen_png() {
    std::vector<uint32_t> rgb(static_cast<size_t>(screen_width * screen_height));
    display_render_rgb(rgb.data());
    std::vector<uint8_t> rows(rgb.size() * 3);
    for (size_t i = 0; i < rgb.size(); ++i) {
        // Pixels are packed as 0xRRGGBB and PNG wants the bytes in the order red, green, blue:
        // 0xFF8000 becomes 255, 128, 0.
        rows[i * 3] = static_cast<uint8_t>(rgb[i] >> 16);
        rows[i * 3 + 1] = static_cast<uint8_t>(rgb[i] >> 8);
        rows[i * 3 + 2] = static_cast<uint8_t>(rgb[i]);
    }
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return {};
    png_infop info = png_create_info_struct(png);
    // libpng reports an error in the calls below by jumping back to this setjmp, which then
    // returns nonzero; the structures are freed and the empty string tells write_png_snapshot of
    // the failure.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return {};
    }
    png_set_write_fn(png, &out, png_append, png_no_flush);
    png_set_IHDR(png, info, screen_width, screen_height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    for (int y = 0; y < screen_height; ++y)
        png_write_row(png, &rows[static_cast<size_t>(y * screen_width * 3)]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool write_png_snapshot(const std::string& path) {
    std::string bytes = encode_screen_png();
    return !bytes.empty() && file_write_all(path, bytes);
}

namespace {
// Empty polls in a row after the script ends that count as waiting for a key.
constexpr long idle_poll_limit = 10000;
constexpr int esc_limit = 10000;

// Runs the program from a script with no window: snapshots stand in for the screen and a counter
// for the clock. What happens once the script is used up depends on `end`.
struct headless_backend : backend {
    std::unique_ptr<script_stream> script;
    std::string snap_dir;
    on_script_end end;
    int snap_number = 0;
    double clock = 0;
    long idle_polls = 0;
    int escs_fed = 0;

    headless_backend(std::unique_ptr<script_stream> s, std::string dir, on_script_end e)
        : script(std::move(s)), snap_dir(std::move(dir)), end(e) {}

    void present() override {}
    void beep() override {}
    double seconds() override {
        // Time moves only when asked for, a quarter second per call, so runs repeat exactly and a
        // loop waiting for one second ends after four more calls.
        clock += 0.25;
        return clock;
    }

    void snapshot() {
        // Counted even when there is no directory to write to. The .png and .txt of one snapshot
        // share the number: the first pair is snap-001.
        ++snap_number;
        if (snap_dir.empty()) return;
        char name[32];
        std::snprintf(name, sizeof name, "/snap-%03d", snap_number);
        std::string base = snap_dir + name;
        write_png_snapshot(base + ".png");
        std::string text;
        for (const std::string& line : screen_text_dump())
            text += line + "\n";
        file_write_all(base + ".txt", text);
    }

    // Snapshots before the next key are taken now and a close request is
    // carried out; the next key, or nullptr at the end of the script or after a
    // close the program now answers (a snapshot after it then waits to show
    // what the close leads to).
    const script_item* take_pending_snaps() {
        const script_item* item = nullptr;
        // For "<Snap><Close>x" with no hold, this takes the snapshot, requests the close and
        // returns nullptr with x still in the script. Under a hold the loop goes on and returns x.
        while ((item = script->peek()) && (item->snap || item->close)) {
            const bool close = item->close;
            script->pop();
            if (!close) {
                snapshot();
                continue;
            }
            request_close();
            if (close_answers_keys()) return nullptr;
        }
        return item;
    }

    std::string next_key(const script_item* item) {
        // Copied before pop, after which the item may no longer be relied on.
        std::string k = item->key;
        script->pop();
        idle_polls = 0;
        return k;
    }

    // With exit_program the process ends here, inside the program's own request for a key, after
    // one last snapshot. With feed_esc the caller gets Esc so that its screens can unwind, up to
    // esc_limit times; the next call aborts, so a program that ignores Esc cannot loop forever.
    std::string script_ended() {
        if (end == on_script_end::exit_program) {
            snapshot();
            std::fflush(nullptr);
            std::exit(0);
        }
        if (++escs_fed > esc_limit) {
            std::fprintf(stderr, "headless: the program kept asking for keys after %d Esc keys; stopping\n", esc_limit);
            std::abort();
        }
        return std::string(1, key::esc);
    }

    std::string poll_key() override {
        const script_item* item = take_pending_snaps();
        // The keys after <Close> are kept for what the program asks while it closes.
        if (close_answers_keys()) return "";
        if (item) return next_key(item);
        // A program may poll while it works, so one empty poll does not end the script: the
        // 10001st in a row does. Each key resets the count, and so does reaching the limit, so
        // with feed_esc every further Esc takes as many polls again.
        if (++idle_polls > idle_poll_limit) {
            idle_polls = 0;
            return script_ended();
        }
        return "";
    }

    void finish() override {
        // Snapshots due before the next unread key are still taken; keys left in the script are
        // ignored.
        take_pending_snaps();
        snapshot();
    }

    std::string wait_key() override {
        const script_item* item = take_pending_snaps();
        if (close_answers_keys()) return "";
        if (item) return next_key(item);
        // No sleeping or polling as in backend::wait_key: only the script can supply a key, so an
        // empty one means the end at once.
        return script_ended();
    }
};
}  // namespace

std::unique_ptr<backend> make_streamed_headless_backend(std::unique_ptr<script_stream> script, std::string snap_dir,
                                                        on_script_end end) {
    return std::make_unique<headless_backend>(std::move(script), std::move(snap_dir), end);
}

std::unique_ptr<backend> make_headless_backend(std::vector<script_item> items, std::string snap_dir,
                                               on_script_end end) {
    return make_streamed_headless_backend(std::make_unique<vector_script>(std::move(items)), std::move(snap_dir), end);
}

}  // namespace miran::platform
