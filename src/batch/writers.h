#pragma once
// The forms the batch mode writes: CSV (one row per point, full precision), JSON
// (one object, or one line per point), and text (the screen's rounding). Pure:
// each returns text for the caller to put out.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "batch/request.h"

namespace miran::batch {

// The shortest text that reads back as the value (as a float for single-precision results):
// every number the batch mode writes to CSV, JSON and Touchstone goes through it.
std::string number_text(double v, bool single);
// JSON laid out as nlohmann's dump(indent) lays it out (indent < 0: one line), each number
// through number_text (its dump may print 17 digits where fewer read back the same).
std::string json_text(const nlohmann::ordered_json& j, int indent = -1);
// The same appended to `out`, with no allocation of its own.
void append_number(std::string& out, double v, bool single);
// A CSV field, quoted when it holds a comma, a quote or a line end.
std::string csv_field(std::string_view text);
// A value through a screen picture ("####.#"), without the blanks around it; a value too
// wide for the picture widens the field (the screens mark it with "%" instead).
std::string picture_text(const std::string& picture, double v);
// "ok", "refused: radius_cm: must be positive", "unsolvable: ...".
std::string status_text(const numeric::engine_status& s);
// The codes of a result's warnings, each once, in order: "wire_radius_wavelength;mode_long".
std::string warning_codes(const numeric::analysis_result& result);

// Which part of a result a row shows: the scalar outputs, or the rows of one table.
struct row_shape {
    const numeric::analysis_desc* analysis = nullptr;
    const numeric::table_desc* table = nullptr;  // nullptr: the outputs
    bool sweep = false;                          // point number, swept inputs and status columns
};
// nullptr in `shape.table` when `table_name` is empty; false when the analysis has no such table.
bool make_row_shape(const request& r, const std::string& table_name, row_shape& shape);

std::string csv_header(const request& r, const row_shape& shape);
// The rows of one point (from 0): one for the outputs, one per table row, one for a failed point.
std::string csv_rows(const request& r, const row_shape& shape, size_t point, const numeric::analysis_result& result);
// The same appended to `out` (a sweep's workers write into their block's text).
void append_csv_rows(std::string& out, const request& r, const row_shape& shape, size_t point,
                     const numeric::analysis_result& result);

std::string text_header(const request& r, const row_shape& shape);
std::string text_rows(const request& r, const row_shape& shape, size_t point, const numeric::analysis_result& result);
// One computation as a page: the outputs with units and labels, then every table.
std::string text_report(const numeric::analysis_desc& a, const numeric::analysis_result& result);

// One computation: analysis, every input, status, outputs, tables as columns, notes.
nlohmann::ordered_json result_json(const numeric::analysis_desc& a, const numeric::input_values& in,
                                   const numeric::analysis_result& result);
// One point of a sweep: its number (from 1), the swept inputs and the result.
nlohmann::ordered_json point_json(const request& r, size_t point, const numeric::analysis_result& result);
// The catalog: every analysis with its inputs, outputs, tables and files.
nlohmann::ordered_json catalog_json();

}  // namespace miran::batch
