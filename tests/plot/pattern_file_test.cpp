/*
 * Checks how patterns turn into text and back, how levels are shifted and normalised, and how the
 * plots choose points and labels. Patterns keep their points from element 1 on, so a pattern of 3
 * points has arrays of 4 and element 0 is skipped in comparisons. Reading returns a status, the
 * number of pairs found and the pattern; the shift works in place on the patterns it is pointed
 * to. A refused input is named in the status, which is how the tests tell one refusal from
 * another.
 */
#include "plot/pattern_file.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/keyboard.h"
#include "plot/pattern_plot.h"

using namespace miran::numeric;
using namespace miran::plot;

namespace {

TEST(pattern_file, lines_in_the_general_number_form) {
    pattern p = make_pattern(3, "E-plane");
    const float pts[][2] = {{-90, -60}, {45, -3.2f}, {0.5f, -0.1234567f}};
    for (int i = 1; i <= 3; ++i) {
        p.angles_deg[static_cast<size_t>(i)] = pts[i - 1][0];
        p.levels_db[static_cast<size_t>(i)] = pts[i - 1][1];
    }
    // The number form drops the zero before the point: 0.5 is written ".5" and -0.1234567 becomes
    // "-.1234567".
    EXPECT_EQ(pattern_file_lines(p), (std::vector<std::string>{"-90,-60", "45,-3.2", ".5,-.1234567"}));

    std::string file;
    for (const std::string& line : pattern_file_lines(p))
        file += line + "\r\n";
    const pattern_read r = read_pattern_text(file);
    EXPECT_TRUE(r.status.ok());
    EXPECT_EQ(r.pairs, 3);
    const pattern& back = r.p;
    ASSERT_EQ(back.count, 3);
    // The comparison is exact, so the written digits must be enough to give back the same floats.
    EXPECT_EQ(back.angles_deg, p.angles_deg);
    EXPECT_EQ(back.levels_db, p.levels_db);
}

TEST(pattern_file, reading) {
    const struct {
        const char* name;
        std::string text;
        int pairs;
        std::vector<float> levels;  // from element 1
    } cases[] = {
        {"blanks instead of commas", "1 -2\n3   -4\r\n", 2, {-2, -4}},
        {"pairs across line ends", "1,-2,3\r\n-4\r\n", 2, {-2, -4}},
        {"lone angle at the end ignored", "1,-2\r\n3\r\n", 1, {-2}},
        {"no numbers at all", "", 0, {}},
        {"text reads as 0", "abc,def\r\n", 1, {0}},
        {"malformed number reads as its start", "10,-3dB\r\n", 1, {-3}},
        {"beyond single precision reads as the largest float", "0,3E+39\r\n", 1, {3.4028235e38f}},
    };
    // Numbers are paired in reading order whatever separates them: "1,-2,3" and "-4" on the next
    // line give (1, -2) and (3, -4).
    for (const auto& c : cases) {
        const pattern_read r = read_pattern_text(c.text);
        const pattern& p = r.p;
        EXPECT_EQ(r.pairs, c.pairs) << c.name;
        // A text without one angle and level is no pattern file.
        EXPECT_EQ(r.status.ok(), c.pairs > 0) << c.name;
        if (c.pairs == 0) {
            EXPECT_EQ(r.status.input, "pattern_file");
        }
        EXPECT_EQ(p.count, c.pairs) << c.name;
        EXPECT_EQ(std::vector<float>(p.levels_db.begin() + 1, p.levels_db.end()), c.levels) << c.name;
    }
}

// All 3602 pairs are counted but points past 3600 are dropped, so pairs and count differ for a
// long file. Since angle i is stored at element i, the value 3600 at the end shows that the first
// points were kept, not the last.
TEST(pattern_file, keeps_the_first_3600_points) {
    std::string text;
    for (int i = 1; i <= 3602; ++i)
        text += std::to_string(i) + ",-1\r\n";
    const pattern_read r = read_pattern_text(text);
    const pattern& p = r.p;
    EXPECT_EQ(r.pairs, 3602);
    EXPECT_EQ(p.count, 3600);
    EXPECT_EQ(p.angles_deg.size(), 3601u);
    EXPECT_EQ(p.angles_deg[3600], 3600.0f);
}

// Sets the levels and leaves the angles as make_pattern gives them, since the shift tests compare
// levels alone.
pattern points(std::vector<float> levels) {
    pattern p = make_pattern(static_cast<int>(levels.size()));
    for (size_t i = 0; i < levels.size(); ++i)
        p.levels_db[i + 1] = levels[i];
    return p;
}

std::vector<float> levels_of(const pattern& p) { return {p.levels_db.begin() + 1, p.levels_db.end()}; }

TEST(pattern_file, shift_and_normalise) {
    // The utility's own edge case: maxima -3 and -6 dB shifted by +3 dB together.
    pattern a = points({-3, -10}), b = points({-6, -20});
    // Both patterns are measured against one common peak. The sums are 0, -7 and -3, -17, the
    // common peak is 0, so b keeps its -3; normalised on its own it would become 0, -14.
    ASSERT_TRUE(shift_and_normalise({&a, &b}, {3, 3}).ok());
    EXPECT_EQ(levels_of(a), (std::vector<float>{0, -7}));
    EXPECT_EQ(levels_of(b), (std::vector<float>{-3, -17}));
    // Everything below -98 dB: the -98 dB reference stays.
    pattern low = points({-120, -200});
    // Here the peak of -120 lies below the reference, so -98 is subtracted: -120 + 98 = -22 and
    // -200 + 98 = -102.
    ASSERT_TRUE(shift_and_normalise({&low}, {0}).ok());
    EXPECT_EQ(levels_of(low), (std::vector<float>{-22, -102}));
    // 3E38 plus a constant of 1E38 overflowed single precision and read out as NaN dB:
    // the sum is formed in double, so the peak is 0 dB and the rest finite.
    pattern big = points({0, 3e38f, -3e38f});
    // The sums are 1E38, 4E38 and -2E38, with a peak of 4E38. The differences are -3E38, 0 and
    // -6E38, and the last is held at the most negative float.
    ASSERT_TRUE(shift_and_normalise({&big}, {1e38f}).ok());
    EXPECT_EQ(levels_of(big), (std::vector<float>{-3e38f, 0, -3.4028235e38f}));
    // Inputs outside the domain are refused and change nothing.
    pattern c = points({1});
    EXPECT_EQ(shift_and_normalise({&c}, {INFINITY}).input, "constant_db");
    c.levels_db[1] = NAN;
    EXPECT_EQ(shift_and_normalise({&c}, {0}).input, "pattern_file");
}

TEST(plot_steps, cursor_start_and_wrap) {
    // The start is the middle, (n + 1) / 2: 182 / 2 = 91 for 181 points. A single point gives 1,
    // so the index stays within the pattern.
    EXPECT_EQ(cursor_start_index(181), 91);
    EXPECT_EQ(cursor_start_index(4), 2);  // 2.5 rounds to even
    EXPECT_EQ(cursor_start_index(6), 4);  // 3.5 rounds to even
    EXPECT_EQ(cursor_start_index(1), 1);
    const std::string right = key_extended(key::right), left = key_extended(key::left);
    const struct {
        int p, n;
        std::string k;
        int expected;
    } cases[] = {
        {91, 181, right, 92}, {181, 181, right, 1}, {1, 181, left, 181},
        {5, 181, left, 4},    {5, 181, "x", 5},     {5, 181, key_extended(key::up), 5},
        {1, 1, right, 1},
    };
    // The cursor runs in a ring from 1 to n: Right at 181 of 181 leads to 1, and Left at 1 leads
    // to 181. A key other than these two leaves it where it is.
    for (const auto& c : cases)
        EXPECT_EQ(cursor_after_key(c.p, c.n, c.k), c.expected) << c.p << "/" << c.n;
}

TEST(plot_steps, second_pattern_index_is_proportional) {
    const struct {
        int p, n1, n2, expected;
    } cases[] = {
        {91, 181, 181, 91},   {2, 4, 2, 1},        {3, 4, 2, 2},   {4, 4, 2, 2},
        {181, 181, 361, 361}, {90, 181, 361, 180}, {1, 181, 2, 1},  // INT(0.51) = 0 would read the unused element 0
    };
    // The index is INT(p * n2 / n1 + .5), but at least 1. For p = 90 of 181 and a second pattern
    // of 361 points: 90 * 361 / 181 = 179.5, plus .5 gives 180.
    for (const auto& c : cases)
        EXPECT_EQ(second_pattern_index(c.p, c.n1, c.n2), c.expected) << c.p << " " << c.n1 << " " << c.n2;
}

TEST(plot_steps, labels) {
    // Labels run from the innermost ring outwards, 10 dB apart, and the outer edge is 0 dB. With
    // 4.5 rings the innermost is (4.5 - 1) * 10 = 35 dB down and the last whole ring 5 dB down;
    // with less than one ring there is nothing to label.
    EXPECT_EQ(polar_ring_labels(4), (std::vector<std::string>{"-- 30", "-- 20", "-- 10", "0 dB"}));
    EXPECT_EQ(polar_ring_labels(4.5f), (std::vector<std::string>{"-- 35", "-- 25", "-- 15", "-- 5"}));
    EXPECT_TRUE(polar_ring_labels(0.5f).empty());
    const struct {
        float v;
        const char* text;
    } cases[] = {
        {-180, "-180"}, {180, " 180"}, {-1000, "-100"}, {0, " 0  "}, {-90, "-90 "}, {-2.5f, "-2.5"}, {0.5f, " .5 "},
    };
    // A label fills exactly four characters with a blank in place of a plus sign: 0 is padded to "
    // 0  " and -1000 is cut to "-100".
    for (const auto& c : cases)
        EXPECT_EQ(axis_label(c.v), c.text) << c.v;
}

}  // namespace
