/*
 * Turns the typed words of a run into a checked request, then gives out the inputs of a grid point
 * by its index. read_request splits each NAME=VALUE, passes fixed values to read_input_value and
 * swept ones to read_sweep, and stops at the first refusal. The combinations are not stored:
 * point_values, swept_value and point_cursor each split an index into one position per axis, so
 * all three must keep the same axis order. read_input_files needs values that are already filled
 * in, since a choice among them can decide whether a file is read.
 */
#include "batch/request.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "batch/suggest.h"
#include "files/files.h"

namespace miran::batch {

using files::file_read;
using files::file_read_result;
using files::read_fault;
using numeric::analysis_desc;
using numeric::computed;
using numeric::engine_status;
using numeric::input_desc;
using numeric::input_kind;
using numeric::input_values;
using numeric::read_number;
using numeric::refuse;

namespace {

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

engine_status check_number(const input_desc& in, double v, std::string_view text) {
    if (std::fabs(v) > FLT_MAX) return refuse(in.name, quoted(text) + " is beyond single precision");
    if (in.kind == input_kind::whole && v != std::floor(v))
        return refuse(in.name, quoted(text) + " is not a whole number");
    return computed();
}

}  // namespace

namespace {

// At twelve significant digits, so that 0.8 + 3 x 0.01 reads 0.83 and 1 x 10^(2/2) reads 10.
double twelve_digits(double v) {
    char buf[32];
    // to_chars writes no terminator, so the read back must end at end.ptr. Twelve digits with
    // sign, point and exponent fit well within the 32 characters.
    const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 12);
    double out = 0;
    std::from_chars(buf, end.ptr, out);
    return out;
}

}  // namespace

// Listed values are returned untouched, without the rounding. For log:1:100:3 point 1 is 1 x
// 100^(1/2) = 10 and point 2 is the typed end.
double sweep_axis::value(size_t i) const {
    if (!given.empty()) return given[i];
    if (logarithmic) {
        // Also keeps the division below away from count - 1 = 0, as a count of 1 returns here.
        if (i + 1 >= count) return stop;  // the end as typed, whatever the powers round to
        return twelve_digits(start * std::pow(stop / start, static_cast<double>(i) / static_cast<double>(count - 1)));
    }
    return twelve_digits(start + static_cast<double>(i) * step);
}

engine_status read_input_value(const input_desc& in, std::string_view text, input_values& values) {
    switch (in.kind) {
        case input_kind::number:
        case input_kind::whole: {
            double v = 0;
            // The input's special word is tried before the number reader and stored as the marker
            // word_number, so the range and whole-number checks do not apply to it.
            if (!in.word.empty() && text == in.word) {
                values.numbers[in.name] = numeric::word_number;
                return computed();
            }
            if (!read_number(text, v)) return refuse(in.name, quoted(text) + " does not read as a number");
            if (auto s = check_number(in, v, text); !s.ok()) return s;
            values.numbers[in.name] = v;
            return computed();
        }
        case input_kind::choice:
            for (const auto& c : in.choices)
                if (c == text) {
                    values.texts[in.name] = c;
                    return computed();
                }
            return refuse(in.name, quoted(text) + " is not one of " + in.range + did_you_mean(text, in.choices));
        case input_kind::text:
        // For a file input this is only its name; read_input_files fetches the contents later.
        case input_kind::file: values.texts[in.name] = std::string(text); return computed();
    }
    return refuse(in.name, "cannot be read");
}

namespace {

// Empty parts are kept, so "1,,2" gives three parts and a text without the separator gives one.
// The parts are views into `text` and must not outlive it.
std::vector<std::string_view> cut(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    for (size_t pos = 0;;) {
        const size_t c = text.find(sep, pos);
        parts.push_back(text.substr(pos, c == std::string_view::npos ? std::string_view::npos : c - pos));
        if (c == std::string_view::npos) return parts;
        pos = c + 1;
    }
}

engine_status too_many_points(const input_desc& in) {
    return refuse(in.name, "sweep has more than " + std::to_string(max_grid_points) + " points");
}

engine_status read_sweep_number(const input_desc& in, std::string_view text, double& v) {
    if (!read_number(text, v)) return refuse(in.name, "sweep " + quoted(text) + " does not read as a number");
    return check_number(in, v, text);
}

}  // namespace

