// Closing the window (<Close> in a key script) loses nothing: the program
// leaves through its Esc paths, and the editor asks before changed text goes.
#include "e2e_util.h"

namespace {
const std::string to_editor = "<Up><Enter><Down><Enter>";

bool shows(const e2e::run_result& r, const std::string& text) {
    for (size_t i = 0; i < r.snaps.size(); ++i)
        if (r.screen(i).find(text) != std::string::npos) return true;
    return false;
}
}  // namespace

TEST(CloseE2E, ArraySettingsAreWrittenAsOnEsc) {
    // The element count is changed to 12 and the window closed at the next prompt.
    const struct {
        const char* to_item;
        const char* file;
        const char* first_line;
    } cases[] = {
        {"<Down><Enter><Enter>", "larray.ini", "12,15,1,1,20,2,-20,1,0,0,1\r\n"},
        {"<Down><Enter><Down><Enter>", "parray.ini", "12,5,15,15,1,1,20,2,-20,1,0,0\r\n"},
    };
    for (const auto& c : cases) {
        const e2e::run_result r =
            e2e::run(std::string(c.to_item) + "<Enter><Enter><Backspace><Backspace>12<Enter><Close>");
        EXPECT_EQ(r.exit_status, 0) << c.file;
        const std::string settings = e2e::read_file(r.work_dir / c.file);
        EXPECT_EQ(settings.substr(0, settings.find('\n') + 1), c.first_line) << c.file;
    }
}

TEST(CloseE2E, TheEditorAsksBeforeChangedTextIsLost) {
    const struct {
        const char* name;
        std::string keys;
        const char* saved;  // A.TXT's first line, or "" when nothing is written
    } cases[] = {
        {"closed while editing, saved", to_editor + "a.txt<Enter>keep me<Close><Snap><Enter>", "keep me"},
        {"closed at the save prompt, saved", to_editor + "a.txt<Enter>keep me<Esc><Close><Snap><Enter>", "keep me"},
        {"the user quits without saving", to_editor + "a.txt<Enter>keep me<Close><Snap><Esc>", ""},
    };
    for (const auto& c : cases) {
        const e2e::run_result r = e2e::run(c.keys);
        EXPECT_EQ(r.exit_status, 0) << c.name;
        ASSERT_GE(r.snaps.size(), 2u) << c.name;
        EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 10, 26, "Closing: save the text first?")) << c.name;
        EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 12, 26, "Save filename: A.TXT")) << c.name;
        const bool written = std::filesystem::exists(r.work_dir / "A.TXT");
        EXPECT_EQ(written, *c.saved != 0) << c.name;
        if (written) {
            EXPECT_EQ(e2e::read_file(r.work_dir / "A.TXT"), std::string(c.saved) + std::string(66, ' ') + "\r\n")
                << c.name;
        }
        // The program ended after the answer: the last snapshot is the cleared screen.
        EXPECT_EQ(r.last().find_first_not_of(" \n"), std::string::npos) << c.name << "\n" << r.last();
    }
}

TEST(CloseE2E, UnchangedTextAndTheMenusCloseAtOnce) {
    const std::string note = "keep\r\n";
    const e2e::run_result editor = e2e::run(to_editor + "note.txt<Enter><Right><Close>", {{"note.txt", note}});
    EXPECT_EQ(editor.exit_status, 0);
    EXPECT_FALSE(shows(editor, "Closing")) << editor.last();
    EXPECT_EQ(e2e::read_file(editor.work_dir / "note.txt"), note);
    EXPECT_EQ(editor.snaps.size(), 1u) << "only the last snapshot: nothing more was asked";
    const e2e::run_result menu = e2e::run("<Down><Close>Q");
    EXPECT_EQ(menu.exit_status, 0);
    EXPECT_EQ(menu.last().find_first_not_of(" \n"), std::string::npos) << menu.last();
}
