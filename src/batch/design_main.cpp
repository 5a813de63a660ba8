/*
 * Runs the optimize and tolerance commands from argument list to exit status. Both go through
 * design_command, which parses the words into a design_options, hands it to run_optimize or
 * run_tolerance and passes the returned design_report to finish. The two run functions put the
 * text, JSON, CSV and figure into the report and leave writing them to finish. Bad input ends a
 * run early through refused_report, so finish prints the refusal and writes no file. The goal
 * helpers are shared: both commands judge goals with goal_outcomes and mark thresholds on their
 * plots with goal_mark.
 */
#include "batch/design_main.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "batch/batch_main.h"
#include "batch/optimize.h"
#include "batch/output_file.h"
#include "batch/point_runner.h"
#include "batch/registry.h"
#include "batch/request.h"
#include "batch/suggest.h"
#include "batch/writers.h"
#include "numeric/thread_pool.h"

namespace miran::batch {

using numeric::analysis_desc;
using numeric::analysis_result;
using numeric::computed;
using numeric::engine_status;
using numeric::read_number;
using numeric::refuse;

namespace {

// Shared by a missed goal, a tolerance run without one computed sample, and a chart that could not
// be drawn (finish returns exit_unsolvable for that). Only the message on standard error tells
// them apart.
constexpr int exit_missed = exit_unsolvable;

// Plain text, tied to nothing in the code: the defaults, limits and exit statuses named here must
// be changed by hand when the options or the checks in run_optimize change.
const char* optimize_usage =
    "Usage: miran optimize ANALYSIS NAME=VALUE ... --vary NAME=LO:HI[:START] ... --goal GOAL ... [options]\n"
    "\n"
    "Goals (each may end in @WEIGHT, default 1):\n"
    "  max:OUTPUT, min:OUTPUT       as high (low) as it goes\n"
    "  OUTPUT=VALUE                 on the value (within 1E-3 of it, relative above 1)\n"
    "  OUTPUT<=VALUE, OUTPUT>=VALUE a threshold: counts only while it is unmet\n"
    "  mean:OUTPUT in any goal      the band's mean in place of its worst point\n"
    "\n"
    "Options:\n"
    "  --vary NAME=LO:HI[:START]    a number input varied within its bounds (whole numbers stay fixed)\n"
    "  --goal GOAL                  a goal (repeat for more)\n"
    "  --band NAME=A:B:S            every goal holds at each point of the band (the worst counts)\n"
    "  --method local|global        local: BOBYQA, or COBYLA where thresholds constrain a max/min goal;\n"
    "                               global: DIRECT-L over the bounds, then the local method (default local)\n"
    "  --starts N                   N seeded starts side by side (the first from START), the best kept\n"
    "  --seed S                     the starts' seed (default 1)\n"
    "  --max-evals N                evaluations per start (default 2000)\n"
    "  --jobs N                     cores (default: all this process may run on; the answer is the same)\n"
    "  --allow-warnings             a model warning does not count as a missed goal\n"
    "  --out-dir DIR                DIR/history.csv: every evaluation's inputs, outputs and merit\n"
    "  --plot FILE                  FILE (.png, .svg or .pdf): the merit against the evaluations beside\n"
    "                               each goal's output over the band (a table's column over its rows;\n"
    "                               else over the evaluations)\n"
    "  --format text|json           the answer's form\n"
    "\n"
    "Exit status: 0 every goal met; 1 an output could not be written; 2 an unknown name, a goal or\n"
    "bound that cannot be read, a whole-number input varied; 3 a goal missed (named, with by how much).\n";

// The yield's share is of the samples asked for, so one that could not be computed counts against
// it. As with the other usage text, defaults here have to be kept in step by hand.
const char* tolerance_usage =
    "Usage: miran tolerance ANALYSIS NAME=VALUE ... --scatter NAME=+-D[%][:normal] ... [options]\n"
    "\n"
    "Options:\n"
    "  --scatter NAME=+-D[%][:normal]  the input within +-D (uniform, default) or with standard\n"
    "                               deviation D (normal); % of its value\n"
    "  --samples N                  Monte Carlo samples (default 1000)\n"
    "  --seed S                     the samples' seed (default 1)\n"
    "  --goal GOAL                  the yield: the share of samples meeting every threshold goal\n"
    "  --jobs N                     cores (default: all; the samples are the same)\n"
    "  --allow-warnings             a sample with a model warning still counts towards the yield\n"
    "  --out-dir DIR                DIR/samples.csv: every sample's inputs and outputs\n"
    "  --plot FILE                  FILE (.png, .svg or .pdf): a histogram of each output, the goals marked\n"
    "  --format text|json           the answer's form\n"
    "\n"
    "Exit status: 0 computed; 1 an output could not be written; 2 refused; 3 no sample computed.\n";

// Hands the code back so that a caller can report and leave in one statement, as in return
// fail(...).
int fail(const char* who, int code, const std::string& message) {
    std::fprintf(stderr, "miran %s: %s\n", who, message.c_str());
    return code;
}

// The status carries the name of the input or option at fault, which leads the message: "--jobs:
// must be at least 1".
int refused(const char* who, const engine_status& s) { return fail(who, exit_refused, s.input + ": " + s.reason); }

// Output that cannot be written counts as a failure of the command and not just of the printing,
// so scripts see exit_io when standard output is closed or full.
int print(const char* who, const std::string& text) {
    std::string error;
    return write_standard_output(text, error) ? exit_ok : fail(who, exit_io, error);
}

// Registers just the chosen command's options, so --vary given to tolerance is a parse error. No
// option is marked as required: missing ones are refused later with a message of their own, and
// --help works alone. The options write through references into `o`, which must outlive the parse.
bool parse(CLI::App& app, design_options& o, int argc, char** argv, bool optimize, std::string& error) {
    // Called without a name, this removes CLI11's own help flag. Otherwise --help would end the
    // parse with an exception and clash with the plain flag added below, which design_command
    // answers with its own usage text.
    app.set_help_flag();
    app.add_option("words", o.words);
    // A vector option in CLI11 goes on taking arguments by default. Without this limit `--goal
    // max:gain freq_ghz=1` would take freq_ghz=1 as a second goal instead of leaving it to the
    // words; repeating the option still adds goals.
    app.add_option("--goal", o.goals)->allow_extra_args(false);
    app.add_option("--format", o.format);
    app.add_option("--out-dir", o.out_dir);
    app.add_option("--plot", o.plot);
    app.add_option("--seed", o.seed);
    app.add_option("--jobs", o.jobs);
    app.add_flag("--allow-warnings", o.allow_warnings);
    app.add_flag("--help,-h", o.help);
    if (optimize) {
        app.add_option("--vary", o.vary)->allow_extra_args(false);
        app.add_option("--band", o.band);
        app.add_option("--method", o.method);
        app.add_option("--starts", o.starts);
        app.add_option("--max-evals", o.max_evals);
    } else {
        app.add_option("--scatter", o.scatters)->allow_extra_args(false);
        app.add_option("--samples", o.samples);
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        error = e.what();
        return false;
    }
    return true;
}

// Compares only what stands before the first '=': freq_ghz=1 is banded by freq_ghz=1:2:0.1. A word
// without '=' is compared whole.
bool banded(const std::string& word, const std::vector<std::string>& sweeps) {
    const std::string name = word.substr(0, word.find('='));
    return std::any_of(sweeps.begin(), sweeps.end(),
                       [&](const std::string& s) { return s.substr(0, s.find('=')) == name; });
}

// The analysis and its inputs; `extra` are NAME=VALUE words the command adds (the variables' starts).
engine_status read_design_request(const design_options& o, const std::vector<std::string>& extra,
                                  const std::vector<std::string>& sweeps, request& r) {
    // words[0] is the analysis and the inputs start at index 1, which is why the loops over the
    // words here and below begin at 1.
    if (o.words.empty()) return refuse("ANALYSIS", "no analysis named (miran run --list names them)");
    const analysis_desc* a = find_analysis(o.words[0]);
    if (!a) {
        std::vector<std::string> names;
        for (const auto* x : all_analyses())
            names.push_back(x->name);
        return refuse("ANALYSIS", "\"" + o.words[0] + "\" is no analysis" + did_you_mean(o.words[0], names));
    }
    // The band's input may be given as well: the band takes its place.
    std::vector<std::string> words;
    for (size_t i = 1; i < o.words.size(); ++i)
        if (!banded(o.words[i], sweeps)) words.push_back(o.words[i]);
    // The added words join the user's own before parsing, so a variable's start passes the same
    // checks as a value typed on the command line.
    words.insert(words.end(), extra.begin(), extra.end());
    if (auto s = read_request(*a, words, sweeps, r); !s.ok()) return s;
    return read_input_files(*a, r.values);
}

// The checks that need no analysis, made first by both commands so that a mistyped option is
// refused before any computing.
engine_status check_common(const design_options& o) {
    if (o.format != "text" && o.format != "json")
        return refuse("--format",
                      "\"" + o.format + "\" is not text or json" + did_you_mean(o.format, {"text", "json"}));
    // 0 passes and stands for no number given: run_tolerance then takes all hardware threads.
    if (o.jobs < 0) return refuse("--jobs", "must be at least 1");
    // The seed is cast to an unsigned 64-bit number later, where a negative one would turn into a
    // huge value.
    if (o.seed < 0) return refuse("--seed", "must be at least 0");
    // The format found here is thrown away; the call serves to refuse a bad file ending now and
    // not after a long search. finish works the format out again.
    if (figures::image_format format{}; !o.plot.empty() && !figures::image_format_for(o.plot, format))
        return refuse("--plot", "\"" + o.plot + "\" does not end in .png, .svg or .pdf");
    return computed();
}

// The text of the first word that sets `name`, or "" when there is none; NAME= with nothing behind
// it looks the same as absent. The '=' is part of the prefix, so asking for "length" does not find
// length_cm=14.
std::string given_value(const std::vector<std::string>& words, const std::string& name) {
    for (size_t i = 1; i < words.size(); ++i)
        if (words[i].starts_with(name + "=")) return words[i].substr(name.size() + 1);
    return "";
}

// The variable's value as the answer prints it: a float's shortest digits (what the engines
// read), kept within the bounds.
double printed_value(const design_variable& v, double x) {
    // Rounding to float can leave the bounds. Against an upper bound of 0.1 held as a double, the
    // nearest float is about 0.1000000015, so the loop steps down once to about 0.099999994. The
    // comparisons are made before the number becomes text.
    float f = static_cast<float>(x);
    while (f > v.hi)
        f = std::nextafter(f, -INFINITY);
    while (f < v.lo)
        f = std::nextafter(f, INFINITY);
    // Going through text makes the double equal to the decimal that is printed. The float nearest
    // 14.3 widens to 14.30000019..., while its shortest digits read back as 14.3, so the
    // evaluation, the JSON and the command all carry the same number.
    return std::strtod(number_text(f, true).c_str(), nullptr);
}

// Builds the `miran run` line that repeats the answer: the fixed words as given, then each
// variable at its value in `x`, then the band as a sweep. With length_cm varied, `dipole
// freq_ghz=1 length_cm=15` and an answer of 14.3 give `miran run dipole freq_ghz=1
// length_cm=14.3`. `x` must be in the order of p.variables.
std::string run_command(const design_options& o, const design_problem& p, const std::vector<double>& x) {
    std::string cmd = "miran run " + o.words[0];
    for (size_t i = 1; i < o.words.size(); ++i) {
        const std::string name = o.words[i].substr(0, o.words[i].find('='));
        const bool varied = std::any_of(p.variables.begin(), p.variables.end(),
                                        [&](const design_variable& v) { return v.name == name; });
        // A word for a varied input or for the band's input is dropped, since that input is set
        // again further along the line and would otherwise appear twice.
        if (!varied && (o.band.empty() || !banded(o.words[i], {o.band}))) cmd += " " + o.words[i];
    }
    for (size_t i = 0; i < x.size(); ++i)
        cmd += " " + p.variables[i].name + "=" + number_text(x[i], false);
    if (!o.band.empty()) cmd += " --sweep " + o.band;
    return cmd;
}

// Takes raw cells: each goes through csv_field here, so callers should not quote or escape them
// first.
std::string csv_line(const std::vector<std::string>& cells) {
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i)
        line += (i ? "," : "") + csv_field(cells[i]);
    return line + "\n";
}

// Parent directories are created as needed. An error in doing so is not reported by itself:
// without the directory the write fails, and its message is the one shown.
int write_into(const char* who, const std::string& dir, const std::string& name, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string error;
    if (!write_file_atomically((std::filesystem::path(dir) / name).string(), text, error))
        return fail(who, exit_io, error);
    return exit_ok;
}

// One row for each band point of each evaluation: an evaluation over 5 points takes 5 rows that
// share its number, variables and merit. The rows below push their cells in the order of `head`,
// so a column added to one has to be added at the same place in the other.
std::string history_csv(const design_problem& p, const design_answer& ans) {
    const analysis_desc& a = *p.base.analysis;
    std::vector<std::string> head = {"evaluation"};
    for (const auto& s : p.base.sweeps)
        head.push_back(s.name);
    for (const auto& v : p.variables)
        head.push_back(v.name);
    for (const auto& out : a.outputs)
        head.push_back(out.name);
    head.insert(head.end(), {"status", "warnings", "merit"});
    std::string text = csv_line(head);
    for (size_t e = 0; e < ans.history.size(); ++e) {
        const design_eval& d = ans.history[e];
        for (size_t pt = 0; pt < d.points.size(); ++pt) {
            std::vector<std::string> row = {std::to_string(e + 1)};
            // `pt` is the point's index in the band's grid, and swept_value turns it back into the
            // band input's value there.
            for (size_t s = 0; s < p.base.sweeps.size(); ++s)
                row.push_back(number_text(swept_value(p.base, pt, s), false));
            for (double x : d.x)
                row.push_back(number_text(x, false));
            const analysis_result& r = d.points[pt];
            for (const auto& out : a.outputs) {
                // Stays empty when the point has no such output, for instance because it failed,
                // so the later cells keep their columns.
                std::string cell;
                for (const auto& v : r.values)
                    if (v.name == out.name) cell = number_text(v.value, v.single);
                row.push_back(cell);
            }
            row.push_back(status_text(r.status));
            row.push_back(warning_codes(r));
            row.push_back(number_text(d.merit, false));
            text += csv_line(row);
        }
    }
    return text;
}

}  // namespace

