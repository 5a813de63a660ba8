#include "e2e_util.h"

namespace {
const std::string to_editor = "<Up><Enter><Down><Enter>";
const std::string to_listing = "<Up><Enter><Down><Down><Enter>";
// Leaves the editor without saving.
const std::string quit = "<Esc><Esc>";

std::string status_of(const std::vector<std::string>& snap) {
    return snap.at(23).substr(0, 10) + "|" + snap.at(24).substr(0, 10);
}

std::string repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}

// A row of 80 double lines (code 205). The cell font draws 205 with the same
// glyph as the single line 196, so a snapshot cannot tell them apart.
bool double_rule(const std::string& line) { return line == repeat("\u2550", 80) || line == repeat("\u2500", 80); }
}  // namespace

TEST(EditorE2E, CursorEdgesAndIgnoredKeys) {
    e2e::run_result r = e2e::run(to_editor +
                                     "t.txt<Enter><Snap><Backspace><Snap><Down><Right><Right><Snap>"
                                     "<Home><End><Del><F1><F10><F12><Snap>" +
                                     quit,
                                 {{"T.TXT", "ab\r\nc\r\n"}});
    ASSERT_GE(r.snaps.size(), 4u);
    EXPECT_EQ(r.snaps[0][0].substr(0, 6), "  ab  ");
    EXPECT_EQ(r.snaps[0][1].substr(0, 6), "  c   ");
    EXPECT_EQ(status_of(r.snaps[0]), "Line:    1|Column:  1");
    EXPECT_EQ(r.snaps[1], r.snaps[0]);                          // Backspace at line 1 column 1
    EXPECT_EQ(status_of(r.snaps[2]), "Line:    2|Column:  1");  // Right past the last line's end
    EXPECT_EQ(r.snaps[3], r.snaps[2]);                          // Home, End, Del, function keys
    EXPECT_EQ(r.snaps[0][22], std::string(80, '_'));
    // Codes 26 and 27 share their glyphs with 16 and 17 in the cell font.
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 24, 13, "\u2502 Move cursor: \u2191\u2193"));
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 24, 32, "   \u2502 Delete char: Backspace  \u2502 Exit and save: Esc"));
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 25, 61, "\u2502 Exit w/o save: Esc"));
    EXPECT_EQ(e2e::read_file(r.work_dir / "T.TXT"), "ab\r\nc\r\n");  // left without saving
}

TEST(EditorE2E, JoinTooLongKeepsBothLinesAndTabsIndent) {
    std::string a(40, 'a'), b(40, 'b');
    e2e::run_result r =
        e2e::run(to_editor + "j.txt<Enter><Down><Backspace><Snap>" + quit, {{"j.txt", a + "\r\n" + b + "\r\n\tx\r\n"}});
    ASSERT_GE(r.snaps.size(), 1u);
    EXPECT_EQ(r.snaps[0][0].substr(0, 43), "  " + a + " ");
    EXPECT_EQ(r.snaps[0][1].substr(0, 43), "  " + b + " ");
    EXPECT_EQ(r.snaps[0][2].substr(0, 10), "        x ");  // the tab: six blanks
    EXPECT_EQ(status_of(r.snaps[0]), "Line:    2|Column:  1");
}

TEST(EditorE2E, EditSaveWritesWholeFields) {
    e2e::run_result r =
        e2e::run(to_editor + "new.txt<Enter>hello<Enter>wrld<Left><Left><Left>o<Esc><Snap><Enter><Snap>");
    ASSERT_GE(r.snaps.size(), 2u);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 12, 26, "Save filename: NEW.TXT"));
    EXPECT_TRUE(double_rule(r.snaps[0][23]));
    const std::string pad(68, ' ');
    EXPECT_EQ(e2e::read_file(r.work_dir / "NEW.TXT"), "hello" + pad + "\r\nworld" + pad + "\r\n");
}

TEST(EditorE2E, FilesThatDoNotFitAreRefusedUntouched) {
    std::string long_file = "first\r\n" + std::string(100, 'x') + "\r\n";
    std::string many = repeat("1\r\n", 501);
    e2e::run_result r = e2e::run(to_editor + "long.dat<Enter><Snap><Esc><Enter>" + "many.dat<Enter><Snap><Esc>",
                                 {{"long.dat", long_file}, {"many.dat", many}});
    ASSERT_GE(r.snaps.size(), 2u);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 12, 0, "Line 2 is over 72 characters"));
    EXPECT_TRUE(e2e::has_text_at(r.snaps[1], 12, 0, "It holds more than 500 lines"));
    EXPECT_EQ(e2e::read_file(r.work_dir / "long.dat"), long_file);
    EXPECT_EQ(e2e::read_file(r.work_dir / "many.dat"), many);
}

