/*
 * Turns analysis results into the output forms of a batch run: CSV rows, fixed-width text and
 * JSON. A row_shape from make_row_shape decides whether rows show the scalar outputs or one table
 * and whether sweep columns are added, so header and row functions have to be given the same
 * shape. CSV is appended straight into the caller's string, while text rows are first gathered as
 * cells and then padded to shared widths. JSON is built as nlohmann values, which json_text turns
 * into text. Floating-point numbers in CSV and json_text go through append_number; result values
 * in the text forms are rounded by picture_text.
 */
#include "batch/writers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "batch/registry.h"
#include "numeric/format.h"

namespace miran::batch {

using numeric::analysis_desc;
using numeric::analysis_result;
using numeric::engine_status;
using numeric::format_picture;
using numeric::input_desc;
using numeric::input_kind;
using numeric::input_values;
using numeric::outcome;
using numeric::output_desc;
using numeric::pic_value;
using numeric::result_table;
using numeric::result_value;

namespace {

// Strips blanks only, not tabs or line ends; a string of nothing but blanks gives an empty one.
std::string trim(std::string s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

// Code page 437 symbols of the labels and pictures are not expected; units are ASCII.
std::string pad_left(const std::string& s, size_t width) {
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

std::string pad_right(const std::string& s, size_t width) {
    return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

// The pointer aims into the result and holds only as long as that result does. Null means there is
// no table of this name, which the callers here treat as nothing to write and not as an error.
const result_table* find_table(const analysis_result& r, const std::string& name) {
    for (const auto& t : r.tables)
        if (t.name == name) return &t;
    return nullptr;
}

const result_value* find_value(const analysis_result& r, const std::string& name) {
    for (const auto& v : r.values)
        if (v.name == name) return &v;
    return nullptr;
}

// Single precision for every table cell: the engines' tables are float.
nlohmann::ordered_json json_number(double v, bool single) {
    // A float widened to double would show its binary error: 0.1f becomes 0.10000000149011612.
    // Going through the shortest float text and back gives the double nearest to 0.1, which prints
    // as 0.1 again.
    if (!single) return v;
    return std::strtod(number_text(v, true).c_str(), nullptr);
}

const std::vector<output_desc>& columns_of(const row_shape& shape) {
    return shape.table ? shape.table->columns : shape.analysis->outputs;
}

// The order has to match what append_csv_rows and text_rows put out: point number, swept inputs,
// result columns, status, warnings. The point and status columns exist only for a sweep; the
// warnings column is there in every shape.
std::vector<std::string> header_names(const request& r, const row_shape& shape) {
    std::vector<std::string> names;
    if (shape.sweep) {
        names.push_back("point");
        for (const auto& s : r.sweeps)
            names.push_back(s.name);
    }
    for (const auto& c : columns_of(shape))
        names.push_back(c.name);
    if (shape.sweep) names.push_back("status");
    names.push_back("warnings");
    return names;
}

// The cells of one point: the fixed leading cells (point, swept inputs), the value rows, the status.
struct point_cells {
    std::vector<std::string> lead;
    // One entry per output row, each with as many cells as columns_of gives. It stays empty when a
    // computed result lacks the table asked for, and then no line is written.
    std::vector<std::vector<std::string>> rows;
    std::string status;
    std::string warnings;
};

point_cells cells_of(const request& r, const row_shape& shape, size_t point, const analysis_result& result,
                     bool pictures) {
    point_cells c;
    if (shape.sweep) {
        // Points count from 0 in the code and from 1 in the output.
        c.lead.push_back(std::to_string(point + 1));
        for (size_t a = 0; a < r.sweeps.size(); ++a)
            c.lead.push_back(number_text(swept_value(r, point, a), false));
        c.status = status_text(result.status);
    }
    c.warnings = warning_codes(result);
    const auto& cols = columns_of(shape);
    auto cell = [&](const output_desc& d, double value, bool single) {
        return pictures ? picture_text(d.picture, value) : number_text(value, single);
    };
    if (!result.status.ok()) {
        // A failed point still gets one row with blank result cells, so that its number and status
        // have a line to stand on.
        c.rows.push_back(std::vector<std::string>(cols.size()));
    } else if (!shape.table) {
        std::vector<std::string> row;
        for (const auto& d : cols) {
            const result_value* v = find_value(result, d.name);
            row.push_back(v ? cell(d, v->value, v->single) : "");
        }
        c.rows.push_back(row);
    } else if (const result_table* t = find_table(result, shape.table->name)) {
        for (const auto& values : t->rows) {
            std::vector<std::string> row;
            // A table row may be shorter than the column list; blank cells keep the row as long as
            // the widths expect.
            for (size_t i = 0; i < cols.size(); ++i)
                row.push_back(i < values.size() ? cell(cols[i], values[i], true) : "");
            c.rows.push_back(row);
        }
    }
    return c;
}

// The longest of name and picture, but at least 6. With the picture ###.## a column named f is 6
// wide and one named gain_total is 10.
size_t text_width(const output_desc& d) { return std::max<size_t>({d.name.size(), d.picture.size(), 6}); }

// Covers the sweep's leading cells and the result columns only. Status and warnings end the line
// and run free, so text_header has to test the index, while text_rows need not: its lead and row
// cells together are exactly this many.
std::vector<size_t> text_widths(const request& r, const row_shape& shape) {
    std::vector<size_t> w;
    if (shape.sweep) {
        w.push_back(6);
        for (const auto& s : r.sweeps)
            w.push_back(std::max<size_t>(s.name.size(), 10));
    }
    for (const auto& c : columns_of(shape))
        w.push_back(text_width(c));
    return w;
}

}  // namespace

std::string number_text(double v, bool single) {
    std::string out;
    append_number(out, v, single);
    return out;
}

namespace {

// Calls itself for each child; depth counts the containers around the current one. Children start
// after (depth + 1) * indent blanks and the closing bracket after depth * indent, so with indent 2
// a member of an object inside the root object starts after 4 blanks.
void put_json(std::string& out, const nlohmann::ordered_json& j, int indent, int depth) {
    using value_t = nlohmann::ordered_json::value_t;
    const bool object = j.type() == value_t::object;
    if (object || j.type() == value_t::array) {
        if (j.empty()) {
            out += object ? "{}" : "[]";
            return;
        }
        out += object ? '{' : '[';
        bool first = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!first) out += ',';
            first = false;
            if (indent >= 0) out += '\n' + std::string(static_cast<size_t>((depth + 1) * indent), ' ');
            // The key is dumped as a JSON string so that quotes and control characters in it are
            // escaped. key() may be asked for objects only, since nlohmann throws for an array's
            // iterator.
            if (object) out += nlohmann::ordered_json(it.key()).dump() + (indent >= 0 ? ": " : ":");
            put_json(out, *it, indent, depth + 1);
        }
        if (indent >= 0) out += '\n' + std::string(static_cast<size_t>(depth * indent), ' ');
        out += object ? '}' : ']';
    } else if (j.type() == value_t::number_float) {
        const double v = j.get<double>();
        // JSON cannot express infinity or NaN, so both become null.
        if (!std::isfinite(v)) {
            out += "null";
            return;
        }
        std::string t = number_text(v, false);
        // A whole value keeps its point, so that readers still take it as a real number.
        if (t.find_first_of(".e") == std::string::npos) t += ".0";
        out += t;
    } else {
        out += j.dump();
    }
}

}  // namespace

std::string json_text(const nlohmann::ordered_json& j, int indent) {
    std::string out;
    put_json(out, j, indent, 0);
    return out;
}

std::string csv_field(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        // A quote inside a quoted field is doubled, so that a reader does not take it for the end
        // of the field.
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string picture_text(const std::string& picture, double v) {
    // The blanks have to go first, so that an overflow mark stands at index 0, where the next test
    // looks for it.
    std::string t = trim(format_picture(picture, {pic_value(v)}));
    if (!t.empty() && t[0] == '%') t.erase(0, 1);
    return t;
}

std::string warning_codes(const analysis_result& result) {
    std::vector<std::string> seen;
    std::string out;
    for (const auto& w : result.warnings) {
        if (std::find(seen.begin(), seen.end(), w.code) != seen.end()) continue;
        seen.push_back(w.code);
        out += (out.empty() ? "" : ";") + w.code;
    }
    return out;
}

std::string status_text(const engine_status& s) {
    switch (s.kind) {
        case outcome::computed: return "ok";
        case outcome::refused: return "refused: " + s.input + ": " + s.reason;
        case outcome::unsolvable: return "unsolvable: " + s.reason;
    }
    // Reached only by a value outside the three outcomes above.
    return "unknown";
}

// The table pointer aims into r.analysis, which has to outlive the shape. The return value
// matters: for an unknown table name the pointer is null too, and the row functions would take
// that as a request for the scalar outputs.
bool make_row_shape(const request& r, const std::string& table_name, row_shape& shape) {
    shape.analysis = r.analysis;
    shape.table = nullptr;
    shape.sweep = !r.sweeps.empty();
    if (table_name.empty()) return true;
    for (const auto& t : r.analysis->tables)
        if (t.name == table_name) shape.table = &t;
    return shape.table != nullptr;
}

std::string csv_header(const request& r, const row_shape& shape) {
    std::string line;
    for (const auto& n : header_names(r, shape))
        line += (line.empty() ? "" : ",") + csv_field(n);
    return line + "\n";
}

std::string csv_rows(const request& r, const row_shape& shape, size_t point, const analysis_result& result) {
    std::string out;
    append_csv_rows(out, r, shape, point, result);
    return out;
}

void append_number(std::string& out, double v, bool single) {
    // The shortest form of a double takes at most 24 characters, as in -1.7976931348623157e+308,
    // so the conversion cannot run out of room. to_chars also ignores the locale, which keeps the
    // decimal sign a point and never a comma that would split a CSV field.
    char buf[64];
    const auto res =
        single ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(v)) : std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

// Writes whole lines, each with its newline. For a sweep of one input over an analysis with two
// outputs, a refused third point at 0.5 gives "3,0.5,,," followed by the status, a comma and the
// warnings: six fields, as in the header.
void append_csv_rows(std::string& out, const request& r, const row_shape& shape, size_t point,
                     const analysis_result& result) {
    // Numbers never need quoting; the status may.
    const std::string status = shape.sweep ? csv_field(status_text(result.status)) : std::string();
    // Point number and swept inputs without a trailing comma; nothing at all outside a sweep.
    auto lead = [&] {
        if (!shape.sweep) return;
        // Enough for a 64-bit count, which has at most 20 digits.
        char buf[24];
        out.append(buf, std::to_chars(buf, buf + sizeof buf, point + 1).ptr);
        for (size_t a = 0; a < r.sweeps.size(); ++a) {
            out += ',';
            append_number(out, swept_value(r, point, a), false);
        }
    };
    // Status and warnings are the same for every row of a point, so they are made once, ahead of
    // the loops.
    const std::string warnings = csv_field(warning_codes(result));
    const auto& cols = columns_of(shape);
    auto end = [&] {
        if (shape.sweep) {
            out += ',';
            out += status;
        }
        // The warnings need a comma before them unless they are the first field, as happens
        // without a sweep and without result columns.
        if (shape.sweep || !cols.empty()) out += ',';
        out += warnings;
        out += '\n';
    };
    // The first cell of a row has no comma before it.
    auto gap = [&](size_t i) {
        if (i > 0 || shape.sweep) out += ',';
    };
    if (!result.status.ok()) {
        lead();
        for (size_t i = 0; i < cols.size(); ++i)
            gap(i);
        end();
    } else if (!shape.table) {
        lead();
        for (size_t i = 0; i < cols.size(); ++i) {
            gap(i);
            // An output missing from the result leaves its field empty, because its comma is
            // already written.
            if (const result_value* v = find_value(result, cols[i].name)) append_number(out, v->value, v->single);
        }
        end();
    } else if (const result_table* t = find_table(result, shape.table->name)) {
        // Each table row repeats the point, status and warnings, so a line can be read or sorted
        // on its own.
        for (const auto& values : t->rows) {
            lead();
            for (size_t i = 0; i < cols.size(); ++i) {
                gap(i);
                if (i < values.size()) append_number(out, values[i], true);
            }
            end();
        }
    }
}

std::string text_header(const request& r, const row_shape& shape) {
    const auto names = header_names(r, shape);
    const auto widths = text_widths(r, shape);
    std::string line;
    for (size_t i = 0; i < names.size(); ++i)
        line += (i ? "  " : "") + (i < widths.size() ? pad_left(names[i], widths[i]) : names[i]);
    return line + "\n";
}

std::string text_rows(const request& r, const row_shape& shape, size_t point, const analysis_result& result) {
    const point_cells c = cells_of(r, shape, point, result, true);
    const auto widths = text_widths(r, shape);
    std::string out;
    for (const auto& row : c.rows) {
        std::vector<std::string> cells = c.lead;
        cells.insert(cells.end(), row.begin(), row.end());
        std::string line;
        for (size_t i = 0; i < cells.size(); ++i)
            line += (i ? "  " : "") + pad_left(cells[i], widths[i]);
        if (shape.sweep) line += "  " + c.status;
        // Nothing follows the warnings on the line, so an empty list can be dropped here without
        // moving a column; CSV keeps the empty field.
        if (!c.warnings.empty()) line += "  " + c.warnings;
        out += line + "\n";
    }
    return out;
}

// The page runs in fixed order: title, notes, outputs, tables, warnings. Outputs and tables that
// the result lacks are left out and not shown blank.
std::string text_report(const analysis_desc& a, const analysis_result& result) {
    std::string out = a.title + "\n";
    for (const auto& n : result.notes)
        out += n + "\n";
    // Measured over all declared outputs, even those skipped below, so the value column does not
    // depend on which ones the result holds.
    size_t name_width = 0;
    for (const auto& o : a.outputs)
        name_width = std::max(name_width, o.name.size());
    for (const auto& o : a.outputs) {
        const result_value* v = find_value(result, o.name);
        if (!v) continue;
        out += "  " + pad_right(o.name, name_width) + "  " + pad_left(picture_text(o.picture, v->value), 10) + " " +
               pad_right(o.unit, 6) + "  " + o.label + "\n";
    }
    for (const auto& td : a.tables) {
        const result_table* t = find_table(result, td.name);
        if (!t) continue;
        out += "\n" + td.name + ": " + td.label + "\n";
        std::string header;
        for (size_t i = 0; i < td.columns.size(); ++i)
            header += (i ? "  " : "") + pad_left(td.columns[i].name, text_width(td.columns[i]));
        out += header + "\n";
        for (const auto& row : t->rows) {
            std::string line;
            // Stops at the shorter of the two, so neither a short row nor a long one is read out
            // of range.
            for (size_t i = 0; i < td.columns.size() && i < row.size(); ++i)
                line +=
                    (i ? "  " : "") + pad_left(picture_text(td.columns[i].picture, row[i]), text_width(td.columns[i]));
            out += line + "\n";
        }
    }
    if (!result.warnings.empty()) {
        out += "\nWarnings: the model may not hold here (the result is computed all the same)\n";
        for (const auto& w : result.warnings)
            out += "  " + warning_text(w) + "\n";
    }
    return out;
}

namespace {

nlohmann::ordered_json warnings_json(const analysis_result& result) {
    nlohmann::ordered_json all = nlohmann::ordered_json::array();
    for (const auto& w : result.warnings)
        all.push_back(
            {{"code", w.code}, {"inputs", w.inputs}, {"limit", w.limit}, {"value", w.value}, {"message", w.message}});
    return all;
}

// Outputs missing from the result get no key, not a null.
nlohmann::ordered_json outputs_json(const analysis_desc& a, const analysis_result& result) {
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    for (const auto& d : a.outputs)
        if (const result_value* v = find_value(result, d.name)) o[d.name] = json_number(v->value, v->single);
    return o;
}

// Turns rows into columns: the rows 1, 2 and 3, 4 under the columns a and b become 1, 3 for a and
// 2, 4 for b.
nlohmann::ordered_json tables_json(const analysis_desc& a, const analysis_result& result) {
    nlohmann::ordered_json t = nlohmann::ordered_json::object();
    for (const auto& td : a.tables) {
        const result_table* rt = find_table(result, td.name);
        if (!rt) continue;
        nlohmann::ordered_json cols = nlohmann::ordered_json::object();
        for (size_t i = 0; i < td.columns.size(); ++i) {
            nlohmann::ordered_json col = nlohmann::ordered_json::array();
            // A cell the row lacks is entered as 0, which keeps the columns of a table equally
            // long.
            for (const auto& row : rt->rows)
                col.push_back(json_number(i < row.size() ? row[i] : 0, true));
            cols[td.columns[i].name] = col;
        }
        t[td.name] = cols;
    }
    return t;
}

// ordered_json keeps insertion order, so the order of these lines is the order of the keys. A
// failed result gets its status and nothing else. Tables appear only when the analysis declares
// some, notes only when there are any, but warnings even when the list is empty.
void add_result(nlohmann::ordered_json& j, const analysis_desc& a, const analysis_result& result) {
    j["status"] = status_text(result.status);
    if (!result.status.ok()) return;
    j["outputs"] = outputs_json(a, result);
    if (!a.tables.empty()) j["tables"] = tables_json(a, result);
    if (!result.notes.empty()) j["notes"] = result.notes;
    j["warnings"] = warnings_json(result);
}

// Numeric kinds are looked up in numbers and the other kinds in texts; at() expects the entry to
// be there. When the input has a word and holds word_number, the word is written in place of the
// number, so that test has to come first.
nlohmann::ordered_json input_json(const input_desc& in, const input_values& v) {
    if (in.kind == input_kind::number || in.kind == input_kind::whole) {
        const double x = v.numbers.at(in.name);
        if (!in.word.empty() && x == numeric::word_number) return in.word;
        return in.kind == input_kind::whole ? nlohmann::ordered_json(static_cast<long long>(x))
                                            : nlohmann::ordered_json(x);
    }
    return v.texts.at(in.name);
}

}  // namespace

nlohmann::ordered_json result_json(const analysis_desc& a, const input_values& in, const analysis_result& result) {
    nlohmann::ordered_json j;
    j["analysis"] = a.name;
    nlohmann::ordered_json inputs = nlohmann::ordered_json::object();
    // Walks the declared inputs, so each one appears, in declared order, whatever the values hold.
    for (const auto& d : a.inputs)
        inputs[d.name] = input_json(d, in);
    j["inputs"] = inputs;
    add_result(j, a, result);
    return j;
}

nlohmann::ordered_json point_json(const request& r, size_t point, const analysis_result& result) {
    nlohmann::ordered_json j;
    j["point"] = point + 1;
    nlohmann::ordered_json swept = nlohmann::ordered_json::object();
    for (size_t a = 0; a < r.sweeps.size(); ++a) {
        const double x = swept_value(r, point, a);
        // The descriptor is dereferenced at once, so every swept name has to be an input of the
        // analysis. A whole input is stored as an integer and leaves json_text as 3, where a
        // double would leave it as 3.0.
        swept[r.sweeps[a].name] = r.analysis->input(r.sweeps[a].name)->kind == input_kind::whole
                                      ? nlohmann::ordered_json(static_cast<long long>(x))
                                      : nlohmann::ordered_json(x);
    }
    j["inputs"] = swept;
    add_result(j, *r.analysis, result);
    return j;
}

nlohmann::ordered_json catalog_json() {
    nlohmann::ordered_json all = nlohmann::ordered_json::array();
    auto out_json = [](const output_desc& o) {
        return nlohmann::ordered_json{{"name", o.name}, {"unit", o.unit}, {"label", o.label}, {"picture", o.picture}};
    };
    for (const auto* a : all_analyses()) {
        nlohmann::ordered_json j;
        j["name"] = a->name;
        j["title"] = a->title;
        j["summary"] = a->summary;
        nlohmann::ordered_json inputs = nlohmann::ordered_json::array();
        for (const auto& in : a->inputs) {
            // Indexed by the numeric value of input_kind, so the strings have to stay in the
            // enumerators' order, and a new kind needs a string here as well.
            static const char* kinds[] = {"number", "whole", "choice", "text", "file"};
            nlohmann::ordered_json i{
                {"name", in.name},   {"unit", in.unit},   {"kind", kinds[static_cast<int>(in.kind)]},
                {"label", in.label}, {"range", in.range}, {"required", in.required}};
            // The JSON type of the default follows the kind: a number for number and whole, a
            // string for the rest.
            if (in.kind == input_kind::number || in.kind == input_kind::whole)
                i["default"] = in.default_number;
            else
                i["default"] = in.default_text;
            // These two keys are optional for readers: they are left out when empty.
            if (!in.choices.empty()) i["choices"] = in.choices;
            if (!in.default_note.empty()) i["default_note"] = in.default_note;
            inputs.push_back(i);
        }
        j["inputs"] = inputs;
        nlohmann::ordered_json outputs = nlohmann::ordered_json::array();
        for (const auto& o : a->outputs)
            outputs.push_back(out_json(o));
        j["outputs"] = outputs;
        nlohmann::ordered_json tables = nlohmann::ordered_json::array();
        for (const auto& t : a->tables) {
            nlohmann::ordered_json cols = nlohmann::ordered_json::array();
            for (const auto& c : t.columns)
                cols.push_back(out_json(c));
            tables.push_back({{"name", t.name}, {"label", t.label}, {"columns", cols}});
        }
        j["tables"] = tables;
        j["files"] = a->files;
        nlohmann::ordered_json envelope = nlohmann::ordered_json::array();
        // The bound puts the flag into words: with a limit of 5, upper reads "at most" 5 and
        // otherwise "at least" 5.
        for (const auto& l : a->envelope)
            envelope.push_back({{"code", l.code},
                                {"quantity", l.quantity},
                                {"bound", l.upper ? "at most" : "at least"},
                                {"limit", l.limit},
                                {"inputs", l.inputs},
                                {"message", l.message},
                                {"source", l.source}});
        j["envelope"] = envelope;
        all.push_back(j);
    }
    return all;
}

}  // namespace miran::batch
