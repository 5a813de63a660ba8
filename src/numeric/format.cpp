#include "numeric/format.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace miran::numeric {

int round_half_even(double v) {
    if (!(v == v)) return 0;
    const double r = std::nearbyint(v);  // default rounding mode: halves to even
    if (r >= 2147483647.0) return 2147483647;
    if (r <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(r);
}

namespace {

// Decimal digits of |v| rounded to `sig` significant digits: v = 0.d1d2... x 10^point.
struct decimal_digits {
    std::string digits;  // no leading zeros; "0" for zero
    int point = 0;       // position of the decimal point relative to the first digit
};

decimal_digits to_digits(double v, int sig) {
    decimal_digits d;
    if (v == 0) {
        d.digits = "0";
        d.point = 1;
        return d;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", sig - 1, std::fabs(v));
    const char* e = buf;
    for (; *e && *e != 'e'; ++e)
        if (*e >= '0' && *e <= '9') d.digits += *e;
    d.point = std::atoi(e + 1) + 1;
    return d;
}

std::string exponent_text(int exp10) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "E%c%02d", exp10 < 0 ? '-' : '+', std::abs(exp10));
    return buf;
}

}  // namespace

// Rule for the fixed form: the 7 significant digits, with the zeros that stand
// between the point and the first digit, fit in 7 digit positions (so 1234567,
// .1234567 and .0000012 print fixed), and the value is at least 1E-06: a lone
// digit behind six zeros reads better as 1E-07. Everything else takes the
// exponent form, mantissa with the point after its first digit.
std::string general_number(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-Inf" : "Inf";
    if (v == 0) return "0";
    decimal_digits d = to_digits(v, 7);
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    const int k = static_cast<int>(d.digits.size());
    std::string out = v < 0 ? "-" : "";
    const bool fixed = d.point >= 0 ? d.point <= 7 : (k - d.point <= 7 && d.point >= -5);
    if (fixed && d.point >= k) {
        out += d.digits + std::string(static_cast<size_t>(d.point - k), '0');
    } else if (fixed && d.point > 0) {
        out += d.digits.substr(0, static_cast<size_t>(d.point)) + "." + d.digits.substr(static_cast<size_t>(d.point));
    } else if (fixed) {
        out += "." + std::string(static_cast<size_t>(-d.point), '0') + d.digits;
    } else {
        out += d.digits.substr(0, 1);
        if (k > 1) out += "." + d.digits.substr(1);
        out += exponent_text(d.point - 1);
    }
    return out;
}

std::string number_with_sign_space(float v) {
    std::string s = general_number(v);
    return s[0] == '-' ? s : " " + s;
}

namespace {

struct numeric_field {
    int int_positions = 0;   // "#" before the point
    int frac_positions = 0;  // "#" after the point
    bool has_point = false;
    bool exponent = false;  // followed by "^^^^"
};

std::string value_text(const pic_value& v) { return v.is_text ? v.text : general_number(static_cast<float>(v.number)); }

// Fixed text of |v| with `frac` decimals; leading "0" kept ("0.50").
std::string fixed_magnitude(double v, int frac) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", frac, std::fabs(v));
    return buf;
}

std::string format_fixed_field(const numeric_field& f, double v) {
    const int width = f.int_positions + f.frac_positions + (f.has_point ? 1 : 0);
    std::string mag = fixed_magnitude(v, f.frac_positions);
    bool negative = v < 0;
    // A value that rounds to zero prints without a minus.
    if (mag.find_first_not_of("0.") == std::string::npos) negative = false;
    if (f.int_positions == 0 && mag[0] == '0') mag.erase(0, 1);
    std::string text = (negative ? "-" : "") + mag;
    if (static_cast<int>(text.size()) > width && mag.size() > 1 && mag[0] == '0' && mag[1] == '.') {
        mag.erase(0, 1);  // "-.50" when the zero does not fit
        text = (negative ? "-" : "") + mag;
    }
    if (static_cast<int>(text.size()) > width) {
        if (std::fabs(v) >= 1e15) return "%" + general_number(static_cast<float>(v));
        return "%" + text;
    }
    return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
}