TEST(DirectoryE2E, ListsNamesWithMarksAndFreeSpace) {
    e2e::run_result r = e2e::run(to_listing + "<Snap>x<Down><Snap><Esc><Snap>", {{"zz.dat", "1"}, {"Alpha.ini", "2"}});
    ASSERT_GE(r.snaps.size(), 3u);
    const auto& s = r.snaps[0];
    EXPECT_TRUE(double_rule(s[1]));
    EXPECT_TRUE(double_rule(s[23]));
    EXPECT_EQ(s[24], std::string(29, ' ') + "Esc to backup or quit" + std::string(30, ' '));
    EXPECT_EQ(s[2].substr(0, 14), " Directory of ");
    EXPECT_TRUE(e2e::has_text_at(s, 5, 1, "snaps <DIR>       Alpha.ini         keys.txt"));
    bool free_line = false;
    for (const std::string& line : s)
        free_line |= line.find(" Bytes free") != std::string::npos;
    EXPECT_TRUE(free_line);
    EXPECT_EQ(r.snaps[1], r.snaps[0]);                         // other keys leave it; nothing to scroll
    EXPECT_EQ(r.snaps[2][24].substr(0, 13), "         Use ");  // back at the menus
}

TEST(EditorE2E, AFailedSaveKeepsTheTextForAnotherTry) {
    // A name in a folder that does not exist: the write fails, the editor says
    // so and goes on editing; the text is then saved under the name opened.
    const std::string erase = repeat("<Backspace>", 5);
    e2e::run_result r = e2e::run(to_editor + "a.txt<Enter>keep me<Esc>" + erase +
                                 "nodir/x.txt<Enter><Snap><Esc><Snap>"
                                 "<Esc><Enter>");
    ASSERT_GE(r.snaps.size(), 2u);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 11, 0, "Cannot write NODIR/X.TXT"));
    EXPECT_EQ(r.snaps[1][0].substr(0, 10), "  keep me ");
    EXPECT_EQ(e2e::read_file(r.work_dir / "A.TXT"), "keep me" + std::string(66, ' ') + "\r\n");
}

TEST(EditorE2E, EditedArraySettingsAreReadByTheLinearArray) {
    const std::string settings = "10,15,1,1,20,2,-20,1,0,0,1\r\n\"X\",15,10,0,5,0,1,\"P\",\"\",\"\"\r\n";
    // 10 elements become 12; saved under the name opened; then Array Antennas >
    // Linear Array Pattern.
    e2e::run_result r = e2e::run(to_editor + "larray.ini<Enter><Right><Right><Backspace>2<Esc><Enter>"
                                             "<Esc><Up><Up><Up><Up><Enter><Enter><Snap>",
                                 {{"larray.ini", settings}});
    ASSERT_GE(r.snaps.size(), 1u);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 5, 33, "Number of elements in array: 12"));
    // Written back to the file that was read, under its own name; no namesake made.
    EXPECT_FALSE(std::filesystem::exists(r.work_dir / "LARRAY.INI"));
    std::string saved = e2e::read_file(r.work_dir / "larray.ini");
    EXPECT_EQ(saved.substr(0, 28), "12,15,1,1,20,2,-20,1,0,0,1  ");
}

TEST(DirectoryE2E, ALongListingScrollsBetweenTheRules) {
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 100; i < 200; ++i)
        files.push_back({"f" + std::to_string(i) + ".dat", ""});
    e2e::run_result r = e2e::run(to_listing + "<Snap><Down><Snap><PgDn><PgDn><Snap><PgUp><PgUp><Up><Snap><Esc>", files);
    ASSERT_GE(r.snaps.size(), 4u);
    EXPECT_EQ(r.snaps[0][2].substr(0, 14), " Directory of ");
    EXPECT_EQ(r.snaps[1][2], r.snaps[0][3]);                          // one line up
    EXPECT_TRUE(e2e::has_text_at(r.snaps[2], 23, 0, " Bytes free"));  // the end stays on the last row
    EXPECT_TRUE(double_rule(r.snaps[2][23]));
    EXPECT_EQ(r.snaps[3], r.snaps[0]);
}

TEST(DirectoryE2E, ALongListingShowsThatItScrollsAndWhereMoreLies) {
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 100; i < 200; ++i)
        files.push_back({"f" + std::to_string(i) + ".dat", ""});
    e2e::run_result r = e2e::run(to_listing + "<Snap><Down><Snap><PgDn><PgDn><Snap><Esc>", files);
    ASSERT_GE(r.snaps.size(), 3u);
    const std::string rule = repeat("\u2550", 64), rule_end = repeat("\u2550", 2);
    const std::string below = rule + " \u2193 more below " + rule_end, above = rule + " \u2191 more above " + rule_end;
    const std::string keys = std::string("  \u2191\u2193 PgUp PgDn to scroll") + std::string(5, ' ') +
                             "Esc to backup or quit" + std::string(30, ' ');
    // At the top: more below only; the keys on the status row.
    EXPECT_TRUE(double_rule(r.snaps[0][1])) << r.snaps[0][1];
    EXPECT_EQ(r.snaps[0][23], below);
    EXPECT_EQ(r.snaps[0][24], keys);
    // One line down: more on both sides.
    EXPECT_EQ(r.snaps[1][1], above);
    EXPECT_EQ(r.snaps[1][23], below);
    // At the end, with the "Bytes free" line on the last row: more above only.
    EXPECT_TRUE(e2e::has_text_at(r.snaps[2], 23, 0, " Bytes free"));
    EXPECT_EQ(r.snaps[2][1], above);
    EXPECT_TRUE(double_rule(r.snaps[2][23])) << r.snaps[2][23];
}
