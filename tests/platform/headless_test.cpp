// Key scripts, the headless backend and the command line of the real program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/backend.h"
#include "platform/display.h"
#include "platform/keyboard.h"

using namespace miran::numeric;
using namespace miran::platform;

namespace {
namespace fs = std::filesystem;

// Flattens script items to plain strings so that two lists can be compared with one EXPECT_EQ. A
// snapshot item is shown as "<snap>"; a close item gets no mark of its own here.
std::vector<std::string> keys_of(const std::vector<script_item>& items) {
    std::vector<std::string> keys;
    for (const auto& i : items)
        keys.push_back(i.snap ? "<snap>" : i.key);
    return keys;
}

// A line end in the script text is layout, not a key: "1\n2<Snap>\n" gives three items, and Enter
// has to be written as <Enter>. A ">" outside a name is an ordinary character, while "<" has to be
// written as <lt>.
TEST(KeyScript, ParsesCharactersAndNamedKeysIgnoringLineEnds) {
    struct good_case {
        const char* text;
        std::vector<std::string> keys;
    } cases[] = {
        {"ab 1", {"a", "b", " ", "1"}},
        {"<Down><Down>\r\n<Enter>", {key_extended(80), key_extended(80), "\r"}},
        {"<Esc><Backspace><Tab>", {"\x1b", "\b", "\t"}},
        {"<Up><Left><Right><Home><End><PgUp><PgDn><Ins><Del>",
         {key_extended(72), key_extended(75), key_extended(77), key_extended(71), key_extended(79), key_extended(73),
          key_extended(81), key_extended(82), key_extended(83)}},
        {"<F1><F10><F11><F12>", {key_extended(59), key_extended(68), key_extended(133), key_extended(134)}},
        {"a<lt>b>", {"a", "<", "b", ">"}},
        {"1\n2<Snap>\n", {"1", "2", "<snap>"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        std::vector<script_item> items;
        std::string error;
        ASSERT_TRUE(parse_key_script(c.text, items, error)) << c.text << ": " << error;
        EXPECT_EQ(keys_of(items), c.keys) << c.text;
    }
}

TEST(KeyScript, RefusesMalformedScriptsNamingTheFault) {
    struct bad_case {
        const char* text;
        const char* in_message;
    } cases[] = {
        {"abc<Foo>", "<Foo>"}, {"<enter>", "<enter>"}, {"x\n<Down", "line 2"}, {"<Down\n>", "line 1"}, {"<>", "<>"},
    };
    for (const auto& c : cases) {
        std::vector<script_item> items;
        std::string error;
        EXPECT_FALSE(parse_key_script(c.text, items, error)) << c.text;
        EXPECT_NE(error.find(c.in_message), std::string::npos) << c.text << " gave: " << error;
    }
}

// A script file is read as it is used: the same items as the whole-text
// parse, the same refusals before anything runs; a pipe is read as it comes.
TEST(KeyScript, AFileStreamsTheSameItemsAndRefusals) {
    // The process number in the name keeps test processes running side by side from overwriting
    // each other's script.
    const fs::path file = fs::temp_directory_path() / ("miran-keys-" + std::to_string(getpid()) + ".txt");
    const std::vector<std::string> texts = {"ab <Down>\r\n<Snap><F12><lt>x", "", "abc<Foo>", "x\n<Down",
                                            "<" + std::string(5000, 'Q') + ">"};
    for (const std::string& text : texts) {
        std::ofstream(file, std::ios::binary) << text;
        std::vector<script_item> items;
        std::string error;
        // The whole-text parse serves as the reference: the streamed file must agree with it on
        // acceptance, on the message and on the items.
        const bool good = parse_key_script(text, items, error);
        opened_script opened = open_key_script(file.string());
        EXPECT_FALSE(opened.unreadable) << text;
        // This has to be an ASSERT, since the code below dereferences the script. A refused file
        // gives a null script already on opening, before a single item has been taken.
        ASSERT_EQ(opened.script != nullptr, good) << text;
        if (!good) {
            EXPECT_EQ(opened.error, error) << text;
            EXPECT_LT(error.size(), 120u) << "a long name is cut in the message";
            continue;
        }
        std::vector<script_item> streamed;
        // peek gives the current item without consuming it, and null at the end; pop moves on. The
        // item is copied before pop, so the list does not depend on how long the pointer stays
        // valid.
        for (const script_item* i; (i = opened.script->peek()); opened.script->pop())
            streamed.push_back(*i);
        EXPECT_EQ(keys_of(streamed), keys_of(items)) << text;
    }
    fs::remove(file);
    // A file that cannot be opened is reported by its own flag, apart from the error text of a
    // malformed script.
    EXPECT_TRUE(open_key_script("/no/such/script").unreadable);
}

TEST(Headless, FeedsTheScriptThenEscAndRunsAVirtualClock) {
    std::vector<script_item> items;
    std::string error;
    ASSERT_TRUE(parse_key_script("a<Up>", items, error));
    // Installs the backend that key_poll, key_wait, the clock and the beep then go through. With
    // feed_esc the script "a<Up>" answers "a", then Up, then Esc once the items are used up.
    platform_set_backend(make_headless_backend(items, "", on_script_end::feed_esc));
    EXPECT_EQ(key_poll(), "a");
    EXPECT_EQ(key_wait(), key_extended(72));
    EXPECT_EQ(key_wait(), "\x1b");
    EXPECT_EQ(key_poll(), "") << "a poll after the script is not yet a wait";
    // The clock has to advance by being read, since nothing else happens in the loop. The bound of
    // 100 readings ends the test with a failure, not a hang, if the time stands still.
    double t0 = clock_seconds();
    int polls = 0;
    while (clock_seconds() - t0 < 2 && polls < 100)
        ++polls;
    EXPECT_LT(polls, 100) << "a 2-second box passes at once";
    int before = beep_count();
    beep();
    EXPECT_EQ(beep_count(), before + 1);
    // The backend is process-wide state, so it is taken down before another test relies on its
    // own.
    platform_set_backend(nullptr);
}

// The script has four items: a, the close, b and c. After "a", the close answers Esc to each
// further request, by wait or by poll, and b and c stay queued. The hold lets b through, and when
// it ends Esc comes back with c still unread.
TEST(Headless, CloseAnswersEscUntilAHoldLetsTheScriptKeysThrough) {
    std::vector<script_item> items;
    std::string error;
    ASSERT_TRUE(parse_key_script("a<Close>bc", items, error)) << error;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(items[1].close);
    platform_set_backend(make_headless_backend(items, "", on_script_end::feed_esc));
    EXPECT_EQ(key_wait(), "a");
    EXPECT_FALSE(close_requested());
    EXPECT_EQ(key_wait(), "\x1b");
    EXPECT_TRUE(close_requested());
    EXPECT_EQ(key_poll(), "\x1b");
    {
        // The hold works by scope: its destructor at the closing brace brings the Esc answers
        // back, so the block must end before the next key_wait.
        close_hold hold;
        EXPECT_EQ(key_wait(), "b") << "the keys after the close wait for the screen that asks";
    }
    EXPECT_EQ(key_wait(), "\x1b");
    // Installing a fresh backend has to clear the close request, or one session's close would
    // carry over into the next.
    platform_set_backend(make_headless_backend({}, "", on_script_end::feed_esc));
    EXPECT_FALSE(close_requested()) << "a new session";
    platform_set_backend(nullptr);
}

// A program that just polls would otherwise spin for ever at the end of a script. Empty answers
// are given for a while, then Esc arrives through key_poll itself; the bound on the count turns a
// missing Esc into a failure.
TEST(Headless, EndlessPollingAfterTheScriptCountsAsWaiting) {
    platform_set_backend(make_headless_backend({}, "", on_script_end::feed_esc));
    std::string k;
    long polls = 0;
    while ((k = key_poll()).empty() && polls < 10000000)
        ++polls;
    EXPECT_EQ(k, "\x1b");
    platform_set_backend(nullptr);
}

TEST(HeadlessDeathTest, AProgramThatNeverStopsAskingIsAborted) {
    // The statement runs in a child process, so the endless loop and the abort do not touch this
    // one. The last argument is a pattern that the child's stderr has to match.
    EXPECT_DEATH(
        {
            platform_set_backend(make_headless_backend({}, "", on_script_end::feed_esc));
            for (;;)
                key_wait();
        },
        "Esc");
}

TEST(Headless, TextDumpReadsCellsAsUnicode) {
    platform_set_backend(make_headless_backend({}, "", on_script_end::feed_esc));
    display_graphics_mode();
    display_locate(25, 1);
    // A hex escape takes in every hex digit after it, so the spaces after \xEA and \x19 matter:
    // without the second one, "\x1990" would be read as a single number too large for a char.
    display_print("Z=50\xEA \x18\x19 90\xF8");
    std::vector<std::string> dump = screen_text_dump();
    ASSERT_EQ(dump.size(), 25u);
    // rfind with position 0 tests for a prefix, so the rest of the row may hold anything. The dump
    // counts rows from 0: screen row 25 is dump[24].
    EXPECT_EQ(dump[24].rfind("Z=50Ω ↑↓ 90° ", 0), 0u) << dump[24];
    EXPECT_EQ(dump[0], std::string(80, ' '));
    platform_set_backend(nullptr);
}

// The real program, headless, in a fresh directory.
struct run_result {
    int status = -1;
    std::string err;
    fs::path dir;
};

// Runs the binary through the shell and collects its exit code and stderr. The directory stays
// behind so that the caller can look at the snapshots; the caller has to remove it.
run_result run_program(const std::string& script, const std::string& extra_args = "") {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/miran-headless-XXXXXX";
    run_result r;
    r.dir = mkdtemp(tmpl);
    std::ofstream(r.dir / "keys.txt") << script;
    // The cd comes first so that the relative names keys.txt, snaps and err.txt all land in the
    // fresh directory. It also means that MIRAN_BINARY must not be a path relative to the
    // directory the tests start in.
    std::string cmd = "cd " + r.dir.string() + " && " + MIRAN_BINARY + " --headless --keys keys.txt --snap-dir snaps " +
                      extra_args + " 2> err.txt";
    int rc = std::system(cmd.c_str());
    // An exit code lies between 0 and 255, so -1 cannot be mistaken for one; it marks a shell that
    // did not exit normally.
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    std::ifstream in(r.dir / "err.txt");
    std::stringstream ss;
    ss << in.rdbuf();
    r.err = ss.str();
    return r;
}

std::vector<std::string> snapshot_lines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

TEST(HeadlessProgram, SnapshotsAndExitAtTheEndOfTheScript) {
    run_result r = run_program("<Down><Down><Enter><Snap><Esc>");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(r.dir / "snaps/snap-001.png"));
    EXPECT_TRUE(fs::exists(r.dir / "snaps/snap-002.png")) << "the last snapshot when the script runs out";
    EXPECT_GT(fs::file_size(r.dir / "snaps/snap-001.png"), 1000u);
    std::vector<std::string> snap = snapshot_lines(r.dir / "snaps/snap-001.txt");
    ASSERT_EQ(snap.size(), 25u);
    EXPECT_EQ(snap[24], "         Use ↑↓ to choose;    Enter to select;    Esc to backup or quit         ");
    fs::remove_all(r.dir);
}

TEST(HeadlessProgram, RefusesAMalformedScriptOrBadArguments) {
    run_result r = run_program("<Down><Snapshot>");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("<Snapshot>"), std::string::npos) << r.err;
    // The refusal comes before anything is run: not even the picture taken at the end of a script
    // exists.
    EXPECT_FALSE(fs::exists(r.dir / "snaps/snap-001.png"));
    fs::remove_all(r.dir);
    r = run_program("", "--frobnicate");
    EXPECT_EQ(r.status, 2);
    fs::remove_all(r.dir);
    int rc = std::system((std::string(MIRAN_BINARY) + " --headless --keys /no/such/file 2>/dev/null").c_str());
    EXPECT_EQ(WEXITSTATUS(rc), 2);
}

TEST(HeadlessProgram, AScriptFromAPipeIsReadAsItComes) {
    char tmpl[] = "/tmp/miran-headless-XXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    // The script becomes the format string of the shell's printf inside single quotes, so it must
    // hold no quote, percent sign or backslash that is meant literally. The exit code of a
    // pipeline is that of its last command, here the program.
    auto run = [&](const std::string& script) {
        const std::string cmd = "cd " + dir.string() + " && printf '" + script + "' | " + MIRAN_BINARY +
                                " --headless --keys /dev/stdin --snap-dir snaps 2> err.txt";
        const int rc = std::system(cmd.c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    };
    EXPECT_EQ(run("<Down><Snap>"), 0);
    EXPECT_TRUE(fs::exists(dir / "snaps/snap-001.txt"));
    // A pipe cannot be read twice: its fault is met when the program reaches it.
    EXPECT_EQ(run("<Down><Nope>"), 2);
    std::ifstream in(dir / "err.txt");
    std::stringstream err;
    err << in.rdbuf();
    EXPECT_NE(err.str().find("unknown key <Nope>"), std::string::npos) << err.str();
    fs::remove_all(dir);
}

TEST(HeadlessProgram, WindowWithoutADisplaySaysSoAndFails) {
    // No desktop named, and one named that is not there. The system's D-Bus
    // library keeps a buffer when SDL finds no X server, which the leak
    // checker of the sanitizer build would add to the output.
    const char* envs[] = {"env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ",
                          "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:1234 ASAN_OPTIONS=detect_leaks=0 "};
    for (const char* env : envs) {
        // The order of the redirections matters: stderr is first sent to the pipe, then stdout
        // alone is dropped. The echo adds the exit code as a line of its own, which is why two
        // line ends are expected for one line of reason. timeout answers 124 when it had to stop
        // the program.
        std::string cmd = std::string("timeout 20 ") + env + MIRAN_BINARY + " 2>&1 >/dev/null; echo \"rc=$?\"";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        // One byte is held back, so at most 599 bytes are kept. fread goes on until that limit or
        // the end of the output, so a message arriving in pieces is still read whole up to there.
        char buf[600] = {};
        size_t n = fread(buf, 1, sizeof buf - 1, p);
        pclose(p);
        std::string out(buf, n);
        EXPECT_NE(out.find("display"), std::string::npos) << env << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << env << "one line of reason: " << out;
        EXPECT_EQ(out.find("rc=0"), std::string::npos) << env << out;
        EXPECT_EQ(out.find("rc=124"), std::string::npos) << env << "must not hang: " << out;
    }
}
}  // namespace