engine_status read_sweep(const input_desc& in, std::string_view text, sweep_axis& out) {
    if (in.kind != input_kind::number && in.kind != input_kind::whole)
        return refuse(in.name, "is not a number and cannot be swept");
    // Clears what an earlier use left behind: a leftover `given` list would override start and
    // step in sweep_axis::value.
    out = sweep_axis{};
    out.name = in.name;
    out.text = std::string(text);
    if (text.find(',') != std::string_view::npos) {
        // V1,V2,...: the values as listed, in that order.
        for (const auto part : cut(text, ',')) {
            double v = 0;
            if (auto s = read_sweep_number(in, part, v); !s.ok()) return s;
            out.given.push_back(v);
        }
        if (out.given.size() > max_grid_points) return too_many_points(in);
        out.count = out.given.size();
        return computed();
    }
    const auto parts = cut(text, ':');
    if (parts.size() == 4 && parts[0] == "log") {
        // log:A:B:N: N values from A to B, evenly spaced in their logarithm.
        if (in.kind == input_kind::whole)
            return refuse(in.name, "is a whole number: a log sweep would give fractions (list the values: 1,10,100)");
        double a = 0, b = 0, n = 0;
        // All three parts pass check_number, but the input is of kind number here, so N gets its
        // own whole-number test below.
        for (auto [part, target] : {std::pair{parts[1], &a}, std::pair{parts[2], &b}, std::pair{parts[3], &n}})
            if (auto s = read_sweep_number(in, part, *target); !s.ok()) return s;
        // B may lie below A, which gives a falling sweep.
        if (!(a > 0 && b > 0)) return refuse(in.name, "log sweep " + quoted(text) + " needs A and B above 0");
        if (n != std::floor(n) || n < 2)
            return refuse(in.name, "log sweep " + quoted(text) + " needs a whole count N of at least 2");
        // Compared while still a double, so that a huge N is refused before the cast to size_t.
        if (n > static_cast<double>(max_grid_points)) return too_many_points(in);
        out.logarithmic = true;
        out.start = a;
        out.stop = b;
        out.count = static_cast<size_t>(n);
        return computed();
    }
    // START:STOP:STEP.
    if (parts.size() != 3)
        return refuse(in.name, "sweep " + quoted(text) + " is not START:STOP:STEP, V1,V2,... or log:A:B:N");
    double start = 0, stop = 0, step = 0;
    double* targets[3] = {&start, &stop, &step};
    // For a whole input check_number demands a whole START, STOP and STEP, which keeps the points
    // between them whole too.
    for (int i = 0; i < 3; ++i)
        if (auto s = read_sweep_number(in, parts[i], *targets[i]); !s.ok()) return s;
    if (step == 0) return refuse(in.name, "sweep step must not be 0");
    // The product is negative only when STEP points away from STOP: 5:1:-1 gives -4 x -1 = 4 and
    // passes. START equal to STOP gives 0 and a sweep of one point.
    if ((stop - start) * step < 0) return refuse(in.name, "sweep step runs away from STOP");
    // STOP is reached only when STEP divides the span: 1:10:4 has span 2.25, hence 3 points, 1, 5
    // and 9.
    const double span = (stop - start) / step;
    // A hair of slack, so that 0.8:1.2:0.01 ends on 1.2 whatever the rounding of the quotient.
    const double count = std::floor(span + 1e-9) + 1;
    // The negated test also refuses a count that is not a number, and it stands before the cast to
    // size_t.
    if (!(count <= static_cast<double>(max_grid_points))) return too_many_points(in);
    out.start = start;
    out.stop = stop;
    out.step = step;
    out.count = static_cast<size_t>(count);
    return computed();
}