namespace {

// A goal's output as a panel names it: the output, or the table's column and row.
std::string goal_subject(const design_goal& g) {
    // The goal's kind, target and mean are left out on purpose: goals on the same quantity get the
    // same subject and so share a panel. Rows count from 1, and 0 means that no row was named:
    // table t, column r, row 3 gives "t.r[3]", without a row "t.r".
    if (g.table.empty()) return g.output;
    return g.table + "." + g.output + (g.row ? "[" + std::to_string(g.row) + "]" : "");
}

// The table a goal names in a computed design (its first point), if it has one.
const numeric::result_table* table_of(const design_eval& e, const design_goal& g) {
    // The pointer returned is into `e`, so it holds only as long as that design is alive and
    // unchanged.
    if (g.table.empty() || e.points.empty()) return nullptr;
    for (const auto& t : e.points.front().tables)
        if (t.name == g.table) return &t;
    return nullptr;
}

// Where a threshold goal lies on its output's axis.
std::optional<figures::chart_mark> goal_mark(const design_goal& g) {
    // A goal that is no threshold has no fixed place on the axis and gets no mark. A mean goal of
    // at most 2 is labelled "mean <= 2".
    if (!g.threshold()) return std::nullopt;
    const char* op = g.kind == goal_kind::at_most ? "<= " : g.kind == goal_kind::at_least ? ">= " : "= ";
    return figures::chart_mark{g.target, std::string(g.mean ? "mean " : "") + op + number_text(g.target, false)};
}

// The merit against the evaluations (each start's best so far) beside each goal's output:
// over the band at the answer, or without a band at every evaluation.
figures::chart_figure optimize_figure(const design_problem& p, const design_answer& ans, const design_eval& best,
                                      const std::string& title) {
    figures::chart_figure fig;
    fig.title = title;
    figures::chart_panel merit;
    merit.title = "Merit (lower is better)";
    merit.x_label = "Evaluation";
    // Of the best design so far, which is the one missing its thresholds least: its merit may rise.
    merit.y_label = "Merit of the best so far";
    // Taken over the traces of all starts, because they share one axis: a single merit at or below
    // zero, whose logarithm does not exist, makes the whole panel linear.
    double least = INFINITY;
    size_t longest = 0;
    for (const auto& t : ans.merit_traces) {
        longest = std::max(longest, t.size());
        for (double m : t)
            least = std::min(least, m);
    }
    // A merit of squares falls by decades; one that can be negative (a gain maximised) shows its
    // last steps once the first twentieth of the search is above the axis.
    const bool logarithmic = least > 0;
    if (logarithmic) merit.y_label += " (log10)";
    for (size_t s = 0; s < ans.merit_traces.size(); ++s) {
        figures::xy_trace t;
        // With a single start the label would tell nothing, so the trace goes without one.
        if (ans.merit_traces.size() > 1) t.label = "start " + std::to_string(s + 1);
        for (size_t e = 0; e < ans.merit_traces[s].size(); ++e) {
            t.x.push_back(static_cast<double>(e + 1));
            t.y.push_back(logarithmic ? std::log10(ans.merit_traces[s][e]) : ans.merit_traces[s][e]);
        }
        // Each start proposes a cap: its merit a twentieth of the way into the longest trace, but
        // at most half of penalised_merit. The panel takes the highest proposal, so no start loses
        // more than its own cap would cut. With a longest trace of 200 the index is 10, the 11th
        // evaluation; a trace of 5 uses its last.
        if (!logarithmic && !ans.merit_traces[s].empty()) {
            const auto& tr = ans.merit_traces[s];
            const double cap = std::min(tr[std::min(tr.size() - 1, longest / 20)], 0.5 * penalised_merit);
            merit.y_cap = std::max(merit.y_cap.value_or(-INFINITY), cap);
        }
        merit.traces.push_back(std::move(t));
    }
    fig.panels.push_back(std::move(merit));

    // The answer over the band in finer steps than its goals were held at (marked on the curve).
    design_problem dense_problem = p;
    // Stays without points when there is no band; the panels below then take their values from a
    // table or from the history.
    design_eval dense;
    if (!p.base.sweeps.empty()) {
        // Refining the first axis is enough, as run_optimize passes on at most one sweep, the
        // --band.
        sweep_axis& axis = dense_problem.base.sweeps.front();
        const size_t n = grid_size(p.base.sweeps);
        // The ends are searched for among the grid's values and not read from its first and last
        // points, so the order in which the band lists them does not matter.
        double lo = INFINITY, hi = -INFINITY;
        for (size_t i = 0; i < n; ++i)
            lo = std::min(lo, swept_value(p.base, i, 0)), hi = std::max(hi, swept_value(p.base, i, 0));
        // At least 60 points, which also keeps the divisor steps - 1 above zero. They are evenly
        // spaced whatever the band's own spacing: a band from 1 to 2 with 11 points is drawn at
        // 60, about 0.017 apart.
        const size_t steps = std::max<size_t>(n, 60);
        axis.given.clear();
        for (size_t i = 0; i < steps; ++i)
            axis.given.push_back(lo + (hi - lo) * static_cast<double>(i) / static_cast<double>(steps - 1));
        // The count has to follow the list that was just replaced, since the grid's size and
        // swept_value must agree on the number of points.
        axis.count = steps;
        dense = evaluate_design(dense_problem, best.x, p.jobs);
    }
    // Keeps the order in which the goals first mention each subject, which is the order of the
    // panels.
    std::vector<std::string> subjects;
    for (const auto& g : p.goals)
        if (std::find(subjects.begin(), subjects.end(), goal_subject(g)) == subjects.end())
            subjects.push_back(goal_subject(g));
    const bool band = !p.base.sweeps.empty();
    for (const auto& subject : subjects) {
        figures::chart_panel panel;
        panel.title = subject + (band ? ", the answer over the band" : "");
        panel.y_label = subject;
        // Indexes into p.goals. A subject exists because some goal gave it, so the list has at
        // least one entry and front() below is valid.
        std::vector<size_t> goals;
        for (size_t i = 0; i < p.goals.size(); ++i)
            if (goal_subject(p.goals[i]) == subject) {
                goals.push_back(i);
                if (auto m = goal_mark(p.goals[i])) panel.marks.push_back(*m);
            }
        // Any goal on it gives its values: at a point (band) the worst and the mean agree.
        design_goal g = p.goals[goals.front()];
        g.mean = false;
        if (band) {
            panel.x_label = p.base.sweeps.front().name;
            // Judges a single point as if it were the whole band, which gives the goal's output
            // there. A shortfall that is not finite means that nothing was computed, and NaN
            // stands in for the value so that it is not plotted as a real one.
            auto value_at = [&](const analysis_result& point) {
                const goal_outcome o = goal_outcomes({g}, {point}).front();
                return std::isfinite(o.shortfall) ? o.value : NAN;
            };
            figures::xy_trace t;
            for (size_t pt = 0; pt < dense.points.size(); ++pt) {
                t.x.push_back(swept_value(dense_problem.base, pt, 0));
                t.y.push_back(value_at(dense.points[pt]));
            }
            panel.traces.push_back(std::move(t));
            // The dots are the points at which the goals were judged, laid over the finer curve. A
            // peak between two dots is therefore one that the search did not see.
            for (size_t pt = 0; pt < best.points.size(); ++pt) {
                panel.dot_x.push_back(swept_value(p.base, pt, 0));
                panel.dot_y.push_back(value_at(best.points[pt]));
            }
        } else if (const numeric::result_table* table = table_of(best, g); table && !table->rows.empty()) {
            // A table is a band of its own (a patch's impedance about its frequency): the answer's
            // column over its rows, the goal's row marked.
            const auto& desc = *std::find_if(p.base.analysis->tables.begin(), p.base.analysis->tables.end(),
                                             [&](const numeric::table_desc& d) { return d.name == g.table; });
            panel.title = subject + ", the answer over its table";
            panel.x_label = desc.columns.front().name;
            figures::xy_trace t;
            // The first column is the x axis. A row too short to hold the goal's column is
            // skipped. g.row counts from 1, hence r + 1; where the goal names no row it is 0,
            // matches nothing and no dot is drawn.
            for (size_t r = 0; r < table->rows.size(); ++r) {
                if (table->rows[r].size() <= g.column) continue;
                t.x.push_back(table->rows[r].front());
                t.y.push_back(table->rows[r][g.column]);
                if (g.row == r + 1) panel.dot_x.push_back(t.x.back()), panel.dot_y.push_back(t.y.back());
            }
            panel.traces.push_back(std::move(t));
        } else {
            panel.x_label = "Evaluation";
            // `e` runs on through the history from start to start, while `k` begins again at each.
            // After a first start of 100 evaluations, the second one's first point is
            // history[100], drawn at x = 1. This relies on the history holding the starts one
            // after another, in the order of merit_traces.
            size_t e = 0;
            for (size_t s = 0; s < ans.merit_traces.size(); ++s) {
                figures::xy_trace t;
                for (size_t k = 0; k < ans.merit_traces[s].size() && e < ans.history.size(); ++k, ++e) {
                    const goal_outcome& o = ans.history[e].goals[goals.front()];
                    t.x.push_back(static_cast<double>(k + 1));
                    t.y.push_back(std::isfinite(o.shortfall) ? o.value : NAN);
                }
                panel.traces.push_back(std::move(t));
            }
        }
        fig.panels.push_back(std::move(panel));
    }
    return fig;
}

// A refusal carries no text, JSON or figure: finish looks at this status first and prints only the
// reason.
design_report refused_report(const engine_status& s) {
    design_report r;
    r.status = exit_refused;
    r.refusal = s;
    return r;
}

}  // namespace

