#pragma once
// Number forms shared by the screens and the files: numeric pictures, the
// general number form, the comma-separated line form and the free-format reader.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace miran::numeric {

// Nearest integer, halves to the even neighbour (the program's rounding).
int round_half_even(double v);

// The general number form: at most 7 significant digits of the single-precision
// value, "-" only when negative, no zero before the point (".5"), exponent form
// ("1E-07", "1.5E+08") for very large and very small magnitudes.
std::string general_number(float v);
// The same with a leading blank for values >= 0 (how numbers join text: " 1").
std::string number_with_sign_space(float v);

// One value for a picture field: a number or a text.
struct pic_value {
    bool is_text = false;
    double number = 0;
    std::string text;
    pic_value(double v) : number(v) {}
    pic_value(float v) : number(v) {}
    pic_value(int v) : number(v) {}
    pic_value(const char* s) : is_text(true), text(s) {}
    pic_value(std::string s) : is_text(true), text(std::move(s)) {}
    pic_value(std::string_view s) : is_text(true), text(s) {}
};
// Fills a picture: "#" runs with an optional "." (rounded, right-aligned, the
// minus takes a position; too wide: "%" and the full value), "^^^^" exponent
// form, "!" first character of a text, "&" a whole text, "\  \" a text field
// of fixed width. Other characters stand as they are. Text is code page 437.
std::string format_picture(std::string_view picture, std::initializer_list<pic_value> values);
std::string format_picture(std::string_view picture, const std::vector<pic_value>& values);

// The one number reader, for files and typed text alike: a number at the start of
// `text` (sign, digits with at most one point, an exponent with E or D and its
// digits; blanks before and between them skipped, as typed), as the general number
// form writes it and a user types it. `length` is where reading stopped;
// `complete` is false when it stopped inside a number or found none (value 0).
// A magnitude beyond single precision reads as the largest float, out_of_range set.
struct number_read {
    float value = 0;
    size_t length = 0;
    bool complete = false;
    bool out_of_range = false;
};
number_read read_general_number(std::string_view text);

// The value a file stores for v: through the general number form and read back.
// Storing it again gives the same text, so values kept so stay a fixed point.
float as_stored(float v);

// The numeric value of typed text (read_general_number's value): stops at the first
// character that cannot continue the number; 0 when it does not start with one.
float parse_number_text(std::string_view text);
// True when the whole text is one number as read_general_number reads it: blanks
// at the ends, an optional sign, digits with at most one point, an optional
// exponent with its digits; false for "0-20", "1.2.3", "--5", "1e", "5O", "".
bool is_well_formed_number(std::string_view text);

// The comma-separated line form: numbers in the general number form, texts in
// double quotes, no blanks. The caller adds the CR LF (files.h writes lines so).
struct csv_item {
    bool is_text = false;
    float number = 0;
    std::string text;
    csv_item(float v) : number(v) {}
    csv_item(double v) : number(static_cast<float>(v)) {}
    csv_item(int v) : number(static_cast<float>(v)) {}
    csv_item(const char* s) : is_text(true), text(s) {}
    csv_item(std::string s) : is_text(true), text(std::move(s)) {}
};
std::string csv_line(std::initializer_list<csv_item> items);
std::string csv_line(const std::vector<csv_item>& items);

// Free-format reading: commas, blanks and line ends separate items; a quoted
// text is one item. A malformed number reads as the number it starts with, or 0
// (read_general_number of the item).
class free_format_reader {
public:
    explicit free_format_reader(std::string text);
    bool at_end() const;                 // no item left
    bool next_number(float& value);      // false at the end
    bool next_text(std::string& value);  // a quoted or bare item as text
    // The next item as it stands, and whether it was quoted; false at the end.
    bool next_item(std::string& item, bool& quoted);
    int items_read() const { return items_read_; }

private:
    std::string text_;
    size_t pos_ = 0;
    int items_read_ = 0;
};

}  // namespace miran::numeric
