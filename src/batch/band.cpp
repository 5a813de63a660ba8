/*
 * Turns the results of a run into small samples, one per point, and turns the samples at the end
 * into Touchstone text, an impedance figure or a pattern figure. check_touchstone and choose_plot
 * decide beforehand whether the request can be served; take_sample then keeps what band_needs asks
 * for; touchstone_text, impedance_plot and pattern_plot read the samples with the same request. A
 * sample carries its point number instead of its inputs, which are worked out again from the
 * request. impedance_of settles, for sampling and drawing alike, whether the impedance comes from
 * a table or from the scalar outputs.
 */
#include "batch/band.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>

#include "batch/touchstone.h"
#include "batch/writers.h"

namespace miran::batch {

using figures::impedance_figure;
using figures::impedance_trace;
using figures::pattern_figure;
using figures::pattern_style;
using figures::pattern_trace;
using figures::xy_panel;
using figures::xy_trace;
using numeric::analysis_desc;
using numeric::analysis_result;
using numeric::computed;
using numeric::engine_status;
using numeric::impedance_desc;
using numeric::input_desc;
using numeric::input_kind;
using numeric::input_values;
using numeric::output_desc;
using numeric::reference_impedance;
using numeric::refuse;
using numeric::result_table;
using numeric::table_desc;

namespace {

using cd = std::complex<double>;

// The pointer leads into r.tables and is good only while the result lives. Null means the result
// came without that table; take_sample then leaves the sample's rows or pattern empty.
const result_table* find_table(const analysis_result& r, const std::string& name) {
    for (const auto& t : r.tables)
        if (t.name == name) return &t;
    return nullptr;
}

// A name that r does not hold gives 0, which the caller cannot tell from an output of 0, so the
// names passed in must match the analysis's outputs.
double value_of(const analysis_result& r, const std::string& name) {
    for (const auto& v : r.values)
        if (v.name == name) return v.value;
    return 0;
}

// Gives columns.size() when no column has the name. That index is one past the end and must not be
// used on a row; take_sample also uses it as its mark for a table without a flag column.
size_t column_of(const table_desc& t, const std::string& name) {
    for (size_t i = 0; i < t.columns.size(); ++i)
        if (t.columns[i].name == name) return i;
    return t.columns.size();
}

const table_desc* table_desc_of(const analysis_desc& a, const std::string& name) {
    for (const auto& t : a.tables)
        if (t.name == name) return &t;
    return nullptr;
}

// Null when the analysis has no table of that name, which choose_plot takes as having no pattern
// cuts to draw by default.
const table_desc* pattern_table_of(const analysis_desc& a) { return table_desc_of(a, "pattern"); }

// "frequency", "GHz" -> "Frequency (GHz)".
std::string axis_label(std::string label, const std::string& unit) {
    // toupper is defined only for the values of unsigned char and EOF, so a char that may be
    // negative is cast first. An empty label has no first letter to raise.
    if (!label.empty()) label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
    return unit.empty() ? label : label + " (" + unit + ")";
}

// The index of each sweep at a point of the grid (the first sweep slowest).
std::vector<size_t> sweep_indices(const request& r, size_t point) {
    std::vector<size_t> at(r.sweeps.size());
    // Peels the point number from the fastest sweep back to the first, like the digits of a number
    // whose places have different bases. With counts 3 and 4, point 6 gives 6 % 4 = 2 for the last
    // sweep, then 6 / 4 = 1 for the first: {1, 2}.
    for (size_t a = r.sweeps.size(); a-- > 0;) {
        at[a] = point % r.sweeps[a].count;
        point /= r.sweeps[a].count;
    }
    return at;
}

std::string swept_text(const request& r, size_t a, size_t index) {
    return r.sweeps[a].name + "=" + number_text(r.sweeps[a].value(index), false);
}

// The x axis of an impedance plot and the sweeps that make its curves.
struct impedance_axes {
    std::string label, unit;
    // When true, x is read from the rows of a table and x_sweep stays -1.
    bool from_table = false;
    int x_sweep = -1;  // the sweep that is the x axis
    std::vector<size_t> curve_sweeps;
};

// Needs an analysis with an impedance: the optional is read without a test, and the table and
// column the description names must exist in it. Without a table, x is the sweep of freq_input,
// else the last sweep, else the single value of freq_input. If freq_input is swept first and a
// width second, x_sweep is 0 and curve_sweeps is {1}.
impedance_axes axes_of(const request& r) {
    const analysis_desc& a = *r.analysis;
    const impedance_desc z = *impedance_of(r);
    impedance_axes ax;
    if (!z.table.empty()) {
        ax.from_table = true;
        const table_desc* t = table_desc_of(a, z.table);
        const output_desc& col = t->columns[column_of(*t, z.axis_column)];
        ax.label = axis_label(col.label, col.unit);
        ax.unit = col.unit;
        // In a table over frequency, a sweep of freq_input only adds more rows to the same curve,
        // so it makes no curves of its own. In a table over anything else every sweep does.
        for (size_t i = 0; i < r.sweeps.size(); ++i)
            if (!(z.axis_is_frequency && r.sweeps[i].name == z.freq_input)) ax.curve_sweeps.push_back(i);
        return ax;
    }
    for (size_t i = 0; i < r.sweeps.size(); ++i)
        if (r.sweeps[i].name == z.freq_input) ax.x_sweep = static_cast<int>(i);
    // The last sweep is the one that varies fastest over the grid.
    if (ax.x_sweep < 0 && !r.sweeps.empty()) ax.x_sweep = static_cast<int>(r.sweeps.size() - 1);
    const input_desc* in = a.input(ax.x_sweep < 0 ? z.freq_input : r.sweeps[static_cast<size_t>(ax.x_sweep)].name);
    ax.label = axis_label(in->label, in->unit);
    ax.unit = in->unit;
    for (size_t i = 0; i < r.sweeps.size(); ++i)
        if (static_cast<int>(i) != ax.x_sweep) ax.curve_sweeps.push_back(i);
    return ax;
}

// Points along the x axis of an impedance plot: a table's rows are a band of their own.
size_t impedance_points(const request& r) {
    const impedance_axes ax = axes_of(r);
    // Not a row count: choose_plot only asks whether there is more than one point, and the rows
    // are not computed yet when it asks.
    if (ax.from_table) return 2;
    return ax.x_sweep < 0 ? 1 : r.sweeps[static_cast<size_t>(ax.x_sweep)].count;
}

// The product of the counts, and 1 for an empty list: when only the x axis is swept there is one
// curve.
size_t curve_count(const request& r, const std::vector<size_t>& curve_sweeps) {
    size_t n = 1;
    for (size_t i : curve_sweeps)
        n *= r.sweeps[i].count;
    return n;
}

// Undoes sweep_indices for the curve sweeps alone, so points that differ only along x share a
// number. With counts 3 and 4 both making curves, {1, 2} gives 1 * 4 + 2 = 6; if only the first
// makes curves, it gives 1.
size_t curve_of(const request& r, const std::vector<size_t>& curve_sweeps, const std::vector<size_t>& at) {
    size_t c = 0;
    for (size_t i : curve_sweeps)
        c = c * r.sweeps[i].count + at[i];
    return c;
}

// Number and whole inputs are looked up among the numbers, the other kinds among the texts. An
// empty text is printed as a word so that the line does not end at its equals sign.
std::string input_value_text(const input_desc& in, const input_values& v) {
    if (in.kind == input_kind::number || in.kind == input_kind::whole) {
        const double x = v.numbers.at(in.name);
        return number_text(x, false) + (in.unit.empty() ? "" : " " + in.unit);
    }
    const std::string& t = v.texts.at(in.name);
    return t.empty() ? "none" : t;
}

// The equals sign is part of the comparison, so a name that begins another one does not match: z0
// is not found in z0_ohm=50. A word shorter than the name compares unequal.
bool was_given(const request& r, const std::string& name) {
    for (const auto& w : r.given)
        if (w.compare(0, name.size() + 1, name + "=") == 0) return true;
    return false;
}

// Built from the inputs given and the sweeps, so inputs left at their defaults do not show;
// touchstone_text adds its own --format.
std::string command_text(const request& r) {
    std::string s = "miran run " + r.analysis->name;
    for (const auto& w : r.given)
        s += " " + w;
    for (const auto& sw : r.sweeps)
        s += " --sweep " + sw.name + "=" + sw.text;
    return s;
}

}  // namespace

std::optional<impedance_desc> impedance_of(const request& r) {
    const analysis_desc& a = *r.analysis;
    if (!a.impedance || a.impedance->point_input.empty()) return a.impedance;
    const std::string& point = a.impedance->point_input;
    // A value of 0 counts as not given. A sweep of the point input counts as given whatever the
    // value in r.values is.
    bool given = r.values.number_double(point) != 0;
    for (const auto& s : r.sweeps)
        given = given || s.name == point;
    if (!given) return a.impedance;
    // Works on a copy, since the description belongs to the analysis. With the table fields
    // emptied, the other functions read the scalar outputs instead, and the point input takes the
    // place of the frequency: one computation is then one point and no longer a band.
    impedance_desc z = *a.impedance;
    z.table.clear();
    z.axis_column.clear();
    z.axis_is_frequency = false;
    z.flag_column.clear();
    z.freq_input = point;
    return z;
}

band_sample take_sample(const request& r, const band_needs& needs, size_t point, const analysis_result& result) {
    band_sample s;
    s.point = point;
    s.status = result.status;
    // A failed point keeps only its number and status; the makers of the text and the figures test
    // the status before they read further.
    if (!result.status.ok()) return s;
    s.warnings = warning_codes(result);
    const analysis_desc& a = *r.analysis;
    const std::optional<impedance_desc> impedance = impedance_of(r);
    if (needs.impedance && impedance) {
        const impedance_desc& z = *impedance;
        // Without a table the point gives a single row. Its axis is a mere 0, because
        // touchstone_text and impedance_plot then take x from the point's inputs.
        if (z.table.empty()) {
            s.rows.push_back({0,
                              {value_of(result, "zin_re_ohm"), value_of(result, "zin_im_ohm")},
                              {value_of(result, "s11_re"), value_of(result, "s11_im")}});
            for (const auto& p : z.panels)
                s.panels.push_back(value_of(result, p.output));
        } else if (const result_table* t = find_table(result, z.table)) {
            const table_desc& d = *table_desc_of(a, z.table);
            const size_t ax = column_of(d, z.axis_column), re = column_of(d, "zin_re_ohm"),
                         im = column_of(d, "zin_im_ohm"), sre = column_of(d, "s11_re"), sim = column_of(d, "s11_im");
            // columns.size() stands for a table that marks no rows, and the test in the loop below
            // then never matches.
            const size_t flag = z.flag_column.empty() ? d.columns.size() : column_of(d, z.flag_column);
            for (const auto& row : t->rows) {
                // The column indexes come from the description, so a shorter row would be read
                // past its end.
                if (row.size() < d.columns.size()) continue;
                // Table cells are single precision, as every writer shows them.
                auto cell = [&](size_t i) { return static_cast<double>(static_cast<float>(row[i])); };
                // The flag is compared as stored, not rounded through cell, so the mark has to
                // match exactly. A marked row keeps only its axis value, for the comment
                // touchstone_text writes about it.
                if (flag < d.columns.size() && row[flag] == z.flag_no_impedance)
                    s.without_impedance.push_back(cell(ax));
                else
                    s.rows.push_back({cell(ax), {cell(re), cell(im)}, {cell(sre), cell(sim)}});
            }
        }
    }
    // Copies the rows, so the sample does not depend on how long the result lives.
    if (needs.pattern)
        if (const result_table* t = find_table(result, needs.pattern->name)) s.pattern = t->rows;
    return s;
}

engine_status check_touchstone(const request& r, const std::string& table) {
    const analysis_desc& a = *r.analysis;
    const std::optional<impedance_desc> impedance = impedance_of(r);
    if (!impedance) return refuse("--format", "s1p: " + a.name + " has no input impedance");
    const impedance_desc& z = *impedance;
    // When the impedance lies in the scalar outputs z.table is empty, so whatever --table names is
    // refused.
    if (!table.empty() && table != z.table)
        return refuse("--table",
                      "a Touchstone file holds the input impedance" +
                          (z.table.empty() ? std::string(" (the outputs), not a table") : " (table " + z.table + ")"));
    if (!z.table.empty() && !z.axis_is_frequency)
        return refuse("--format", "s1p: the input impedance of " + a.name + " runs against " + z.axis_column +
                                      ", not the frequency (--format csv gives it)");
    // A sweep of anything else would give several S11 values at one frequency, and the file has
    // one line for each frequency.
    for (const auto& s : r.sweeps)
        if (s.name != z.freq_input)
            return refuse(s.name, "is swept: a Touchstone file takes a sweep of " + z.freq_input + " alone");
    return computed();
}

std::string touchstone_text(const request& r, const std::vector<band_sample>& samples) {
    const analysis_desc& a = *r.analysis;
    const impedance_desc z = *impedance_of(r);
    const bool from_table = !z.table.empty();
    std::vector<std::string> comments = {"MIRAN " + a.title + " (" + a.name + "): S11 of the input impedance",
                                         command_text(r) + " --format s1p", "inputs:"};
    for (const auto& in : a.inputs) {
        std::string line = "  " + in.name + " = ";
        bool swept = false;
        for (const auto& s : r.sweeps)
            if (s.name == in.name) {
                line += s.text + (in.unit.empty() ? "" : " " + in.unit) + " (swept, " + std::to_string(s.count) +
                        " points)";
                swept = true;
            }
        if (!swept) {
            // The note stands in only for an input left out: one given on purpose shows its value,
            // even if that equals the default.
            if (!in.default_note.empty() && !was_given(r, in.name))
                line += "default: " + in.default_note;
            else
                line += input_value_text(in, r.values);
        }
        comments.push_back(line);
    }
    std::vector<touchstone_point> points;
    for (const auto& s : samples) {
        // Works the inputs of this point out again from the request and the point number.
        const input_values v = point_values(r, s.point);
        const std::string where =
            "point " + std::to_string(s.point + 1) +
            (from_table ? "" : ", " + z.freq_input + "=" + number_text(v.numbers.at(z.freq_input), false));
        if (!s.status.ok()) {
            comments.push_back("left out, " + where + ": " + status_text(s.status));
            continue;
        }
        for (double f : s.without_impedance)
            comments.push_back("left out, " + where + ": no impedance at " + number_text(f, true) + " GHz");
        if (!s.warnings.empty()) comments.push_back("model warnings, " + where + ": " + s.warnings);
        for (const auto& row : s.rows)
            points.push_back({from_table ? row.axis : v.numbers.at(z.freq_input), row.s11});
    }
    // Rows of different points can meet at one frequency when a centre frequency is swept over a
    // table. unique drops only neighbours, so the sort has to come first, and its being stable
    // makes the row gathered first win. Rows at 2.4 and 2.5 from one point and 2.5 and 2.6 from
    // the next leave three lines, with 2.5 from the first.
    std::stable_sort(points.begin(), points.end(),
                     [](const touchstone_point& p, const touchstone_point& q) { return p.freq_ghz < q.freq_ghz; });
    points.erase(
        std::unique(points.begin(), points.end(),
                    [](const touchstone_point& p, const touchstone_point& q) { return p.freq_ghz == q.freq_ghz; }),
        points.end());
    return touchstone_s1p(comments, reference_impedance(a, r.values), points, from_table);
}

// Sets kind and pattern for the caller. pattern is filled in even when kind ends as impedance, so
// kind has to be looked at first.
engine_status choose_plot(const request& r, const std::string& table, size_t points, plot_kind& kind,
                          const table_desc*& pattern) {
    const analysis_desc& a = *r.analysis;
    pattern = pattern_table_of(a);
    const std::optional<impedance_desc> impedance = impedance_of(r);
    const bool has_impedance = impedance.has_value();
    if (!table.empty()) {
        // The elevation table is drawn only when --table names it; without a name the pattern
        // table is the default.
        const table_desc* elevation = table == "elevation" ? table_desc_of(a, table) : nullptr;
        if (has_impedance && table == impedance->table) {
            kind = plot_kind::impedance;
        } else if (elevation) {
            kind = plot_kind::pattern;
            pattern = elevation;
        } else if (pattern && table == pattern->name) {
            kind = plot_kind::pattern;
        } else {
            return refuse("--table",
                          table + " is neither a pattern nor the input impedance: --plot has nothing to draw");
        }
    } else if (!has_impedance && !pattern) {
        return refuse("--plot", a.name + " has no pattern or input impedance to plot");
    } else {
        // A band of impedances first; then the cuts; one impedance is refused below.
        const bool band = has_impedance && impedance_points(r) > 1;
        // A single impedance without a pattern also lands on impedance here, and the test below
        // then turns it into advice to sweep.
        kind = band || !pattern ? plot_kind::impedance : plot_kind::pattern;
    }
    // For pattern cuts each point of the grid counts once: several cuts of one point share its
    // colour and differ in their dashes.
    size_t curves = points;
    if (kind == plot_kind::impedance) {
        if (impedance_points(r) < 2) {
            const std::string& f = impedance->freq_input;
            return refuse("--plot", "an impedance plot needs a band, and this run gives one point (a lone dot on the "
                                    "Smith chart): sweep " +
                                        f + " (--sweep " + f + "=START:STOP:STEP)");
        }
        // The figure holds one reference impedance, taken from the unswept values, so no sweep may
        // move it. With z0_ohm at 0 the reference follows the input named by z0_follows, and
        // sweeping that would move it too.
        for (const auto& s : r.sweeps)
            if (s.name == "z0_ohm" || (s.name == impedance->z0_follows && r.values.number_double("z0_ohm") == 0))
                return refuse(s.name, "is swept: a Smith chart has one reference impedance (give z0_ohm)");
        // Only sweeps off the x axis make curves: 101 frequencies by 4 widths are a grid of 404
        // points but 4 curves, within the limit of 10.
        curves = curve_count(r, axes_of(r).curve_sweeps);
    }
    if (curves > max_plot_curves)
        return refuse("--plot", std::to_string(curves) + " curves to overlay; a plot tells at most " +
                                    std::to_string(max_plot_curves) + " apart (sweep fewer values)");
    return computed();
}

std::string plot_title(const request& r) {
    std::string t = r.analysis->title + " (" + r.analysis->name + ")";
    std::string inputs;
    // Given inputs are parted by spaces and each sweep by a comma, for example "Title (name): a=1
    // b=2, sweep c=1:5:1". With neither, the title stands alone without the colon.
    for (const auto& w : r.given)
        inputs += (inputs.empty() ? "" : " ") + w;
    for (const auto& s : r.sweeps)
        inputs += (inputs.empty() ? "" : ", ") + std::string("sweep ") + s.name + "=" + s.text;
    return inputs.empty() ? t : t + ": " + inputs;
}

namespace {

// Adds each code of "a;b" that `codes` does not hold yet.
void note_codes(std::vector<std::string>& codes, const std::string& joined) {
    size_t pos = 0;
    while (pos < joined.size()) {
        // On "a;b" the first pass finds the semicolon at 1, adds a and moves to 2; the second
        // finds none, takes the rest up to 3 and ends the loop. An empty string adds nothing.
        size_t end = joined.find(';', pos);
        if (end == std::string::npos) end = joined.size();
        const std::string code = joined.substr(pos, end - pos);
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
        pos = end + 1;
    }
}

std::string warning_legend(const std::vector<std::string>& codes) {
    if (codes.empty()) return "";
    std::string out = "model warning:";
    for (size_t i = 0; i < codes.size(); ++i)
        out += (i ? ", " : " ") + codes[i];
    return out;
}

}  // namespace

// Groups the samples by curve number in ordered maps, so traces come out in curve order whatever
// order the samples came in. Each curve is then sorted by x and loses its repeated x values; the
// further panels go the same way afterwards.
impedance_figure impedance_plot(const request& r, const std::vector<band_sample>& samples) {
    const impedance_axes ax = axes_of(r);
    impedance_figure fig;
    fig.title = plot_title(r);
    fig.x_label = ax.label;
    fig.x_unit = ax.unit;
    fig.z0_ohm = reference_impedance(*r.analysis, r.values);
    const impedance_desc z = *impedance_of(r);
    const std::string& freq_input = z.freq_input;
    struct curve_point {
        double x;
        cd z;
        bool warned;
    };
    std::map<size_t, std::vector<curve_point>> curves;
    std::vector<std::string> warned_codes;
    const auto& panels = z.panels;
    // Per panel, per curve: (x, the output, the reference input).
    std::vector<std::map<size_t, std::vector<std::array<double, 3>>>> panel_curves(panels.size());
    std::map<size_t, std::string> labels;
    for (const auto& s : samples) {
        if (!s.status.ok()) continue;
        const std::vector<size_t> at = sweep_indices(r, s.point);
        const size_t c = curve_of(r, ax.curve_sweeps, at);
        std::string label;
        for (size_t i : ax.curve_sweeps)
            label += (label.empty() ? "" : ", ") + swept_text(r, i, at[i]);
        // Points of one curve all write the same label, because only the sweeps that make curves
        // go into it.
        labels[c] = label;
        double x = 0;
        if (!ax.from_table) {
            const input_values v = point_values(r, s.point);
            x = v.numbers.at(ax.x_sweep < 0 ? freq_input : r.sweeps[static_cast<size_t>(ax.x_sweep)].name);
        }
        // Warnings belong to a whole point, so every row of a warned point is marked.
        for (const auto& row : s.rows)
            curves[c].push_back({ax.from_table ? row.axis : x, row.z_ohm, !s.warnings.empty()});
        note_codes(warned_codes, s.warnings);
        if (!ax.from_table) {
            const input_values v = point_values(r, s.point);
            for (size_t p = 0; p < panels.size() && p < s.panels.size(); ++p) {
                const std::string& ref = panels[p].reference_input;
                // The 0 is only a filler for a panel without a reference input; no reference trace
                // is added for it below.
                panel_curves[p][c].push_back({x, s.panels[p], ref.empty() ? 0.0 : v.numbers.at(ref)});
            }
        }
    }
    for (auto& [c, pts] : curves) {
        // Points with equal x keep the order they were gathered in, so the first one stays and the
        // later ones are skipped.
        std::stable_sort(pts.begin(), pts.end(), [](const auto& p, const auto& q) { return p.x < q.x; });
        impedance_trace t;
        t.label = labels[c];
        for (const auto& p : pts) {
            if (!t.x.empty() && t.x.back() == p.x) continue;
            t.x.push_back(p.x);
            t.z_ohm.push_back(p.z);
            t.warned.push_back(p.warned);
        }
        fig.traces.push_back(std::move(t));
    }
    fig.warning_legend = warning_legend(warned_codes);
    for (size_t p = 0; p < panels.size(); ++p) {
        xy_panel panel;
        panel.y_label = panels[p].y_label;
        // Numbers the curves in map order, the order of fig.traces. A computed trace and its
        // reference share a number and differ in dash.
        int colour = 0;
        for (auto& [c, pts] : panel_curves[p]) {
            std::stable_sort(pts.begin(), pts.end(), [](const auto& a, const auto& b) { return a[0] < b[0]; });
            // Within this loop computed is a trace and hides the status function of the same name.
            xy_trace computed, reference;
            computed.colour = reference.colour = colour++;
            reference.dash = 1;
            for (const auto& pt : pts) {
                if (!computed.x.empty() && computed.x.back() == pt[0]) continue;
                computed.x.push_back(pt[0]);
                computed.y.push_back(pt[1]);
                reference.x.push_back(pt[0]);
                reference.y.push_back(pt[2]);
            }
            const bool named = !panels[p].reference_input.empty();
            if (named) {
                // Named only for a single curve: the sweep's own legend tells the colours.
                if (panel_curves[p].size() == 1) {
                    computed.label = "computed";
                    reference.label = panels[p].reference_label;
                }
                panel.traces.push_back(std::move(computed));
                panel.traces.push_back(std::move(reference));
            } else {
                panel.traces.push_back(std::move(computed));
            }
        }
        fig.extra_panels.push_back(std::move(panel));
    }
    return fig;
}

pattern_figure pattern_plot(const request& r, const table_desc& pattern, const std::vector<band_sample>& samples,
                            pattern_style style, double range_db) {
    pattern_figure fig;
    fig.title = plot_title(r);
    fig.style = style;
    fig.range_db = range_db;
    // Polar cuts of this table are drawn at 90 minus the elevation, and these two settings carry
    // the way back for the angle labels: an elevation of 30 is drawn at 60, and 90 - 60 is 30
    // again.
    if (pattern.name == "elevation") {
        fig.polar_label_zero_deg = 90;
        fig.polar_label_sign = -1;
    }
    const bool overlay = !r.sweeps.empty();
    // Counts only the points that are drawn, so a failed one uses up no colour.
    int order = 0;
    for (const auto& s : samples) {
        if (!s.status.ok() || s.pattern.empty()) continue;
        std::string values;
        if (overlay) {
            const std::vector<size_t> at = sweep_indices(r, s.point);
            for (size_t i = 0; i < r.sweeps.size(); ++i)
                values += ", " + swept_text(r, i, at[i]);
        }
        // Column 0 is the angle; the columns after it each hold one cut.
        for (size_t col = 1; col < pattern.columns.size(); ++col) {
            // A gain column repeats the level in dBi: the figure draws levels.
            if (pattern.columns[col].unit == "dBi") continue;
            // "E-plane level" -> "E-plane"; a lone "level" is the pattern.
            std::string name = pattern.columns[col].label;
            const std::string suffix = " level";
            // The strict comparison keeps a label that consists of nothing but the suffix from
            // being emptied.
            if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                name.erase(name.size() - suffix.size());
            // An elevation cut from the horizon (at the right) up to the zenith (at the top).
            const bool elevation = pattern.name == "elevation";
            if (name == "level") name = elevation ? "Elevation" : "Pattern";
            pattern_trace cut;
            cut.label = name + values;
            if (!s.warnings.empty()) cut.label += " (model warnings: " + s.warnings + ")";
            for (const auto& row : s.pattern) {
                // Leaves the row out of this cut alone. Angle and level are added together, so the
                // two lists keep the same length.
                if (row.size() <= col) continue;
                cut.angle_deg.push_back(elevation && style == pattern_style::polar ? 90 - row[0] : row[0]);
                cut.level_db.push_back(row[col]);
            }
            if (overlay) {
                // The third point drawn has colour 2, and its cut from column 2 has dash 1.
                // Without a sweep both stay at the trace's own defaults.
                cut.colour = order;
                cut.dash = static_cast<int>(col - 1);
            }
            fig.cuts.push_back(std::move(cut));
        }
        ++order;
    }
    return fig;
}

}  // namespace miran::batch