// Refuses what it can before the search: plain options first, then variables and goals against the
// analysis, then the request as a whole, then a trial at the start values. After the search the
// best inputs are rounded to what is printed and computed once more, and it is this second result
// that decides the goals, the warnings, the merit and the exit status.
design_report run_optimize(const design_options& o) {
    if (auto s = check_common(o); !s.ok()) return refused_report(s);
    if (o.method != "local" && o.method != "global")
        return refused_report(refuse("--method", "\"" + o.method + "\" is not local or global" +
                                                     did_you_mean(o.method, {"local", "global"})));
    if (o.starts < 1 || o.starts > 10000) return refused_report(refuse("--starts", "must be 1 to 10000"));
    if (o.max_evals < 1 || o.max_evals > 1'000'000)
        return refused_report(refuse("--max-evals", "must be 1 to 1000000"));
    if (o.vary.empty()) return refused_report(refuse("--vary", "name at least one input to vary"));
    if (o.goals.empty()) return refused_report(refuse("--goal", "name at least one goal"));
    if (o.words.empty()) return refused_report(refuse("ANALYSIS", "no analysis named (miran run --list names them)"));
    // Null for an unknown name. The variables and goals are then skipped and read_design_request
    // refuses the analysis with its suggestions, so `a` is not null after that call succeeds.
    const analysis_desc* a = find_analysis(o.words[0]);
    design_problem p;
    std::vector<std::string> extra;
    if (a) {
        for (const auto& text : o.vary) {
            design_variable v;
            if (auto s = read_variable(*a, text, v); !s.ok()) return refused_report(s);
            for (const auto& w : p.variables)
                if (w.name == v.name) return refused_report(refuse("--vary", v.name + " is varied twice"));
            // A value given beside the bounds is the start, where no START is.
            if (const std::string given = given_value(o.words, v.name); !given.empty()) {
                // Only a readable value within the bounds becomes the start, and an explicit START
                // wins over it. With --vary length_cm=14:16, length_cm=15.5 starts the search at
                // 15.5, while length_cm=20 leaves the start as read_variable set it.
                double x = 0;
                if (!v.start_given && read_number(given, x) && x >= v.lo && x <= v.hi) v.start = x;
            } else {
                // The request needs a value for the varied input even though the search replaces
                // it. It is added only when the user gave none, so the input is not named twice.
                extra.push_back(v.name + "=" + number_text(v.start, false));
            }
            p.variables.push_back(v);
        }
        for (const auto& text : o.goals) {
            design_goal g;
            if (auto s = read_goal(*a, text, g); !s.ok()) return refused_report(s);
            p.goals.push_back(g);
        }
    }
    std::vector<std::string> sweeps;
    if (!o.band.empty()) sweeps.push_back(o.band);
    if (auto s = read_design_request(o, extra, sweeps, p.base); !s.ok()) return refused_report(s);
    // Both the band and the search would set the same input, and neither could then be held to its
    // values.
    for (const auto& sw : p.base.sweeps)
        for (const auto& v : p.variables)
            if (sw.name == v.name)
                return refused_report(refuse("--band", v.name + " is varied: it cannot be the band"));
    // The band multiplies the cost of each evaluation: 2000 evaluations over 100 points come to as
    // many as 200,000 computed points per start.
    if (grid_size(p.base.sweeps) > 10000) return refused_report(refuse("--band", "has more than 10000 points"));
    p.method = o.method == "global" ? search_method::global : search_method::local;
    p.starts = o.starts;
    // check_common has already refused a negative seed, so the cast keeps the value.
    p.seed = static_cast<uint64_t>(o.seed);
    p.max_evals = o.max_evals;
    p.allow_warnings = o.allow_warnings;
    p.keep_history = !o.out_dir.empty();
    p.jobs = o.jobs;
    // A fixed input the analysis refuses is a fault of the command, whatever the variables.
    {
        std::vector<double> x0;
        for (const auto& v : p.variables)
            x0.push_back(v.start);
        const design_eval e0 = evaluate_design(p, x0, p.jobs);
        for (const auto& pt : e0.points) {
            // Only a refusal counts here. A start that fails in some other way is left to the
            // search, which may find designs that can be computed.
            if (pt.status.kind != numeric::outcome::refused) continue;
            // A refusal that names a varied input is let through, because another value within the
            // bounds may be accepted. One that names a fixed input would come back at every
            // evaluation.
            const bool varied = std::any_of(p.variables.begin(), p.variables.end(),
                                            [&](const design_variable& v) { return v.name == pt.status.input; });
            if (!varied) return refused_report(pt.status);
        }
    }

    design_report rep;
    design_answer ans = optimize_design(p);
    // The answer as it prints, computed again: what `miran run` of it gives.
    std::vector<double> x;
    // ans.best.x follows the order of p.variables, and so does `x`; the command, the JSON and the
    // text pair them by index.
    for (size_t i = 0; i < p.variables.size(); ++i)
        x.push_back(printed_value(p.variables[i], ans.best.x[i]));
    // From here on `best` is the answer, not ans.best: the rounded inputs can move an output
    // slightly, enough to decide a goal that sits right on its threshold.
    const design_eval best = evaluate_design(p, x, p.jobs);
    const std::string command = run_command(o, p, x);
    // The rows are those of the search; the evaluation at the rounded inputs just above is not
    // among them.
    if (!o.out_dir.empty()) rep.csv = history_csv(p, ans);

    // Neighbouring band points tend to raise the same warning, so each text is kept once, in the
    // order first met.
    std::vector<std::string> warnings;
    for (const auto& pt : best.points)
        for (const auto& w : pt.warnings) {
            const std::string t = numeric::warning_text(w);
            if (std::find(warnings.begin(), warnings.end(), t) == warnings.end()) warnings.push_back(t);
        }
    // Stops at the first missed goal in command-line order. rep.missed has room for one reason;
    // the full list of goals is in the text and the JSON.
    for (size_t i = 0; i < p.goals.size() && rep.missed.empty(); ++i)
        if (!best.goals[i].met) {
            const auto& g = best.goals[i];
            rep.missed = "goal " + p.goals[i].text + " missed" +
                         (std::isfinite(g.shortfall) ? " by " + number_text(g.shortfall, true) + " (reached " +
                                                           number_text(g.value, true) + ")"
                                                     : ": not computed");
        }
    // This check and the next run only while no reason has been found, so a missed goal is
    // reported before a failed band point, and that before a warning.
    if (rep.missed.empty() && best.failed > 0) rep.missed = "the best design could not be computed at every band point";
    if (rep.missed.empty() && !warnings.empty() && !o.allow_warnings)
        rep.missed = "the best design carries a model warning (--allow-warnings accepts it): " + warnings.front();
    if (!rep.missed.empty()) rep.status = exit_missed;

    nlohmann::ordered_json j;
    j["analysis"] = a->name;
    j["algorithm"] = ans.algorithm;
    j["starts"] = p.starts;
    // Counted from 0 inside and from 1 in the output, to match the "start 1" labels of the plot.
    j["best_start"] = ans.best_start + 1;
    j["evaluations"] = ans.evaluations;
    nlohmann::ordered_json inputs = nlohmann::ordered_json::object();
    for (size_t i = 0; i < x.size(); ++i)
        inputs[p.variables[i].name] = x[i];
    j["inputs"] = inputs;
    j["command"] = command;
    nlohmann::ordered_json goals = nlohmann::ordered_json::array();
    for (size_t i = 0; i < p.goals.size(); ++i) {
        const auto& g = best.goals[i];
        nlohmann::ordered_json gj;
        gj["goal"] = p.goals[i].text;
        gj["value"] = g.value;
        gj["met"] = g.met;
        // JSON has no infinity, so a goal that could not be computed gets null in place of a
        // number.
        gj["shortfall"] = std::isfinite(g.shortfall) ? nlohmann::ordered_json(g.shortfall) : nullptr;
        goals.push_back(gj);
    }
    j["goals"] = goals;
    j["warnings"] = warnings;
    j["merit"] = best.merit;
    j["met"] = rep.missed.empty();
    j["missed"] = rep.missed.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(rep.missed);
    rep.json = json_text(j, 2) + "\n";

    std::string& text = rep.text;
    text = "miran optimize " + a->name + ": " + ans.algorithm + ", " + std::to_string(p.starts) +
           (p.starts == 1 ? " start, " : " starts, ") + std::to_string(ans.evaluations) +
           " evaluations\n\nBest inputs:\n";
    for (size_t i = 0; i < x.size(); ++i) {
        std::string name = p.variables[i].name;
        // Pads to 28 characters, or to two more than the name where that is longer: a 10-letter
        // name is filled to 28, a 30-letter one to 32, so name and value do not run together.
        name.resize(std::max<size_t>(name.size() + 2, 28), ' ');
        text += "  " + name + number_text(x[i], false) + "\n";
    }
    text +=
        "\nGoals" + std::string(p.base.sweeps.empty() ? "" : " (over the band: its worst point or its mean)") + ":\n";
    for (size_t i = 0; i < p.goals.size(); ++i)
        text += "  " + goal_line(p.goals[i], best.goals[i]) + "\n";
    if (!warnings.empty()) {
        text += "\nModel warnings" + std::string(o.allow_warnings ? " (allowed)" : " (a missed goal)") + ":\n";
        for (const auto& w : warnings)
            text += "  " + w + "\n";
    }
    text += "\nThe answer:\n  " + command + "\n";
    // Built only on request, since with a band the finer curve costs at least 60 further points.
    if (!o.plot.empty())
        rep.figure = optimize_figure(p, ans, best,
                                     "miran optimize " + a->name + ": " + ans.algorithm + ", " +
                                         std::to_string(ans.evaluations) + " evaluations; " +
                                         (rep.missed.empty() ? "every goal met" : rep.missed));
    return rep;
}

