/*
 * Checks how numbers become text and how text is read back, mostly as tables of a value and its
 * expected result run through one loop. Two tests close the circle: what general_number or
 * csv_line writes is parsed again and compared with the original, so a change to the writer or the
 * reader that breaks their agreement fails here. The tests share no state and can run in any
 * order.
 */
#include "numeric/format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <iomanip>

using namespace miran::numeric;

namespace {

// Ties go to the even neighbour: 1.5 and 2.5 both give 2, while 2.5001 is no tie and gives 3.
// Values beyond the range of int stop at its limits, and NaN gives 0.
TEST(format, round_half_even) {
    const struct {
        double v;
        int expected;
    } cases[] = {
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {-0.5, 0},
        {-1.5, -2},
        {2.4999, 2},
        {2.5001, 3},
        {7.0, 7},
        {-7.6, -8},
        {1e12, 2147483647},
        {-1e12, -2147483647 - 1},
        {NAN, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(round_half_even(c.v), c.expected) << c.v;
}

// The seven positions count the digits and any zeros right after the point, but not the sign or
// the point itself, so -.1234567 still fits in fixed form.
TEST(format, general_number_forms) {
    const struct {
        float v;
        const char* text;
    } cases[] = {
        {0.0f, "0"},
        {0.5f, ".5"},
        {-0.5f, "-.5"},
        {181.0f, "181"},
        {-90.0f, "-90"},
        {3.14159265f, "3.141593"},  // 7 significant digits
        {2.0f / 3.0f, ".6666667"},
        {-0.1234567f, "-.1234567"},
        {1234567.0f, "1234567"},        // 7 positions: still fixed
        {12345678.0f, "1.234568E+07"},  // 8 positions: exponent
        {10000000.0f, "1E+07"},
        {1.5e8f, "1.5E+08"},
        {5.8e7f, "5.8E+07"},
        {0.001f, ".001"},
        {0.0000012f, ".0000012"},   // zeros and digits fill 7 positions
        {0.00000123f, "1.23E-06"},  // would need 8
        {0.000001f, ".000001"},
        {1e-7f, "1E-07"},
        {-2.5e-12f, "-2.5E-12"},
        {3.4e38f, "3.4E+38"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(general_number(c.v), c.text) << std::setprecision(9) << c.v;
    EXPECT_EQ(number_with_sign_space(1.0f), " 1");
    EXPECT_EQ(number_with_sign_space(-1.0f), "-1");
}

TEST(format, general_number_reads_back_within_seven_digits) {
    // Half a unit in the 7th significant digit, fixed and exponent forms alike.
    const float values[] = {0.1f,       -0.1234567f, 1234567.0f,  12345678.0f, 1e-7f, 6.02e23f,
                            -59.99999f, 0.0000012f,  0.00000123f, 1.0f / 3.0f, 73.1f};
    for (float v : values) {
        // The bound is tightest for a leading digit of 1. 12345678 is written 1.234568E+07 and
        // reads back as 12345680: 2 away, where the tolerance allows about 6.
        const float back = parse_number_text(general_number(v));
        EXPECT_NEAR(back, v, std::fabs(v) * 5e-7f) << std::setprecision(9) << v << " -> " << general_number(v);
    }
}

TEST(format, numeric_fields) {
    const struct {
        const char* picture;
        double v;
        const char* text;
    } cases[] = {
        {"   (#### data lines read )", 181, "   ( 181 data lines read )"},
        {"####.#", 73.15f, "  73.2"},  // 73.15f is a little above 73.15
        {"##.##", 2.345, " 2.35"},
        {"##.##", 123.456, "%123.46"},  // too wide: "%" and the full value
        {"###", -99, "-99"},            // the minus takes a position
        {"###", -999, "%-999"},
        {"#.##", 0.5, "0.50"},
        {"#.##", -0.5, "-.50"},  // the zero goes before "%" does
        {".##", 0.5, ".50"},
        {"##.#", -0.04, " 0.0"},  // rounds to zero: no minus
        {"#####", 2.5, "    2"},  // no decimals: rounds to a whole number
        {"##.#", 1e20, "%1E+20"},
        {"##.#", 1e15, "%1E+15"},  // from 1E15 on, the overflow shows the exponent form
        {"##.#", 9.99e14, "%999000000000000.0"},
        {"#.###^^^^", 5.8e7f, "5.800E+07"},
        {"##.##^^^^", 234.56, " 2.35E+02"},
        {"#.###^^^^", 1.5e-12, "1.500E-12"},
        {"#.###^^^^", 0, "0.000E+00"},
        {"#.#^^^^", 9.96, "1.0E+01"},  // rounding carries into the exponent
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_picture(c.picture, {c.v}), c.text) << c.picture << " with " << c.v;
}

TEST(format, text_fields_and_several_values) {
    EXPECT_EQ(format_picture("Dipole input impedance=####.#  ####.# !", {73.1f, 42.4f, "\xEA"}),
              "Dipole input impedance=  73.1    42.4 \xEA");
    // 12.25 is exact in binary, a true tie, and goes to the even 12.2. The ! field takes only the
    // first character of its text.
    EXPECT_EQ(format_picture("Angle=###.#!", {12.25, "\xF8xyz"}), "Angle= 12.2\xF8");
    EXPECT_EQ(format_picture("[&]", {"whole text"}), "[whole text]");
    // The backslashes count towards the width: two of them around two spaces make a field of four,
    // which cuts longer text and pads shorter text on the right.
    EXPECT_EQ(format_picture("[\\  \\]", {"abcdef"}), "[abcd]");
    EXPECT_EQ(format_picture("[\\  \\]", {"ab"}), "[ab  ]");
    // The underscore makes the next character literal, so only the ## after the equals sign is a
    // field.
    EXPECT_EQ(format_picture("_#=##", {7}), "#= 7");
    // Output stops at the first field without a value; extra values reuse the picture.
    EXPECT_EQ(format_picture("a=## b=##", {1}), "a= 1 b=");
    // The literal blank after the field is repeated on each pass, which leaves one at the end.
    EXPECT_EQ(format_picture("## ", {1, 2, 3}), " 1  2  3 ");
    // A picture without fields can never use up a value, so it must be written once and not
    // reused.
    EXPECT_EQ(format_picture("no fields", {1}), "no fields");
}

// Parsing takes the longest usable start of the text and gives 0 when there is none. Blanks
// between digits are skipped, D works as an exponent letter, an exponent without digits is
// dropped, and overflow stops at FLT_MAX with the sign kept.
TEST(format, parse_number_text) {
    const struct {
        const char* text;
        float v;
    } cases[] = {
        {"1e-3", 0.001f},  {"12abc", 12.0f},    {"abc", 0.0f},   {"", 0.0f},   {"  -2.5", -2.5f},
        {"1 2 3", 123.0f}, {"1.5D2", 150.0f},   {"2E+1", 20.0f}, {"1e", 1.0f}, {".5", 0.5f},
        {"-", 0.0f},       {".", 0.0f},         {"1.2.3", 1.2f}, {"+7", 7.0f}, {"3e-2x", 0.03f},
        {"1e99", FLT_MAX}, {"-1e99", -FLT_MAX},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(parse_number_text(c.text), c.v) << '"' << c.text << '"';
}

TEST(format, csv_line_form) {
    EXPECT_EQ(csv_line({-90, -60}), "-90,-60");
    EXPECT_EQ(csv_line({2, -0.1234567f}), "2,-.1234567");
    EXPECT_EQ(csv_line({"E-plane", 1.5f, 1e-7f}), "\"E-plane\",1.5,1E-07");
    EXPECT_EQ(csv_line({"say \"hi\""}), "\"say 'hi'\"");  // a quote would end the text
}

TEST(format, free_format_reader_items) {
    free_format_reader r("-90,-60\r\n 1  2 ,,3\r\n\"a, b\",4x\r\n\r\n5\x1a 6");
    std::vector<float> got;
    float v;
    std::string text;
    EXPECT_TRUE(r.next_number(v));
    got.push_back(v);
    EXPECT_TRUE(r.next_number(v));
    got.push_back(v);
    // The size is tested first so that the loop stops without another read; the next item is the
    // quoted text, which next_text must take.
    while (got.size() < 6 && r.next_number(v))
        got.push_back(v);  // 1 2 (empty) 3
    EXPECT_TRUE(r.next_text(text));
    EXPECT_EQ(text, "a, b");
    while (r.next_number(v))
        got.push_back(v);
    EXPECT_EQ(got, (std::vector<float>{-90, -60, 1, 2, 0, 3, 4, 5}));  // text after ^Z ignored
    EXPECT_TRUE(r.at_end());
    // Eight numbers and one text make nine. The empty item between the two commas counts and reads
    // as 0, the blank line adds nothing, and the failed read below leaves the count alone.
    EXPECT_EQ(r.items_read(), 9);
    EXPECT_FALSE(r.next_number(v));
    EXPECT_EQ(r.items_read(), 9);
}

TEST(format, pattern_line_round_trip) {
    const float pairs[][2] = {{-90, -60}, {2, -0.1234567f}, {0.1f, -3.0103f}, {179.9f, -59.99999f}};
    std::string file;
    for (const auto& p : pairs)
        file += csv_line({p[0], p[1]}) + "\r\n";
    free_format_reader r(file);
    for (const auto& p : pairs) {
        float a = 0, l = 0;
        ASSERT_TRUE(r.next_number(a) && r.next_number(l));
        // Exact equality holds because each value was written with at most seven significant
        // digits; a value such as 1/3 would come back only approximately.
        EXPECT_EQ(a, p[0]);
        EXPECT_EQ(l, p[1]);
    }
    EXPECT_TRUE(r.at_end());
}

}  // namespace
