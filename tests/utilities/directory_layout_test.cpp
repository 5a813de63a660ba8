/*
 * Checks the directory listing as finished text lines, from sorting and column layout to the
 * totals line, and the arithmetic that keeps its scroll position in range.
 */
#include "utilities/directory_layout.h"

#include <gtest/gtest.h>

using namespace miran::utilities;

TEST(DirectoryLayout, DirectoriesFirstSortedWithoutCaseInColumns) {
    std::vector<listing_entry> entries = {
        {"zeta.dat", false}, {"Alpha.ini", false}, {"sub", true}, {"beta", false}, {"Docs", true}, {"epat.dat", false},
    };
    // Columns are 18 wide, four to a line: "Docs <DIR>" is 10 characters and gets 8 blanks.
    std::vector<std::string> lines = directory_listing_lines("/work/x", entries, 12345);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], " Directory of /work/x");
    EXPECT_EQ(lines[2], std::string("Docs <DIR>        sub <DIR>         Alpha.ini         beta"));
    EXPECT_EQ(lines[3], "epat.dat          zeta.dat");
    EXPECT_EQ(lines[5], "  4 File(s)   2 Dir(s)   12345 Bytes free");
}

TEST(DirectoryLayout, LongNamesTakeMoreColumnsAndNoLineOverflows) {
    std::vector<listing_entry> entries = {
        {"a", false}, {std::string(20, 'l'), false}, {"b", false}, {"c", false}, {std::string(200, 'x'), false}};
    std::vector<std::string> lines = directory_listing_lines(std::string(120, 'p'), entries, 0);
    for (const std::string& line : lines)
        EXPECT_LE(line.size(), 80u) << line;
    // The 20-character name needs two columns, but only one is left after a, b and c, so it starts
    // a new line. The 200-character name is cut to 79.
    EXPECT_EQ(lines[2], "a                 b                 c");
    EXPECT_EQ(lines[3], std::string(20, 'l'));
    EXPECT_EQ(lines[4], std::string(79, 'x'));
}

TEST(DirectoryLayout, ScrollStaysWithinTheListing) {
    const std::string up("\0H", 2), down("\0P", 2), pgup("\0I", 2), pgdn("\0Q", 2);
    struct row {
        int first, total;
        std::string key;
        int expect;
    };
    // With 21 rows shown, 50 lines allow a last start of 50 - 21 + 1 = 30. Page down from 22 would
    // give 43 and is held at 30; a listing of 10 stays at 1.
    const row rows[] = {
        {1, 50, down, 2},  {1, 50, up, 1},   {30, 50, down, 30}, {1, 50, pgdn, 22}, {22, 50, pgdn, 30},
        {25, 50, pgup, 4}, {4, 50, pgup, 1}, {1, 10, down, 1},   {1, 10, pgdn, 1},  {5, 50, "x", 5},
    };
    for (const row& r : rows)
        EXPECT_EQ(listing_scroll_step(r.first, r.total, 21, r.key), r.expect) << r.first << " " << r.total;
}