namespace {

// The report as the command gives it: the files, the answer on standard output, the missed goal on
// standard error.
int finish(const char* who, const design_options& o, const design_report& rep, const std::string& csv_name,
           const figure_writers& figures) {
    if (rep.status == exit_refused) return refused(who, rep.refusal);
    // The CSV goes first: if it cannot be written the command ends with that error and the answer
    // is not printed.
    if (!o.out_dir.empty())
        if (const int e = write_into(who, o.out_dir, csv_name, rep.csv); e != exit_ok) return e;
    if (const int e = print(who, o.format == "json" ? rep.json : rep.text); e != exit_ok) return e;
    // A run with nothing computed has nothing to draw: its status says so.
    if (!o.plot.empty() && !(rep.status != exit_ok && rep.figure.panels.empty())) {
        // The result is not looked at, because check_common has already refused a file name whose
        // ending gives no format.
        figures::image_format format{};
        figures::image_format_for(o.plot, format);
        // The height grows with the rows of panels, so each keeps its size: 450 for one row, 810
        // for two.
        const int rows = figures::chart_layout_for(rep.figure.panels.size()).rows;
        std::string error;
        const std::string bytes = figures.chart(rep.figure, format, 1200, 90 + 360 * rows, error);
        // No bytes means that the chart could not be drawn, which is told apart from a drawn chart
        // that could not be saved by the exit status.
        if (bytes.empty()) return fail(who, exit_unsolvable, "--plot: " + error);
        if (!write_file_atomically(o.plot, bytes, error)) return fail(who, exit_io, error);
    }
    // Comes last so that a missed goal still leaves its files and answer behind. An error in
    // writing them has returned by now and takes precedence over this status.
    if (rep.status != exit_ok) return fail(who, rep.status, rep.missed);
    return exit_ok;
}

// Either command: its words read, its help, or its run printed and filed.
int design_command(int argc, char** argv, const figure_writers& figures, bool optimize) {
    // Names the command in its messages, so a script's log shows which of the two failed.
    const char* who = optimize ? "optimize" : "tolerance";
    CLI::App app{std::string("miran ") + who, std::string("miran ") + who};
    design_options o;
    std::string error;
    if (!parse(app, o, argc, argv, optimize, error))
        return fail(who, exit_refused,
                    error + "\nUsage: miran " + who + " ANALYSIS NAME=VALUE ... " +
                        (optimize ? "--vary ... --goal ..." : "--scatter ..."));
    // Answered before the options are checked, so --help works beside values that would be
    // refused.
    if (o.help) return print(who, optimize ? optimize_usage : tolerance_usage);
    // Decided before anything is computed or printed, so the caller gets this code with no output
    // to undo and no time lost.
    if (!o.plot.empty() && !figures.chart) return batch_needs_figures;
    return finish(who, o, optimize ? run_optimize(o) : run_tolerance(o), optimize ? "history.csv" : "samples.csv",
                  figures);
}

}  // namespace

