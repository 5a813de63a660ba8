#pragma once
// The one backend interface: where keys come from and where the screen goes.
#include <memory>
#include <string>
#include <vector>

namespace miran::platform {

struct backend {
    virtual ~backend() = default;
    // Show the framebuffer through the palette.
    virtual void present() = 0;
    // Next key in the two-character form, "" when none is waiting.
    virtual std::string poll_key() = 0;
    // Blocks until a key comes (the default polls poll_key).
    virtual std::string wait_key();
    // The program has ended (headless: the last snapshot).
    virtual void finish() {}
    virtual void beep() = 0;
    virtual double seconds() = 0;
};

void platform_set_backend(std::unique_ptr<backend> b);
backend& platform_backend();

// Opens the SDL2 window; nullptr (and a one-line reason in `why`) without a display.
std::unique_ptr<backend> make_sdl_backend(std::string& why);

// Key scripts of the automation interface: every character other than '<' and
// line ends is one key; <Name> is a named key; <Snap> asks for a snapshot.
struct script_item {
    std::string key;  // empty for a snapshot or close request
    bool snap = false;
    bool close = false;  // <Close>: the window's close button
};
// false and a message naming the fault when the script is malformed.
bool parse_key_script(const std::string& text, std::vector<script_item>& items, std::string& error);

// A script's items as the program uses them, the next one looked at before
// it is taken (nullptr at the end).
struct script_stream {
    virtual ~script_stream() = default;
    virtual const script_item* peek() = 0;
    virtual void pop() = 0;
};
// A key script file read as it is used, in a few kilobytes whatever its
// length. A regular file is checked whole first, so that a malformed one is
// refused before the program starts.
struct opened_script {
    std::unique_ptr<script_stream> script;  // nullptr on a fault
    bool unreadable = false;                // the fault: no such file (else malformed)
    std::string error;
};
opened_script open_key_script(const std::string& path);

enum class on_script_end {
    exit_program,  // final snapshot, exit status 0 (the command-line run)
    feed_esc,      // tests: Esc from then on, aborting after a bound so nothing hangs
};
// Headless backend: keys from the script, a virtual clock, snapshots
// DIR/snap-NNN.png and DIR/snap-NNN.txt (snap_dir may be empty: no files).
std::unique_ptr<backend> make_headless_backend(std::vector<script_item> items, std::string snap_dir,
                                               on_script_end end = on_script_end::exit_program);
std::unique_ptr<backend> make_streamed_headless_backend(std::unique_ptr<script_stream> script, std::string snap_dir,
                                                        on_script_end end = on_script_end::exit_program);

// The 25 lines of the screen as text (UTF-8, code page 437 mapped to Unicode),
// read from the pixels as the text snapshot is.
std::vector<std::string> screen_text_dump();
bool write_png_snapshot(const std::string& path);
// Number of beeps since start (tests).
int beep_count();

}  // namespace miran::platform
