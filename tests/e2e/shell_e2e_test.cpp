/*
 * Checks the program's frame: the status line under a submenu, the blank screen left by a normal
 * exit, and a start-up that ends with status 1 and a message, on screen and in out.txt, when the
 * font file is bad.
 */
#include "e2e_util.h"

namespace {
// The status line as a snapshot shows it (the arrows in Unicode).
const std::string status_line =
    "         Use \u2191\u2193 to choose;    Enter to select;    Esc to backup or quit         ";
}

TEST(ShellE2E, SubmenuThenEscEscEndsOnACleanScreen) {
    e2e::run_result r = e2e::run("<Down><Down><Enter><Snap><Esc><Esc>");
    EXPECT_EQ(r.exit_status, 0);
    ASSERT_EQ(r.snaps.size(), 2u);
    ASSERT_EQ(r.snaps[0].size(), 25u);
    EXPECT_EQ(r.snaps[0][24], status_line);
    // The script has one <Snap>; the second snapshot is the screen left at exit.
    for (const std::string& line : r.snaps[1])
        EXPECT_EQ(line, std::string(80, ' '));
}

TEST(ShellE2E, AFontFileThatCannotBeReadEndsStartUpCleanly) {
    const std::string real = e2e::read_file(std::string(MIRAN_TEST_DIR) + "/../../data/HELVB.FON");
    // Guards the truncated case: a third of nothing would only repeat the empty case.
    ASSERT_GT(real.size(), 1000u);
    const std::pair<const char*, std::string> cases[] = {
        {"not a font", "this is not a font file\r\n"},
        {"truncated", real.substr(0, real.size() / 3)},
        {"empty", ""},
    };
    for (const auto& [what, bytes] : cases) {
        e2e::run_result r = e2e::run("<Enter><Snap>", {{"helvb.fon", bytes}}, "font");
        EXPECT_EQ(r.exit_status, 1) << what;
        ASSERT_FALSE(r.snaps.empty()) << what;
        EXPECT_EQ(r.snaps.back()[0], "Can't find font file..." + std::string(57, ' ')) << what;
        EXPECT_NE(e2e::read_file(r.work_dir / "out.txt").find("Can't find font file..."), std::string::npos) << what;
    }
}