int optimize_main(int argc, char** argv, const figure_writers& figures) {
    return design_command(argc, argv, figures, true);
}

namespace {

// Interpolates linearly between the two nearest samples. `sorted` must be ascending and `q`
// between 0 and 1. For {10, 20, 30, 40} and q = 0.5 the position is 1.5, halfway between 20 and
// 30, which gives 25; q = 0.95 gives position 2.85 and 38.5.
double percentile(const std::vector<double>& sorted, double q) {
    if (sorted.empty()) return 0;
    const double pos = q * static_cast<double>(sorted.size() - 1);
    const size_t i = static_cast<size_t>(std::floor(pos));
    // Reached at q = 1 and with a single sample, where there is no next value to interpolate
    // towards.
    if (i + 1 >= sorted.size()) return sorted.back();
    return sorted[i] + (pos - static_cast<double>(i)) * (sorted[i + 1] - sorted[i]);
}

}  // namespace

// Computes the nominal point, then all samples in parallel, and only then gathers the statistics,
// yield, CSV and figure in one thread, in sample order. That split keeps the report independent of
// the number of cores.
design_report run_tolerance(const design_options& o) {
    if (auto s = check_common(o); !s.ok()) return refused_report(s);
    if (o.samples < 1 || o.samples > 10'000'000) return refused_report(refuse("--samples", "must be 1 to 10000000"));
    if (o.scatters.empty()) return refused_report(refuse("--scatter", "name at least one input to scatter"));
    request r;
    // No added words and no sweeps: each sample is one point, computed from these values with the
    // scattered inputs replaced.
    if (auto s = read_design_request(o, {}, {}, r); !s.ok()) return refused_report(s);
    const analysis_desc& a = *r.analysis;
    std::vector<scatter> scatters;
    for (const auto& text : o.scatters) {
        scatter sc;
        if (auto s = read_scatter(a, text, sc); !s.ok()) return refused_report(s);
        scatters.push_back(sc);
    }
    std::vector<design_goal> goals;
    for (const auto& text : o.goals) {
        design_goal g;
        if (auto s = read_goal(a, text, g); !s.ok()) return refused_report(s);
        goals.push_back(g);
    }
    numeric::run_options options;
    // Tables are asked for only when a goal reads one, since up to ten million results are held in
    // memory at once.
    options.want_tables =
        std::any_of(goals.begin(), goals.end(), [](const design_goal& g) { return !g.table.empty(); });
    // A refusal of the nominal values is a fault of the command and ends it. Any other failure
    // here does not stop the run, as the samples may still compute.
    const analysis_result nominal = compute_point(a, r.values, options);
    if (nominal.status.kind == numeric::outcome::refused) return refused_report(nominal.status);

    const size_t n = static_cast<size_t>(o.samples);
    // Sized before the loop so that each sample writes to its own slot and the threads need no
    // lock.
    std::vector<std::vector<double>> inputs(n, std::vector<double>(scatters.size()));
    std::vector<analysis_result> results(n);
    const uint64_t seed = static_cast<uint64_t>(o.seed);
    const int cores = o.jobs > 0 ? usable_jobs(o.jobs) : numeric::hardware_threads();
    // The samples already occupy the cores, so each is computed on one thread. Set after the
    // nominal point, which runs alone and keeps the default.
    options.threads = 1;
    numeric::parallel_for(static_cast<int>(n), cores, [&](int k, int) {
        numeric::input_values v = r.values;
        for (size_t j = 0; j < scatters.size(); ++j) {
            const scatter& sc = scatters[j];
            // Read from the request and not from the sample's copy `v`, so the deviation is always
            // taken from the nominal value.
            const double nom = r.values.numbers.at(sc.name);
            // A percentage is of the nominal value's size, so the spread stays positive for
            // negative inputs: 2 % of -50 is 1.
            const double d = sc.percent ? sc.spread * std::abs(nom) / 100 : sc.spread;
            // The draw depends on the seed, the sample and the scatter's position, not on which
            // thread comes first, so any number of cores gives the same samples. Listing the
            // scatters in another order changes them. The uniform draw is stretched to -1..1: 0.75
            // becomes 0.5, and 15 with a spread of 0.5 becomes 15.25. A normal draw is not cut off
            // at the spread.
            const double draw = sc.normal ? normal_draw(seed, static_cast<uint64_t>(k), j)
                                          : 2 * uniform_draw(seed, static_cast<uint64_t>(k), j) - 1;
            v.numbers[sc.name] = d == 0 ? nom : nom + d * draw;
            inputs[static_cast<size_t>(k)][j] = v.numbers[sc.name];
        }
        results[static_cast<size_t>(k)] = compute_point(a, v, options);
    });

    design_report rep;
    size_t computed_n = 0, warned = 0, passed = 0;
    // Only computed samples are added, so a column can be shorter than `n` and its index is not
    // the sample number.
    std::vector<std::vector<double>> columns(a.outputs.size());
    std::vector<std::vector<double>> goal_values(goals.size());
    // Filled in this single-threaded loop only. A vector<bool> packs its flags into shared bytes,
    // so writing it from the parallel loop above would be a data race.
    std::vector<bool> meets(n, false);
    for (size_t k = 0; k < n; ++k) {
        const auto& res = results[k];
        // A failed sample adds nothing to the statistics and its `meets` flag stays false, but it
        // remains in the yield's denominator.
        if (!res.status.ok()) continue;
        ++computed_n;
        if (!res.warnings.empty()) ++warned;
        for (size_t i = 0; i < a.outputs.size(); ++i)
            for (const auto& v : res.values)
                if (v.name == a.outputs[i].name) columns[i].push_back(v.value);
        const auto outs = goal_outcomes(goals, {res});
        bool ok = o.allow_warnings || res.warnings.empty();
        for (size_t g = 0; g < goals.size(); ++g) {
            // Only threshold goals decide whether a sample passes; a max or min goal has no value
            // to meet and leaves `ok` as it was.
            ok = ok && (!goals[g].threshold() || outs[g].met);
            // Kept for the figure: a goal on a table column has no entry in `columns`, so its
            // histogram is drawn from these values.
            if (std::isfinite(outs[g].shortfall)) goal_values[g].push_back(outs[g].value);
        }
        meets[k] = ok;
        if (ok) ++passed;
    }
    // Failed samples get a row as well, with their status and "no" under meets_goals. The cells
    // follow the order of `head`, and a missing output leaves an empty cell so that the rest stay
    // in line.
    if (!o.out_dir.empty()) {
        std::vector<std::string> head = {"sample"};
        for (const auto& sc : scatters)
            head.push_back(sc.name);
        for (const auto& out : a.outputs)
            head.push_back(out.name);
        head.insert(head.end(), {"status", "warnings", "meets_goals"});
        std::string& csv = rep.csv;
        csv = csv_line(head);
        for (size_t k = 0; k < n; ++k) {
            std::vector<std::string> row = {std::to_string(k + 1)};
            for (double x : inputs[k])
                row.push_back(number_text(x, false));
            for (const auto& out : a.outputs) {
                std::string cell;
                for (const auto& v : results[k].values)
                    if (v.name == out.name) cell = number_text(v.value, v.single);
                row.push_back(cell);
            }
            row.push_back(status_text(results[k].status));
            row.push_back(warning_codes(results[k]));
            row.push_back(meets[k] ? "yes" : "no");
            csv += csv_line(row);
        }
    }
    // The zeros mean nothing while `count` is 0, so the JSON and the text both skip such an
    // output.
    struct stats {
        double mean = 0, sd = 0, p5 = 0, p50 = 0, p95 = 0;
        size_t count = 0;
    };
    std::vector<stats> st(a.outputs.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        // A copy, because it is sorted below and the figure reads the column again.
        auto c = columns[i];
        stats& s = st[i];
        s.count = c.size();
        if (c.empty()) continue;
        for (double x : c)
            s.mean += x;
        s.mean /= static_cast<double>(c.size());
        for (double x : c)
            s.sd += (x - s.mean) * (x - s.mean);
        // The sample standard deviation, with n - 1 below the line: 1, 2, 3 have squares adding up
        // to 2 and give 1. A single sample would divide by zero, so it gets 0.
        s.sd = c.size() > 1 ? std::sqrt(s.sd / static_cast<double>(c.size() - 1)) : 0;
        std::sort(c.begin(), c.end());
        s.p5 = percentile(c, 0.05);
        s.p50 = percentile(c, 0.5);
        s.p95 = percentile(c, 0.95);
    }
    // Divided by the samples asked for, not by those computed: with 1000 samples, 900 computed and
    // 810 passing, the yield is 0.81 and not 0.9.
    const double yield = computed_n == 0 ? 0 : static_cast<double>(passed) / static_cast<double>(n);
    // The only case in which a tolerance run that was not refused reports a missed result; a low
    // yield is an answer and leaves the status at success.
    if (computed_n == 0) {
        rep.status = exit_missed;
        rep.missed = "no sample could be computed";
    }

    nlohmann::ordered_json j;
    j["analysis"] = a.name;
    j["samples"] = n;
    j["computed"] = computed_n;
    j["warned"] = warned;
    nlohmann::ordered_json outs = nlohmann::ordered_json::object();
    for (size_t i = 0; i < st.size(); ++i) {
        if (st[i].count == 0) continue;
        const double nom_value = [&] {
            for (const auto& v : nominal.values)
                if (v.name == a.outputs[i].name) return v.value;
            return 0.0;
        }();
        outs[a.outputs[i].name] = {{"nominal", nom_value}, {"mean", st[i].mean}, {"sd", st[i].sd},
                                   {"p5", st[i].p5},       {"p50", st[i].p50},   {"p95", st[i].p95}};
    }
    j["outputs"] = outs;
    // Without goals the yield would only count the samples free of warnings, so it is left out.
    if (!goals.empty()) {
        j["goals"] = o.goals;
        j["yield"] = yield;
    }
    rep.json = json_text(j, 2) + "\n";

    std::string& text = rep.text;
    text = "miran tolerance " + a.name + ": " + std::to_string(n) + " samples, " + std::to_string(computed_n) +
           " computed" + (warned ? ", " + std::to_string(warned) + " with model warnings" : "") + "\n\n";
    std::string head = "output";
    head.resize(28, ' ');
    text += "  " + head + "         mean           sd           5%          50%          95%\n";
    // Right-aligns a number in 13 characters: "14.3" gets 9 spaces before it. A text of 13 or more
    // still gets one space, so columns may shift but do not merge.
    auto cell = [](double v) {
        std::string t = number_text(v, true);
        return std::string(t.size() < 13 ? 13 - t.size() : 1, ' ') + t;
    };
    for (size_t i = 0; i < st.size(); ++i) {
        if (st[i].count == 0) continue;
        std::string name = a.outputs[i].name;
        // No extra spaces are needed after a long name, since `cell` begins with at least one.
        name.resize(std::max<size_t>(name.size(), 28), ' ');
        text +=
            "  " + name + cell(st[i].mean) + cell(st[i].sd) + cell(st[i].p5) + cell(st[i].p50) + cell(st[i].p95) + "\n";
    }
    if (!goals.empty()) {
        text += "\nYield against";
        for (const auto& g : o.goals)
            text += " " + g;
        text += ": " + number_text(100 * yield, true) + " % (" + std::to_string(passed) + " of " + std::to_string(n) +
                ")\n";
    }

    if (!o.plot.empty()) {
        figures::chart_figure& fig = rep.figure;
        fig.title = "miran tolerance " + a.name + ": " + std::to_string(computed_n) + " of " + std::to_string(n) +
                    " samples computed" + (goals.empty() ? "" : ", yield " + number_text(100 * yield, true) + " %");
        // The goals' outputs first, each with its thresholds; then every other output.
        std::vector<std::string> order;
        for (const auto& g : goals)
            if (std::find(order.begin(), order.end(), goal_subject(g)) == order.end()) order.push_back(goal_subject(g));
        for (const auto& out : a.outputs)
            if (std::find(order.begin(), order.end(), out.name) == order.end()) order.push_back(out.name);
        for (const auto& subject : order) {
            figures::chart_panel panel;
            panel.title = subject;
            panel.x_label = subject;
            for (size_t i = 0; i < a.outputs.size(); ++i)
                if (a.outputs[i].name == subject) {
                    // Matched by plain output name. A subject that is a table's column does not
                    // match here and takes its samples from the goal below.
                    panel.samples = columns[i];
                    if (!a.outputs[i].unit.empty()) panel.x_label += " (" + a.outputs[i].unit + ")";
                }
            for (size_t g = 0; g < goals.size(); ++g) {
                if (goal_subject(goals[g]) != subject) continue;
                // Goals on one subject read the same quantity, so the first that has values fills
                // the histogram and later ones add only their marks.
                if (panel.samples.empty()) panel.samples = goal_values[g];
                if (auto m = goal_mark(goals[g])) panel.marks.push_back(*m);
            }
            // A subject without samples gets no panel. When nothing was computed the figure stays
            // empty, and finish then skips the plot.
            if (!panel.samples.empty()) fig.panels.push_back(std::move(panel));
        }
    }
    return rep;
}

int tolerance_main(int argc, char** argv, const figure_writers& figures) {
    return design_command(argc, argv, figures, false);
}

}  // namespace miran::batch