std::string format_exponent_field(const numeric_field& f, double v) {
    const bool negative = v < 0;
    // With two or more leading positions one is kept for the sign.
    int mant_int = f.int_positions;
    if (negative || mant_int >= 2) --mant_int;
    if (mant_int < 0) mant_int = 0;
    const int sig = std::max(1, mant_int + f.frac_positions);
    decimal_digits d = to_digits(v, sig);
    int exp10 = d.point - mant_int;
    std::string digits = d.digits;
    if (v == 0) {
        digits = std::string(static_cast<size_t>(sig), '0');
        exp10 = 0;
    }
    if (static_cast<int>(digits.size()) < mant_int + f.frac_positions)
        digits += std::string(static_cast<size_t>(mant_int + f.frac_positions) - digits.size(), '0');
    std::string text = negative ? "-" : "";
    text += digits.substr(0, static_cast<size_t>(mant_int));
    if (f.has_point) text += "." + digits.substr(static_cast<size_t>(mant_int), static_cast<size_t>(f.frac_positions));
    text += exponent_text(exp10);
    const int width = f.int_positions + f.frac_positions + (f.has_point ? 1 : 0) + 4;
    if (static_cast<int>(text.size()) > width) return "%" + text;
    return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
}

std::string format_numeric(const numeric_field& f, const pic_value& v) {
    if (v.is_text) return v.text;
    if (!std::isfinite(v.number)) return "%" + general_number(static_cast<float>(v.number));
    return f.exponent ? format_exponent_field(f, v.number) : format_fixed_field(f, v.number);
}

bool field_starts(std::string_view p, size_t i) {
    const char c = p[i];
    if (c == '#' || c == '!' || c == '&') return true;
    if (c == '.' && i + 1 < p.size() && p[i + 1] == '#') return true;
    if (c == '\\') {
        size_t j = i + 1;
        while (j < p.size() && p[j] == ' ')
            ++j;
        return j < p.size() && p[j] == '\\';
    }
    return false;
}

}  // namespace

std::string format_picture(std::string_view picture, const std::vector<pic_value>& values) {
    std::string out;
    size_t next = 0;
    bool any_field = false;
    size_t i = 0;
    while (true) {
        if (i >= picture.size()) {
            // Values left over: the picture is used again from its start.
            if (!any_field || next >= values.size()) break;
            i = 0;
            continue;
        }
        const char c = picture[i];
        if (c == '_' && i + 1 < picture.size()) {  // the next character stands as it is
            out += picture[i + 1];
            i += 2;
            continue;
        }
        if (!field_starts(picture, i)) {
            out += c;
            ++i;
            continue;
        }
        any_field = true;
        if (next >= values.size()) break;  // output ends at the first field without a value
        const pic_value& v = values[next++];
        if (c == '!') {
            const std::string t = value_text(v);
            out += t.empty() ? std::string(" ") : t.substr(0, 1);
            ++i;
        } else if (c == '&') {
            out += value_text(v);
            ++i;
        } else if (c == '\\') {
            size_t j = i + 1;
            while (picture[j] == ' ')
                ++j;
            const size_t width = j - i + 1;
            std::string t = value_text(v);
            t.resize(width, ' ');
            out += t;
            i = j + 1;
        } else {
            numeric_field f;
            while (i < picture.size() && picture[i] == '#') {
                ++f.int_positions;
                ++i;
            }
            if (i < picture.size() && picture[i] == '.') {
                f.has_point = true;
                ++i;
                while (i < picture.size() && picture[i] == '#') {
                    ++f.frac_positions;
                    ++i;
                }
            }
            if (picture.substr(i, 4) == "^^^^") {
                f.exponent = true;
                i += 4;
            }
            out += format_numeric(f, v);
        }
    }
    return out;
}

std::string format_picture(std::string_view picture, std::initializer_list<pic_value> values) {
    return format_picture(picture, std::vector<pic_value>(values));
}