engine_status read_request(const analysis_desc& a, const std::vector<std::string>& words,
                           const std::vector<std::string>& sweeps, request& out) {
    // Only the address is kept, so the analysis must outlive the request.
    out.analysis = &a;
    out.values = a.defaults();
    out.sweeps.clear();
    out.given.clear();
    std::vector<std::string> given;
    // Splits at the first '=', so a value may itself contain one. The list `given` serves both
    // loops below, so an input that is both set and swept is refused as given twice.
    auto split = [&](const std::string& word, std::string& name, std::string& value) -> engine_status {
        const size_t eq = word.find('=');
        if (eq == std::string::npos || eq == 0) return refuse(quoted(word), "is not NAME=VALUE");
        name = word.substr(0, eq);
        value = word.substr(eq + 1);
        if (!a.input(name)) {
            std::vector<std::string> names;
            for (const auto& in : a.inputs)
                names.push_back(in.name);
            const std::string hint = did_you_mean(name, names);
            return refuse(name,
                          "is no input of " + a.name + (hint.empty() ? " (miran run " + a.name + " --help)" : hint));
        }
        for (const auto& g : given)
            if (g == name) return refuse(name, "is given twice");
        given.push_back(name);
        return computed();
    };
    for (const auto& w : words) {
        std::string name, value;
        if (auto s = split(w, name, value); !s.ok()) return s;
        if (auto s = read_input_value(*a.input(name), value, out.values); !s.ok()) return s;
        out.given.push_back(w);
    }
    for (const auto& w : sweeps) {
        std::string name, value;
        if (auto s = split(w, name, value); !s.ok()) return s;
        sweep_axis axis;
        if (auto s = read_sweep(*a.input(name), value, axis); !s.ok()) return s;
        out.sweeps.push_back(std::move(axis));
    }
    // back() is valid here: without sweeps the grid size is 1 and the test fails. Each axis is
    // within the limit by itself, so this catches the product.
    if (grid_size(out.sweeps) > max_grid_points)
        return refuse(out.sweeps.back().name,
                      "sweeps make a grid of more than " + std::to_string(max_grid_points) + " points");
    // A sweep satisfies a required input as well as a fixed value does, since split records both.
    for (const auto& in : a.inputs) {
        if (!in.required) continue;
        bool found = false;
        for (const auto& g : given)
            found = found || g == in.name;
        if (!found) return refuse(in.name, "is required (" + in.label + (in.unit.empty() ? "" : ", " + in.unit) + ")");
    }
    return computed();
}

size_t grid_size(const std::vector<sweep_axis>& sweeps) {
    // In double, so that a product beyond any size_t still compares above the limit.
    double n = 1;
    for (const auto& s : sweeps)
        n *= static_cast<double>(s.count);
    // Anything over the limit comes back as max_grid_points + 1, a mark for "too many" and not the
    // true size: three sweeps of 1000 points give 100,000,001.
    return n > static_cast<double>(max_grid_points) ? max_grid_points + 1 : static_cast<size_t>(n);
}

// Reads the index as a number whose digits are the axis positions, the last axis being the lowest
// digit. With counts 2 and 3, index 4 gives 4 % 3 = 1 on the last axis, then 4 / 3 = 1 on the
// first. Every count must be above 0.
input_values point_values(const request& r, size_t index) {
    input_values v = r.values;
    for (size_t a = r.sweeps.size(); a-- > 0;) {
        const auto& axis = r.sweeps[a];
        v.numbers[axis.name] = axis.value(index % axis.count);
        index /= axis.count;
    }
    return v;
}

// Divides away only the axes after `axis`, which vary faster: with counts 2 and 3, index 4 on axis
// 0 gives 4 / 3 = 1. `axis` must be below the number of sweeps.
double swept_value(const request& r, size_t index, size_t axis) {
    for (size_t a = r.sweeps.size(); --a > axis;)
        index /= r.sweeps[a].count;
    return r.sweeps[axis].value(index % r.sweeps[axis].count);
}