namespace {
// The number at the start of a text as typed numbers are read: `clean` gets
// its characters in strtod's form; `end` is where reading stopped and
// `complete` is false when it stopped inside the number (no digits, or an
// exponent letter without digits).
struct number_scan {
    std::string clean;
    size_t end = 0;
    bool digits = false;
    bool complete = false;
};

number_scan scan_number(std::string_view text) {
    number_scan n;
    size_t i = 0;
    auto skip_blanks = [&] {
        while (i < text.size() && text[i] == ' ')
            ++i;
    };
    skip_blanks();
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) n.clean += text[i++];
    bool point = false;
    for (skip_blanks(); i < text.size(); skip_blanks()) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            n.digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
        n.clean += c;
        ++i;
    }
    n.end = i;
    if (!n.digits) return n;
    n.complete = true;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        std::string exp = "e";
        ++i;
        skip_blanks();
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) exp += text[i++];
        bool exp_digits = false;
        for (skip_blanks(); i < text.size() && text[i] >= '0' && text[i] <= '9'; skip_blanks()) {
            exp += text[i++];
            exp_digits = true;
        }
        if (exp_digits) n.clean += exp;
        n.complete = exp_digits;
        n.end = i;
    }
    return n;
}
}  // namespace

number_read read_general_number(std::string_view text) {
    const number_scan n = scan_number(text);
    number_read r;
    r.length = n.end;
    r.complete = n.complete;
    if (!n.digits) return r;
    const double v = std::strtod(n.clean.c_str(), nullptr);
    // Beyond single precision the value stops at the largest float, as an overflow would.
    if (v > FLT_MAX || v < -FLT_MAX) {
        r.value = v > 0 ? FLT_MAX : -FLT_MAX;
        r.out_of_range = true;
    } else {
        r.value = static_cast<float>(v);
    }
    return r;
}

float as_stored(float v) {
    if (!std::isfinite(v)) return v;
    return read_general_number(general_number(v)).value;
}

float parse_number_text(std::string_view text) { return read_general_number(text).value; }

bool is_well_formed_number(std::string_view text) {
    const number_read r = read_general_number(text);
    return r.complete && text.find_first_not_of(' ', r.length) == std::string_view::npos;
}

std::string csv_line(const std::vector<csv_item>& items) {
    std::string out;
    for (size_t n = 0; n < items.size(); ++n) {
        if (n) out += ',';
        if (items[n].is_text) {
            std::string t = items[n].text;
            // A quote inside would end the text early when read back.
            for (char& ch : t)
                if (ch == '"') ch = '\'';
            out += '"' + t + '"';
        } else {
            out += general_number(items[n].number);
        }
    }
    return out;
}

std::string csv_line(std::initializer_list<csv_item> items) { return csv_line(std::vector<csv_item>(items)); }

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

free_format_reader::free_format_reader(std::string text) : text_(std::move(text)) {
    // A DOS end-of-file mark ends the text.
    const size_t eof = text_.find('\x1a');
    if (eof != std::string::npos) text_.resize(eof);
}

bool free_format_reader::at_end() const {
    size_t p = pos_;
    while (p < text_.size() && is_blank(text_[p]))
        ++p;
    return p >= text_.size();
}

// An item ends at a comma, a blank or a line end; the comma after it (past
// any blanks) belongs to it, so only two commas in a row make an empty item.
bool free_format_reader::next_item(std::string& item, bool& quoted) {
    item.clear();
    quoted = false;
    while (pos_ < text_.size() && is_blank(text_[pos_]))
        ++pos_;
    if (pos_ >= text_.size()) return false;
    if (text_[pos_] == '"') {
        quoted = true;
        ++pos_;
        while (pos_ < text_.size() && text_[pos_] != '"' && text_[pos_] != '\n' && text_[pos_] != '\r')
            item += text_[pos_++];
        if (pos_ < text_.size() && text_[pos_] == '"') ++pos_;
        while (pos_ < text_.size() && text_[pos_] != ',' && !is_blank(text_[pos_]))
            ++pos_;
    } else {
        while (pos_ < text_.size() && text_[pos_] != ',' && !is_blank(text_[pos_]))
            item += text_[pos_++];
    }
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t'))
        ++pos_;
    if (pos_ < text_.size() && text_[pos_] == ',') ++pos_;
    ++items_read_;
    return true;
}

bool free_format_reader::next_number(float& value) {
    std::string item;
    bool quoted = false;
    if (!next_item(item, quoted)) return false;
    value = read_general_number(item).value;
    return true;
}

bool free_format_reader::next_text(std::string& value) {
    bool quoted = false;
    return next_item(value, quoted);
}

}  // namespace miran::numeric