// Looks up each swept input once and keeps a pointer to its number, so that at() needs no search
// by name. A copied cursor would point into the original's values, hence the deleted copy. The
// request is held by reference and must outlive the cursor.
point_cursor::point_cursor(const request& r) : r_(r), values_(r.values) {
    for (const auto& axis : r.sweeps)
        swept_.push_back(&values_.numbers[axis.name]);
}

// Indexes may come in any order, as every swept value is rewritten. The result refers to the
// cursor's own values, so the next call overwrites it and threads cannot share a cursor.
const input_values& point_cursor::at(size_t index) {
    for (size_t a = r_.sweeps.size(); a-- > 0;) {
        const auto& axis = r_.sweeps[a];
        *swept_[a] = axis.value(index % axis.count);
        index /= axis.count;
    }
    return values_;
}

namespace {

std::string size_text(size_t bytes) {
    // Whole multiples of 2^20 bytes read as MB; other sizes are cut down to whole KB, so 1,572,864
    // bytes read 1536 KB.
    return bytes % (1u << 20) == 0 ? std::to_string(bytes >> 20) + " MB" : std::to_string(bytes >> 10) + " KB";
}

}  // namespace

// A file input tied to no choice is always used; otherwise the text of the input it names must
// equal the required choice, and a missing text counts as unused.
bool file_input_used(const input_desc& in, const input_values& values) {
    if (in.kind != input_kind::file) return false;
    if (in.file.choice_input.empty()) return true;
    const auto it = values.texts.find(in.file.choice_input);
    return it != values.texts.end() && it->second == in.file.choice;
}

// `bytes` is assigned only on success and `why` only on failure.
bool read_capped_file(const std::string& name, const std::string& format, size_t max_bytes, std::string& bytes,
                      std::string& why) {
    const std::string head = "cannot read " + quoted(name) + ": ";
    file_read_result f = file_read(name, max_bytes);
    switch (f.fault) {
        case read_fault::none: bytes = std::move(f.bytes); return true;
        case read_fault::missing: why = head + "no such file"; return false;
        case read_fault::several: why = head + "several files differ from it only in case"; return false;
        case read_fault::not_regular: why = head + f.kind + ", not a regular file"; return false;
        case read_fault::too_large:
            why = head + "over " + size_text(max_bytes) + ", the most " + format + " may hold";
            return false;
        case read_fault::unreadable: break;
    }
    why = head + (f.error ? std::strerror(f.error) : "unreadable");
    return false;
}

engine_status read_input_files(const analysis_desc& a, input_values& values) {
    for (const auto& in : a.inputs) {
        if (!file_input_used(in, values) || values.file_texts.count(in.name)) continue;
        const std::string& name = values.texts.at(in.name);
        if (name.empty()) continue;
        std::string why;
        // The subscript creates the entry before the read, so a failure has to erase it: left in
        // place, it would pass the count test above as a text already given.
        if (!read_capped_file(name, in.file.format, in.file.max_bytes, values.file_texts[in.name], why)) {
            values.file_texts.erase(in.name);
            return refuse(in.name, why);
        }
    }
    return computed();
}

engine_status read_shard(std::string_view text, int& k, int& n) {
    const size_t slash = text.find('/');
    double kv = 0, nv = 0;
    // The missing slash must be tested first, as the substr calls rely on a real position. The
    // upper bound on N, with K at most N, keeps both casts within int.
    if (slash == std::string_view::npos || !read_number(text.substr(0, slash), kv) ||
        !read_number(text.substr(slash + 1), nv) || kv != std::floor(kv) || nv != std::floor(nv) || nv < 1 || kv < 1 ||
        kv > nv || nv > 1e9)
        return refuse("--shard", "\"" + std::string(text) + "\" is not K/N with 1 <= K <= N");
    k = static_cast<int>(kv);
    n = static_cast<int>(nv);
    return computed();
}

}  // namespace miran::batch
