/*
 * Runs the command "miran run": reads the command line and an optional config file, computes one
 * point or a grid of them, and writes the output, plot and far field, ending in an exit status.
 * Control passes from batch_main through apply_config to run_request, which settles the request
 * and hands it to run_single, run_sweep, run_nec_deck or run_nport. batch_options carries what was
 * asked, an empty string meaning an option not given; band_job carries what a Touchstone file or
 * plot keeps of each point. The main output goes through a sink, which is opened, written and
 * closed in that order.
 */
#include "batch/batch_main.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "batch/band.h"
#include "batch/config_file.h"
#include "batch/far_field.h"
#include "batch/output_file.h"
#include "batch/point_runner.h"
#include "batch/progress_bar.h"
#include "batch/registry.h"
#include "batch/request.h"
#include "batch/suggest.h"
#include "batch/touchstone.h"
#include "batch/writers.h"
#include "figures/figures.h"
#include "numeric/thread_pool.h"

namespace miran::batch {

using figures::image_format;
using figures::image_format_for;
using figures::impedance_figure;
using figures::pattern_figure;
using figures::pattern_style;
using figures::render_impedance_figure;
using figures::render_pattern_figure;
using numeric::analysis_desc;
using numeric::analysis_result;
using numeric::computed;
using numeric::engine_status;
using numeric::hardware_threads;
using numeric::input_kind;
using numeric::outcome;
using numeric::output_desc;
using numeric::read_number;
using numeric::reference_impedance;
using numeric::refuse;
using numeric::run_options;
using numeric::table_desc;

namespace {

// Holds the words as the command line or the config file gave them; the checks come later, in
// run_request and the readers it calls. Those tell an option left out by its empty string, and
// --jobs left out by 0.
struct batch_options {
    std::vector<std::string> words;  // ANALYSIS, then NAME=VALUE
    std::vector<std::string> sweeps;
    std::vector<std::string> feed_reflector;  // NAME=VALUE of the reflector a horn feeds
    bool chain_reflector = false;
    std::string format;
    std::string out_dir;
    std::string out_file;
    std::string table;
    std::string shard;
    std::string plot;
    std::string plot_style;
    std::string plot_size;
    std::string plot_range;
    std::string far_field;
    std::string far_field_step;
    far_field_grid far_grid;  // read from far_field_step
    std::string cut;
    std::string config;
    int jobs = 0;
    bool strict = false;
    bool list = false;
    bool help = false;
    bool version = false;
    bool quiet = false;
};

const char* usage_line = "Usage: miran run ANALYSIS NAME=VALUE ... [options]   (miran run --help: the options)";

// run_request appends the list of analyses to this text, so it names none itself. The defaults and
// limits told here live in the code that reads each option and have to be changed along with it.
const char* usage = "Usage: miran run ANALYSIS NAME=VALUE ... [options]\n"
                    "       miran run --config FILE [NAME=VALUE ...] [options]\n"
                    "       miran run --list [--format json]\n"
                    "       miran run ANALYSIS --help\n"
                    "       miran run --version\n"
                    "\n"
                    "Options:\n"
                    "  --format text|json|csv|s1p|snp|nec\n"
                    "                           output form (text for one computation, csv for a sweep;\n"
                    "                           s1p: Touchstone file of the input impedance, the frequency\n"
                    "                           the only input swept; snp: Touchstone N-port of the finite\n"
                    "                           array; nec: NEC-2 deck of a wire antenna)\n"
                    "  --sweep NAME=START:STOP:STEP | NAME=V1,V2,... | NAME=log:A:B:N\n"
                    "                           sweep an input: a step, the values listed, or N values\n"
                    "                           from A to B evenly spaced in their logarithm (repeat for\n"
                    "                           the grid of all combinations; the first varies slowest)\n"
                    "  --config FILE            inputs and options from a TOML or JSON file (analysis = ...,\n"
                    "                           option = value, [inputs] NAME = VALUE, [sweep] NAME = ...);\n"
                    "                           the command line overrides it\n"
                    "  --jobs N                 points computed on N cores (default: all)\n"
                    "  --shard K/N              compute only the K-th of N interleaved parts of the grid\n"
                    "  --table NAME             csv and text rows of one table of the results\n"
                    "  --out FILE               write the output to FILE instead of standard output\n"
                    "  --out-dir DIR            write the files the screen writes (pattern files, zmatrix.dat)\n"
                    "  --feed-reflector NAME=VALUE ...\n"
                    "                           a horn's patterns feed a parabolic reflector (f_over_d,\n"
                    "                           diameter_cm, roughness_cm): both are computed and printed\n"
                    "  --plot FILE              draw FILE (.png, .svg or .pdf): the Smith chart, VSWR and return\n"
                    "                           loss of the input impedance, or the pattern cuts (--table pattern\n"
                    "                           chooses them where there are both)\n"
                    "  --cut phi=DEG[,DEG...]   with --plot: the far field's great circles through the zenith\n"
                    "                           at these azimuths (theta from +z; the far-field analyses)\n"
                    "  --plot-style STYLE       pattern plots: polar (default) or rect; or the far field over the\n"
                    "                           --far-field-step grid: 3d (a shaded surface) or map (theta against\n"
                    "                           phi), coloured in dBi\n"
                    "  --plot-size WxH|W:H      image size in pixels (points for .svg and .pdf), or W:H in\n"
                    "                           centimetres (default for .pdf: an A4 landscape page)\n"
                    "  --plot-range DB          pattern plots: levels down to -DB (default as the screen's plot)\n"
                    "  --far-field FILE         the complex far field as CSV over a theta/phi grid: theta_deg,\n"
                    "                           phi_deg, e_theta_re, e_theta_im, e_phi_re, e_phi_im (r E in V,\n"
                    "                           e^-jkr taken out, for the analysis's drive), gain_dbi (ANALYSIS\n"
                    "                           --help: the frame and what the gain refers to)\n"
                    "  --far-field-step T:P     its steps in degrees (default 2:5; theta to 180, or to 90 over a\n"
                    "                           ground plane)\n"
                    "  --quiet                  no progress bar\n"
                    "  --strict                 exit 4 when a result carries a model warning\n"
                    "  --list                   the analyses\n"
                    "  --help, -h               this text, or the inputs and outputs of ANALYSIS\n"
                    "  --version, -V            the program's version\n"
                    "\n"
                    "Exit status: 0 computed; 2 an unknown name, a value that is no number or one the\n"
                    "analysis refuses; 3 a configuration that cannot be solved (a sweep: some point);\n"
                    "4 (--strict only) computed, but some result lies beyond its model's envelope (its\n"
                    "warnings are written with it).\n";

// For a status that blames an input: the message names that input first. It returns the exit
// status so that a caller can report and leave in one statement.
int refused(const engine_status& s) {
    std::fprintf(stderr, "miran run: %s: %s\n", s.input.c_str(), s.reason.c_str());
    return exit_refused;
}

// For faults that belong to no single input; the caller picks the exit status, and gets it back to
// return at once.
int fail(int code, const std::string& message) {
    std::fprintf(stderr, "miran run: %s\n", message.c_str());
    return code;
}

// Standard output that cannot take the text (a full disk, a closed pipe) is a failed run.
int print(const std::string& text) {
    std::string error;
    return write_standard_output(text, error) ? exit_ok : fail(exit_io, error);
}

std::string list_text() {
    std::string out;
    for (const auto* a : all_analyses()) {
        std::string name = a->name;
        // Pads to 22 columns. The max keeps a longer name whole, since resize to a smaller size
        // would cut it.
        name.resize(std::max<size_t>(name.size(), 22), ' ');
        out += "  " + name + "  " + a->summary + "\n";
    }
    return out;
}

// Built from the analysis's description alone, so a new input, output, table or limit shows up
// without a change here. A section with nothing in it is left out together with its heading.
std::string help_text(const analysis_desc& a) {
    std::string out = "miran run " + a.name + ": " + a.summary + " (menu item \"" + a.title + "\")\n\nInputs:\n";
    for (const auto& in : a.inputs) {
        std::string head = in.name + (in.unit.empty() ? "" : " [" + in.unit + "]");
        head.resize(std::max<size_t>(head.size(), 28), ' ');
        std::string def;
        // The first case that fits wins: a required input shows no default, and a note hides the
        // stored default value even where there is one.
        if (in.required)
            def = "required";
        else if (!in.default_note.empty())
            def = "default " + in.default_note;
        else if (in.kind == input_kind::number || in.kind == input_kind::whole)
            def = "default " + number_text(in.default_number, false);
        else
            def = in.default_text.empty() ? "default none" : "default " + in.default_text;
        out += "  " + head + "  " + in.label + "; " + def + "; " + in.range + "\n";
    }
    // Serves the outputs and the columns of each table alike, as both are lists of output_desc.
    auto outputs = [&](const std::vector<output_desc>& list) {
        for (const auto& o : list) {
            std::string head = o.name + (o.unit.empty() ? "" : " [" + o.unit + "]");
            head.resize(std::max<size_t>(head.size(), 28), ' ');
            out += "  " + head + "  " + o.label + "\n";
        }
    };
    if (!a.outputs.empty()) {
        out += "\nOutputs:\n";
        outputs(a.outputs);
    }
    for (const auto& t : a.tables) {
        out += "\nTable " + t.name + " (--table " + t.name + "): " + t.label + "\n";
        outputs(t.columns);
    }
    if (!a.files.empty()) {
        out += "\nFiles written with --out-dir:";
        for (const auto& f : a.files)
            out += " " + f;
        out += "\n";
    }
    if (a.far_field) {
        out += "\nFar field (--far-field FILE): " + a.far_field->gain + ".\n  Frame: " + a.far_field->frame + ".\n";
    }
    if (!a.envelope.empty()) {
        out += "\nModel validity (beyond a limit the result is computed and carries its warning):\n";
        for (const auto& l : a.envelope)
            out += "  " + limit_text(l) + "\n";
    }
    return out;
}

// Where the output goes: standard output, or a file renamed into place at the end.
struct sink {
    // In use only when to_file is set. After a failed put the caller discards it, and after the
    // last good one close_sink commits it.
    atomic_output atomic;
    bool to_file = false;
    std::string error;  // the first write that failed
};

bool open_sink(const std::string& path, sink& s, std::string& error) {
    // An empty path leaves the sink as it was made, which means standard output.
    if (path.empty()) return true;
    s.to_file = true;
    return atomic_open(path, s.atomic, error);
}

// A failed put keeps why in s.error, said while errno still holds it.
bool put(sink& s, std::string_view text) {
    // Clears what an earlier call may have left in errno, so that a wrong reason is not printed.
    // If it is still 0 after a failed write to a file, the message gives no reason.
    errno = 0;
    const bool ok = s.to_file ? atomic_write(s.atomic, std::string(text))
                              : std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    // Keeps the first failure only; a later one does not overwrite it.
    if (!ok && s.error.empty())
        s.error = s.to_file
                      ? "cannot write " + s.atomic.target + (errno ? ": " + std::string(std::strerror(errno)) : "")
                      : standard_output_fault();
    return ok;
}

bool close_sink(sink& s, std::string& error) {
    // A file appears under its own name only at this commit, so its result is part of whether the
    // output was written.
    if (s.to_file) return atomic_commit(s.atomic, error);
    errno = 0;
    // fwrite may have done no more than fill the buffer, so a full disk can show up first at the
    // flush. ferror also catches a failure that an earlier write left on the stream.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    error = standard_output_fault();
    return false;
}

// The Touchstone file and the plot a run makes from what it keeps of every point.
struct band_job {
    // Both flags may be set at once: --format s1p with --plot makes the file and the figure from
    // the same samples.
    bool touchstone = false;
    bool plot = false;
    std::string plot_path;
    image_format format = image_format::png;
    pattern_style style = pattern_style::polar;
    plot_kind kind = plot_kind::impedance;
    // Points into the analysis's description and is set by choose_plot. For --cut and for a sphere
    // plot it stays null.
    const table_desc* pattern = nullptr;
    int width_px = 0, height_px = 0;  // 0: the kind's own size
    double range_db = 0;              // 0: the pattern table's own
    std::vector<double> cut_phi_deg;  // --cut: great circles of the far field instead of a table
    int threads = 0;
    std::vector<band_sample> samples;
    // Borrowed from the caller of batch_main and set by run_request before the run starts.
    const figure_writers* figures = nullptr;
    // --plot-style 3d or map: the far field of the one computation instead of a table's.
    std::optional<figures::sphere_style> sphere;
    far_field_grid far_grid;

    bool active() const { return touchstone || plot; }
    // Tells take_sample what to keep. The far field of a sphere or cut plot is computed when the
    // plot is written, so neither asks for anything from the samples. A sphere has to be excluded
    // by name, because its kind stays at the default, impedance.
    band_needs needs() const {
        return {touchstone || (plot && !sphere && kind == plot_kind::impedance && cut_phi_deg.empty()),
                plot && !sphere && kind == plot_kind::pattern ? pattern : nullptr};
    }
};

// Most points a Touchstone file or a plot is made of (kept in memory to the end).
constexpr size_t max_band_points = 1'000'000;

bool read_whole(std::string_view text, int lo, int hi, int& out) {
    double v = 0;
    // The range is tested before the cast, so the value fits an int. "800.5" fails because it
    // differs from its floor, and so does a NaN, which is unequal to itself. out is left alone on
    // failure.
    if (!read_number(text, v) || v != std::floor(v) || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// A plot's page or image: WIDTHxHEIGHT in pixels (points for .svg and .pdf), or W:H in
// centimetres (72 points to the inch; a PNG at 96 pixels to the inch).
engine_status read_plot_size(const std::string& text, band_job& job) {
    const size_t colon = text.find(':');
    if (colon != std::string::npos) {
        // Reads job.format, which has to be set before this is called. A PNG has 96 / 2.54 = 37.8
        // pixels to the centimetre, so 16:9 becomes 605 by 340; the other formats have 72 / 2.54 =
        // 28.35 points.
        const double per_cm = (job.format == image_format::png ? 96.0 : 72.0) / 2.54;
        double w = 0, h = 0;
        // The limits of 64 and 8192 are turned into centimetres and rounded inwards to a tenth, so
        // that the limits printed pass the test themselves. For a PNG, 64 / 37.8 = 1.69 becomes
        // 1.7, and 216.75 becomes 216.7.
        const std::string range = number_text(std::ceil(64 / per_cm * 10) / 10, false) + " to " +
                                  number_text(std::floor(8192 / per_cm * 10) / 10, false) + " cm";
        // The comparisons are written as not-within so that a NaN, for which each of them is
        // false, is refused as well.
        if (!read_number(std::string_view(text).substr(0, colon), w) ||
            !read_number(std::string_view(text).substr(colon + 1), h) || !(w * per_cm >= 64 && w * per_cm <= 8192) ||
            !(h * per_cm >= 64 && h * per_cm <= 8192))
            return refuse("--plot-size", "\"" + text + "\" is not W:H in centimetres, each " + range);
        job.width_px = static_cast<int>(std::lround(w * per_cm));
        job.height_px = static_cast<int>(std::lround(h * per_cm));
        return computed();
    }
    const size_t x = text.find_first_of("xX");
    // Each side has to be a whole number by itself: "800x600" gives 800 and 600, while "800" has
    // no x and is refused.
    if (x == std::string::npos || !read_whole(std::string_view(text).substr(0, x), 64, 8192, job.width_px) ||
        !read_whole(std::string_view(text).substr(x + 1), 64, 8192, job.height_px))
        return refuse("--plot-size",
                      "\"" + text + "\" is not WIDTHxHEIGHT (pixels, each 64 to 8192) or W:H (centimetres)");
    return computed();
}

// A4 landscape in points, as PostScript's a4 (297 x 210 mm): the PDF page unless --plot-size.
constexpr int a4_width_pt = 842, a4_height_pt = 595;

// Fills job from the options and refuses combinations that cannot be made. The image format is
// read before the size, because centimetres are converted by it. What the plot shows is settled in
// a fixed order: the sphere styles first, then --cut, and only then the table or impedance that
// choose_plot picks.
engine_status read_band_job(const batch_options& o, const request& r, band_job& job) {
    job.touchstone = o.format == "s1p";
    if (job.touchstone)
        if (auto s = check_touchstone(r, o.table); !s.ok()) return s;
    job.plot = !o.plot.empty();
    if (!job.plot) {
        // These settings have no effect without a plot, so giving one alone is refused instead of
        // passed over. --cut is treated the same way further down.
        const std::pair<const char*, const std::string*> settings[] = {
            {"--plot-style", &o.plot_style}, {"--plot-size", &o.plot_size}, {"--plot-range", &o.plot_range}};
        for (const auto& [flag, value] : settings)
            if (!value->empty()) return refuse(flag, "needs --plot FILE");
    } else {
        job.plot_path = o.plot;
        if (!image_format_for(o.plot, job.format))
            return refuse("--plot", "\"" + o.plot + "\" does not end in .png, .svg or .pdf");
        if (o.plot_style == "rect")
            job.style = pattern_style::rectangular;
        else if (o.plot_style == "3d" || o.plot_style == "map")
            job.sphere = o.plot_style == "3d" ? figures::sphere_style::surface : figures::sphere_style::map;
        else if (!o.plot_style.empty() && o.plot_style != "polar")
            return refuse("--plot-style", "\"" + o.plot_style + "\" is not polar, rect, 3d or map" +
                                              did_you_mean(o.plot_style, {"polar", "rect", "3d", "map"}));
        if (!o.plot_size.empty())
            if (auto s = read_plot_size(o.plot_size, job); !s.ok()) return s;
        // Written as not-within so that a NaN is refused too. job.range_db stays 0 without the
        // option, which the plot writers read as taking their own default.
        if (!o.plot_range.empty() &&
            (!read_number(o.plot_range, job.range_db) || !(job.range_db > 0 && job.range_db <= 1000)))
            return refuse("--plot-range", "\"" + o.plot_range + "\" is not a range of dB above 0, at most 1000");
        // kind and pattern are left at their defaults on this path, so needs and write_plot look
        // at sphere before they look at either.
        if (job.sphere) {
            if (!o.cut.empty()) return refuse("--cut", "draws pattern cuts, not --plot-style " + o.plot_style);
            if (!r.analysis->far_field)
                return refuse("--plot-style", o.plot_style + " draws the far field, and " + r.analysis->name +
                                                  " has none (no radiation pattern)");
            if (!r.sweeps.empty())
                return refuse("--plot-style", o.plot_style +
                                                  " draws the far field of one computation: give the swept input "
                                                  "one value");
            job.far_grid = o.far_grid;
            // The field is computed when the plot is written, apart from the run's own point, so
            // the core count has to travel with the job.
            job.threads = o.jobs;
        } else if (!o.cut.empty()) {
            if (!r.analysis->far_field)
                return refuse("--cut", r.analysis->name + " has no far field to cut (no radiation pattern)");
            if (!r.sweeps.empty())
                return refuse("--cut", "cuts the far field of one computation: give the swept input one value");
            if (!o.table.empty()) return refuse("--cut", "draws the far field, not --table " + o.table);
            if (auto s = read_cuts(o.cut, job.cut_phi_deg); !s.ok()) return s;
            // The kind is pattern although job.pattern stays null; write_plot tells this case by
            // cut_phi_deg.
            job.kind = plot_kind::pattern;
            job.threads = o.jobs;
        } else if (auto s = choose_plot(r, o.table, grid_size(r.sweeps), job.kind, job.pattern); !s.ok()) {
            return s;
        }
    }
    if (!job.plot && !o.cut.empty()) return refuse("--cut", "needs --plot FILE");
    // A shard takes interleaved points of the grid, so a curve or a file made from one would have
    // gaps.
    if (job.active() && !o.shard.empty())
        return refuse("--shard", std::string(job.touchstone ? "a Touchstone file" : "a plot") +
                                     " needs the whole sweep in one run");
    // choose_plot limits curves, not points: a frequency sweep of 1,000,001 values is one curve
    // and passes there, and is stopped here. The message names the last sweep.
    if (job.active() && grid_size(r.sweeps) > max_band_points)
        return refuse(r.sweeps.back().name, "sweep has more than " + std::to_string(max_band_points) + " points for " +
                                                (job.touchstone ? "a Touchstone file" : "a plot"));
    return computed();
}

// The far field's rows (theta-major, phi fastest) as the figure's grid.
figures::sphere_figure sphere_plot(const request& r, const std::vector<far_field_row>& rows,
                                   figures::sphere_style style, double range_db) {
    figures::sphere_figure fig;
    fig.title = plot_title(r);
    fig.style = style;
    fig.range_db = range_db;
    for (const auto& row : rows) {
        // A new theta is noted when it differs from the one before, and the phi values are
        // gathered during the first theta only. Rows (0, 0), (0, 90), (2, 0), (2, 90) give theta
        // {0, 2}, phi {0, 90} and four gains. This holds only while rows of one theta follow each
        // other and each theta repeats the same phi values.
        if (fig.theta_deg.empty() || row.theta_deg != fig.theta_deg.back()) fig.theta_deg.push_back(row.theta_deg);
        if (fig.theta_deg.size() == 1) fig.phi_deg.push_back(row.phi_deg);
        fig.gain_dbi.push_back(row.gain_dbi);
    }
    return fig;
}

// --plot-style 3d or map: the far field over the --far-field-step grid, built for the plot.
int write_sphere_plot(const request& r, const band_job& job, int width, int height) {
    const analysis_desc& a = *r.analysis;
    run_options options;
    // Only the field is drawn here; tables were a matter for the run's own computation.
    options.want_tables = false;
    options.threads = job.threads;
    std::vector<far_field_row> rows;
    const engine_status st = far_field_rows(a.far_field->build(r.values, options), job.far_grid, rows);
    // A refusal is told apart first, because it names an input and has its own exit status;
    // whatever else is not ok counts as unsolvable.
    if (st.kind == outcome::refused) return refused(st);
    if (!st.ok()) return fail(exit_unsolvable, "--plot: " + a.name + ": " + st.reason);
    // 40 dB unless --plot-range says otherwise, as there is no pattern table here whose
    // plot_range_db could serve.
    const figures::sphere_figure fig = sphere_plot(r, rows, *job.sphere, job.range_db > 0 ? job.range_db : 40);
    std::string error;
    const bool surface = job.sphere == figures::sphere_style::surface;
    // A size that is not 0, from --plot-size or the PDF page, wins over these defaults: 900 by 800
    // for the surface and 1100 by 640 for the map.
    const std::string bytes = job.figures->sphere(fig, job.format,
                                                  width     ? width
                                                  : surface ? 900
                                                            : 1100,
                                                  height    ? height
                                                  : surface ? 800
                                                            : 640,
                                                  error);
    // An empty string from the renderer means that it failed, with the reason in error.
    if (bytes.empty()) return fail(exit_unsolvable, "--plot: " + error);
    if (!write_file_atomically(job.plot_path, bytes, error)) return fail(exit_io, error);
    return exit_ok;
}

// Draws the plot and writes it through a temporary file; an exit status, or exit_ok.
int write_plot(const request& r, const band_job& job) {
    const figure_writers& figures = *job.figures;
    // take_sample records the status even when needs asks for nothing, so this test also holds for
    // sphere and cut plots.
    bool any = false;
    for (const auto& s : job.samples)
        any = any || s.status.ok();
    if (!any) return fail(exit_unsolvable, "--plot: no point could be computed, nothing to draw");
    std::string error, bytes;
    int width = job.width_px, height = job.height_px;
    // read_plot_size sets both sides or refuses, so a width of 0 means that no size was given at
    // all.
    if (width == 0 && job.format == image_format::pdf) {
        width = a4_width_pt;
        height = a4_height_pt;
    }
    if (job.sphere) return write_sphere_plot(r, job, width, height);
    if (job.kind == plot_kind::impedance) {
        const impedance_figure fig = impedance_plot(r, job.samples);
        bytes = figures.impedance(fig, job.format, width ? width : 1200, height ? height : 640, error);
    } else {
        const bool polar = job.style == pattern_style::polar;
        pattern_figure fig;
        // job.pattern is null when azimuths are given, so they are tested before it is
        // dereferenced.
        if (job.cut_phi_deg.empty()) {
            fig = pattern_plot(r, *job.pattern, job.samples, job.style,
                               job.range_db > 0 ? job.range_db : job.pattern->plot_range_db);
        } else {
            run_options options;
            options.want_tables = false;
            options.threads = job.threads;
            // Puts the cuts straight into fig.cuts; the title, style and range that pattern_plot
            // would have set are filled in below.
            const engine_status st =
                far_field_cuts(r.analysis->far_field->build(r.values, options), job.cut_phi_deg, fig.cuts);
            if (st.kind == outcome::refused) return refused(st);
            if (!st.ok()) return fail(exit_unsolvable, "--cut: " + r.analysis->name + ": " + st.reason);
            fig.title = plot_title(r);
            fig.style = job.style;
            fig.range_db = job.range_db > 0 ? job.range_db : 40;
        }
        // Without a size, a polar plot is 800 by 860 and a rectangular one 1000 by 640.
        bytes = figures.pattern(fig, job.format,
                                width   ? width
                                : polar ? 800
                                        : 1000,
                                height  ? height
                                : polar ? 860
                                        : 640,
                                error);
    }
    if (bytes.empty()) return fail(exit_unsolvable, "--plot: " + error);
    if (!write_file_atomically(job.plot_path, bytes, error)) return fail(exit_io, error);
    return exit_ok;
}

engine_status read_far_field_options(batch_options& o, const request& r) {
    // A sphere plot without a far-field file uses the grid too, so a step is accepted here without
    // --far-field. Whether the analysis has a far field at all is then left to read_band_job.
    if (!o.plot.empty() && (o.plot_style == "3d" || o.plot_style == "map") && o.far_field.empty()) {
        if (!o.far_field_step.empty()) return read_far_field_step(o.far_field_step, o.far_grid);
        return computed();
    }
    if (o.far_field.empty()) {
        if (!o.far_field_step.empty())
            return refuse("--far-field-step", "needs --far-field FILE (or --plot-style 3d or map)");
        return computed();
    }
    const analysis_desc& a = *r.analysis;
    if (!a.far_field) return refuse("--far-field", a.name + " has no far field (no radiation pattern)");
    if (o.format == "nec" || o.format == "snp")
        return refuse("--far-field", "is not written with --format " + o.format);
    if (!o.shard.empty()) return refuse("--far-field", "is not written with --shard");
    // Without a step o.far_grid keeps the values it was made with. One grid serves both the file
    // and a sphere plot of the same run.
    if (!o.far_field_step.empty())
        if (auto s = read_far_field_step(o.far_field_step, o.far_grid); !s.ok()) return s;
    return computed();
}

// The far field of one computation, written through a temporary file; an exit status.
int write_far_field(const request& r, const numeric::input_values& values, const batch_options& o,
                    const std::string& path) {
    const analysis_desc& a = *r.analysis;
    run_options options;
    options.want_tables = false;
    options.threads = o.jobs;
    // Builds the field anew from the inputs, without tables, and does not use the point run_single
    // has computed. That caller has its main output in place by now, so a failure here changes the
    // exit status and leaves that output standing.
    const numeric::far_field_pattern p = a.far_field->build(values, options);
    std::vector<far_field_row> rows;
    const engine_status st = far_field_rows(p, o.far_grid, rows);
    if (st.kind == outcome::refused) return refused(st);
    if (!st.ok()) return fail(exit_unsolvable, "--far-field: " + a.name + ": " + st.reason);
    std::string error;
    if (!write_file_atomically(path, far_field_csv(rows), error)) return fail(exit_io, error);
    return exit_ok;
}

// The tables a run writes or draws from; without them an analysis may leave its costly ones out.
bool wants_tables(const request& r, const batch_options& o, const band_job& job) {
    // Compares o.format with names, so it has to be given the options in which run_request has
    // already filled in the default form. A text run without a sweep asks for tables because its
    // report is the full one; a csv run asks only if --table, --out-dir or a plot needs them.
    const band_needs needs = job.needs();
    const auto impedance = impedance_of(r);
    // An impedance read from the scalar outputs needs no table; a null pattern in needs likewise
    // asks for none.
    const bool impedance_table = needs.impedance && impedance && !impedance->table.empty();
    return o.format == "json" || !o.table.empty() || !o.out_dir.empty() || needs.pattern || impedance_table ||
           (r.sweeps.empty() && o.format == "text");
}

// Computes the one point and writes in a fixed order: the --out-dir files, the main output, the
// plot, then the far field. A refused or unsolvable point returns before the first of these, so it
// leaves no file. A failure further on keeps what was written before it.
int run_single(const request& r, const batch_options& o, const row_shape& shape, band_job& job) {
    const analysis_desc& a = *r.analysis;
    run_options options;
    options.want_files = !o.out_dir.empty();
    options.want_tables = wants_tables(r, o, job);
    options.threads = o.jobs;
    progress_bar bar = progress_start(stderr, 1000, !o.quiet);
    // The bar has 1000 steps, so a fraction of 0.25 moves it to 250. The callback refers to the
    // local bar and must not be used after this function returns.
    options.progress = [&bar](double f) { progress_update(bar, static_cast<size_t>(f * 1000)); };
    const analysis_result result = compute_point(a, r.values, options);
    if (bar.drawn) progress_finish(bar, 1000);
    if (result.status.kind == outcome::refused) return refused(result.status);
    if (result.status.kind == outcome::unsolvable) return fail(exit_unsolvable, a.name + ": " + result.status.reason);
    // Taken for sphere and cut plots as well, though nothing but the status matters to them:
    // write_plot wants at least one sample that is ok.
    if (job.active()) job.samples.push_back(take_sample(r, job.needs(), 0, result));
    std::string text;
    // Reads the sample taken just above, so the two steps cannot change places.
    if (o.format == "s1p")
        text = touchstone_text(r, job.samples);
    else if (o.format == "json")
        text = json_text(result_json(a, r.values, result), 2) + "\n";
    else if (o.format == "csv")
        text = csv_header(r, shape) + csv_rows(r, shape, 0, result);
    else if (shape.table)
        text = text_header(r, shape) + text_rows(r, shape, 0, result);
    else
        text = text_report(a, result);
    std::string error;
    if (!o.out_dir.empty()) {
        std::error_code ec;
        // This form reports through ec instead of throwing. The message comes from the first file
        // that cannot be written into the directory.
        std::filesystem::create_directories(o.out_dir, ec);
        for (const auto& f : result.files)
            if (!write_lines_atomically((std::filesystem::path(o.out_dir) / f.name).string(), f.lines, error))
                return fail(exit_io, error);
    }
    sink s;
    if (!open_sink(o.out_file, s, error)) return fail(exit_io, error);
    if (!put(s, text)) {
        // Drops the unfinished file, so that a cut-off text does not take the place of one that
        // stood there before.
        if (s.to_file) atomic_discard(s.atomic);
        return fail(exit_io, s.error);
    }
    if (!close_sink(s, error)) return fail(exit_io, error);
    // Both are made after the main output has been committed, and the first that fails decides the
    // exit status.
    if (job.plot)
        if (const int e = write_plot(r, job); e != exit_ok) return e;
    if (!o.far_field.empty())
        if (const int e = write_far_field(r, r.values, o, o.far_field); e != exit_ok) return e;
    if (result.warnings.empty()) return exit_ok;
    // Rows and data forms also get a line on standard error, apart from the data; only the first
    // warning is shown there.
    if (o.format != "text" || shape.table)
        std::fprintf(stderr, "miran run: warning: %s\n", warning_text(result.warnings.front()).c_str());
    // --strict changes nothing but the exit status: all output has been written by this point.
    return o.strict ? exit_warned : exit_ok;
}

// Computes part k of n of the grid, the whole of it when both are 1, and hands the rows to the
// sink as run_points delivers them. The first point is computed ahead to find a faulty command
// early; the Touchstone text and the plot wait until every sample is in.
int run_sweep(const request& r, const batch_options& o, const row_shape& shape, int k, int n, band_job& job) {
    const point_range points = shard_points(grid_size(r.sweeps), k, n);
    run_options options;
    // options.threads is not set here: --jobs goes to run_points, which divides the points among
    // the cores, while run_single gives it to its one computation.
    options.want_tables = wants_tables(r, o, job);

    // An input that is not swept and already refused at the first point is a fault of the
    // command, not of some points: refused at once, with nothing written. The point is the
    // sweep's first all the same, not computed twice.
    analysis_result r0;
    // A shard can be empty: with 3 points in 5 parts, some parts get none. There is then no first
    // point to try, and run_points is given null in its place.
    if (points.count > 0) {
        r0 = compute_point(*r.analysis, point_values(r, points.at(0)), options);
        bool swept = false;
        // If the refused input is one of those swept, its other values may still be accepted, so
        // the run goes on and that point counts among the failed.
        for (const auto& axis : r.sweeps)
            swept = swept || axis.name == r0.status.input;
        if (r0.status.kind == outcome::refused && !swept) return refused(r0.status);
    }
    std::string error;
    sink s;
    if (!open_sink(o.out_file, s, error)) return fail(exit_io, error);
    // Stays false once a write has failed. A header that could not be written thus keeps every
    // later row from being tried.
    bool ok = true;
    if (o.format == "csv")
        ok = put(s, csv_header(r, shape));
    else if (o.format == "text")
        ok = put(s, text_header(r, shape));
    progress_bar bar = progress_start(stderr, points.count, !o.quiet);
    progress_update(bar, 0);
    // prepare turns a result into text on the workers, so its functions only read what they share
    // and write to the text they are handed. write, take and progress deal with the sink, the
    // samples and the bar.
    point_handlers h;
    if (o.format == "json")
        h.prepare = [&r](size_t point, const analysis_result& result, std::string& text) {
            text += json_text(point_json(r, point, result));
            text += '\n';
        };
    else if (o.format == "text")
        h.prepare = [&r, &shape](size_t point, const analysis_result& result, std::string& text) {
            text += text_rows(r, shape, point, result);
        };
    else if (o.format != "s1p")
        h.prepare = [&r, &shape](size_t point, const analysis_result& result, std::string& text) {
            append_csv_rows(text, r, shape, point, result);
        };
    // Adds to job.samples without a lock of its own, so it depends on being called for one point
    // at a time. The order does not matter much to the readers, since each sample carries its
    // point number.
    if (job.active())
        h.take = [&](size_t point, const analysis_result& result) {
            job.samples.push_back(take_sample(r, job.needs(), point, result));
        };
    // Counted where the points are prepared, on the workers.
    std::atomic<size_t> warned{0};
    // Wraps the function chosen above, moved into rows, to count warned points first. rows is
    // empty for s1p and is therefore tested. Relaxed order is enough, because the count guards no
    // other data.
    h.prepare = [&warned, rows = std::move(h.prepare)](size_t point, const analysis_result& result, std::string& text) {
        if (!result.warnings.empty()) warned.fetch_add(1, std::memory_order_relaxed);
        if (rows) rows(point, result, text);
    };
    // Returns false from the first failed write on, without calling put again; the reason is kept
    // in s.error.
    h.write = [&](std::string_view text) { return ok = ok && put(s, text); };
    h.progress = [&bar](size_t done) { progress_update(bar, done); };
    // r0 goes along so that the first point, computed above, is taken from there.
    const sweep_outcome done = run_points(r, points, o.jobs, options, h, points.count > 0 ? &r0 : nullptr);
    progress_finish(bar, points.count);
    if (!done.error.empty()) {
        if (s.to_file) atomic_discard(s.atomic);
        return fail(exit_io, done.error);
    }
    // Only now is every sample there, and the lines of the file are sorted by frequency over all
    // points.
    if (ok && o.format == "s1p") ok = put(s, touchstone_text(r, job.samples));
    if (!ok) {
        if (s.to_file) atomic_discard(s.atomic);
        return fail(exit_io, s.error);
    }
    if (!close_sink(s, error)) return fail(exit_io, error);
    if (job.plot)
        if (const int e = write_plot(r, job); e != exit_ok) return e;
    // Failed points outrank warnings in the exit status. The output and the plot have been written
    // all the same, with the points that did succeed.
    if (done.failed)
        return fail(exit_unsolvable,
                    std::to_string(done.failed) + " of " + std::to_string(points.count) +
                        " points could not be computed (" +
                        (o.format == "s1p" ? "named in the file's comments" : "see the status column") + ")");
    if (warned == 0) return exit_ok;
    // The place named depends on the form, because rows, JSON lines and Touchstone comments each
    // carry the warnings in their own way.
    const std::string where = o.format == "json"  ? "their warnings"
                              : o.format == "s1p" ? "the file's comments"
                                                  : "the warnings column";
    std::fprintf(stderr, "miran run: %zu of %zu points carry model warnings (see %s)\n", warned.load(), points.count,
                 where.c_str());
    return o.strict ? exit_warned : exit_ok;
}

// Most frequencies one NEC deck or N-port file sweeps.
constexpr size_t max_file_frequencies = 10'000;

// The frequencies of a file of one geometry: the point's, or freq_ghz swept alone.
engine_status file_frequencies(const request& r, const std::string& format, std::vector<double>& freqs) {
    // Adds to freqs, which should come in empty. Since freq_ghz is the only sweep let through,
    // entry i is also point i of the grid, and run_nport depends on that.
    if (r.sweeps.empty()) {
        freqs.push_back(r.values.number_double("freq_ghz"));
        return computed();
    }
    if (r.sweeps.size() > 1 || r.sweeps[0].name != "freq_ghz")
        return refuse("--sweep", "--format " + format + " is one geometry: it sweeps freq_ghz alone");
    // Tested before the list is filled, so an overlong sweep costs no memory.
    if (r.sweeps[0].count > max_file_frequencies)
        return refuse("--sweep",
                      "--format " + format + " takes at most " + std::to_string(max_file_frequencies) + " frequencies");
    for (size_t i = 0; i < r.sweeps[0].count; ++i)
        freqs.push_back(r.sweeps[0].value(i));
    return computed();
}

// Writes a finished text in one piece to --out or standard output, for the forms that have no rows
// to pass on as they come.
int write_text(const batch_options& o, const std::string& text) {
    std::string error;
    sink s;
    if (!open_sink(o.out_file, s, error)) return fail(exit_io, error);
    if (!put(s, text)) {
        if (s.to_file) atomic_discard(s.atomic);
        return fail(exit_io, s.error);
    }
    return close_sink(s, error) ? exit_ok : fail(exit_io, error);
}

// The analysis's geometry as a NEC-2 deck at its frequency, or its swept frequencies.
int run_nec_deck(const request& r, const batch_options& o) {
    const analysis_desc& a = *r.analysis;
    // nec_deck is a function the analysis may or may not have; one without it is refused before
    // anything is worked out.
    if (!a.nec_deck) return refused(refuse("--format", "nec: " + a.name + " has no wire geometry with a feed"));
    if (!o.plot.empty()) return refused(refuse("--plot", "is not drawn with --format nec"));
    std::vector<double> freqs;
    if (auto st = file_frequencies(r, "nec", freqs); !st.ok()) return refused(st);
    std::string deck;
    // Called once with the whole list of frequencies, unlike run_nport, which computes each
    // frequency by itself. Nothing is written unless it succeeds.
    const engine_status st = a.nec_deck(r.values, freqs, deck);
    if (st.kind == outcome::refused) return refused(st);
    if (!st.ok()) return fail(exit_unsolvable, a.name + ": " + st.reason);
    return write_text(o, deck);
}

// The impedance matrix of an analysis's ports as a Touchstone N-port file over its frequencies.
int run_nport(const request& r, const batch_options& o) {
    const analysis_desc& a = *r.analysis;
    // Looks at the description, not at a result, so an analysis without the table is refused
    // before any computing.
    const auto has_matrix = [&a] {
        for (const auto& t : a.tables)
            if (t.name == "impedance_matrix") return true;
        return false;
    };
    if (!has_matrix()) return refused(refuse("--format", "snp: " + a.name + " has no impedance matrix of ports"));
    if (!o.plot.empty()) return refused(refuse("--plot", "is not drawn with --format snp"));
    std::vector<double> freqs;
    if (auto st = file_frequencies(r, "snp", freqs); !st.ok()) return refused(st);
    // Read once for the whole file: only freq_ghz can be swept here, and every frequency is given
    // against the same reference.
    const double z0 = reference_impedance(a, r.values);
    std::vector<touchstone_nport_point> points;
    size_t ports = 0;
    for (size_t i = 0; i < freqs.size(); ++i) {
        // Without a sweep there is one frequency and the request's own values are the point. A
        // failure at one frequency ends the run with no file, in contrast to run_sweep, which goes
        // on past failed points.
        const analysis_result res = compute_point(a, r.sweeps.empty() ? r.values : point_values(r, i), {});
        if (res.status.kind == outcome::refused) return refused(res.status);
        if (!res.status.ok())
            return fail(exit_unsolvable, a.name + " at " + number_text(freqs[i], false) + " GHz: " + res.status.reason);
        std::vector<std::complex<double>> z;
        // Takes columns 2 and 3 of each row as the real and imaginary part of one entry, in the
        // order the table lists them. The matrix handed to s_from_z is laid out by that order.
        for (const auto& t : res.tables)
            if (t.name == "impedance_matrix")
                for (const auto& row : t.rows)
                    z.emplace_back(row[2], row[3]);
        // The matrix is square, so 16 entries make 4 ports. lround takes up any rounding in the
        // root before the cast.
        ports = static_cast<size_t>(std::lround(std::sqrt(static_cast<double>(z.size()))));
        std::vector<std::complex<double>> sm = s_from_z(z, ports, z0);
        // An empty matrix is how s_from_z says that it could not form S.
        if (sm.empty())
            return fail(exit_unsolvable, a.name + " at " + number_text(freqs[i], false) + " GHz: Z + Z0 is singular");
        points.push_back({freqs[i], std::move(sm)});
    }
    std::string command = "miran run " + a.name;
    for (const auto& g : r.given)
        command += " " + g;
    for (const auto& sw : r.sweeps)
        command += " --sweep " + sw.name + "=" + sw.text;
    const std::vector<std::string> comments = {"MIRAN " + a.title + " (" + a.name + "): S of the " +
                                                   std::to_string(ports) +
                                                   " ports' impedance matrix, S = (Z - Z0)(Z + Z0)^-1",
                                               command + " --format snp"};
    return write_text(o, touchstone_snp(comments, z0, ports, std::move(points)));
}

int run_request(batch_options o, const figure_writers& figures) {
    // --version and --list are answered before the words are looked at, so they work without an
    // analysis and in the company of other options.
    if (o.version) return print(std::string("miran ") + MIRAN_VERSION + "\n");
    if (o.list) {
        return print(o.format == "json" ? json_text(catalog_json(), 2) + "\n" : list_text());
    }
    // --help without an analysis prints the general text; with one it is answered further down,
    // once the analysis is known.
    if (o.words.empty()) {
        if (o.help) return print(std::string(usage) + "\nAnalyses:\n" + list_text());
        return fail(exit_refused, "no analysis named (miran run --list names them)");
    }
    const analysis_desc* a = find_analysis(o.words[0]);
    if (!a) {
        std::vector<std::string> names;
        for (const auto* x : all_analyses())
            names.push_back(x->name);
        const std::string hint = did_you_mean(o.words[0], names);
        return fail(exit_refused,
                    "\"" + o.words[0] + "\" is no analysis" + (hint.empty() ? " (miran run --list names them)" : hint));
    }
    std::vector<std::string> words(o.words.begin() + 1, o.words.end());
    // Swaps the horn analysis for the one that chains it to a reflector, and adds the reflector's
    // inputs to the words. From here on the chain is read, checked and computed like any other
    // analysis.
    if (o.chain_reflector) {
        a = find_feed_reflector_chain(o.words[0]);
        if (!a)
            return refused(
                refuse("--feed-reflector", "\"" + o.words[0] + "\" writes no feed pattern (the horn analyses do)"));
        for (const auto& w : o.feed_reflector)
            if (!w.empty()) words.push_back(w);  // a bare --feed-reflector arrives as one empty word
    }
    // Placed after the swap above, so that --help with --feed-reflector lists the inputs of the
    // chain.
    if (o.help) return print(help_text(*a));
    if (!o.format.empty() && o.format != "text" && o.format != "json" && o.format != "csv" && o.format != "s1p" &&
        o.format != "nec" && o.format != "snp")
        return refused(refuse("--format", "\"" + o.format + "\" is not text, json, csv, s1p, snp or nec" +
                                              did_you_mean(o.format, {"text", "json", "csv", "s1p", "snp", "nec"})));
    // 0, the value without --jobs, passes on unchanged; a number above the cores at hand is
    // lowered below, with a notice, and is not refused.
    if (o.jobs < 0) return refused(refuse("--jobs", "must be at least 1"));
    if (o.jobs > hardware_threads()) {
        std::fprintf(stderr, "miran run: --jobs %d is more than the %d cores this process may run on: %d used\n",
                     o.jobs, hardware_threads(), hardware_threads());
        o.jobs = hardware_threads();
    }
    request r;
    // The order counts: read_input_files works on the values read_request has stored, and
    // read_far_field_options settles o.far_grid before read_band_job copies it.
    if (auto s = read_request(*a, words, o.sweeps, r); !s.ok()) return refused(s);
    if (auto s = read_input_files(*a, r.values); !s.ok()) return refused(s);
    if (auto s = read_far_field_options(o, r); !s.ok()) return refused(s);
    if (!o.far_field.empty() && !r.sweeps.empty())
        return refused(refuse("--far-field", "is the field of one computation: give the swept input one value"));
    // These two write one file in their own format, so they branch off before the row shape and
    // the band job are set up.
    if (o.format == "nec") return run_nec_deck(r, o);
    if (o.format == "snp") return run_nport(r, o);
    row_shape shape;
    // False means that o.table names no table of the analysis; the nearest name is offered from
    // those it has.
    if (!make_row_shape(r, o.table, shape)) {
        std::vector<std::string> tables;
        for (const auto& t : a->tables)
            tables.push_back(t.name);
        return refused(
            refuse("--table", "\"" + o.table + "\" is no table of " + a->name + did_you_mean(o.table, tables)));
    }
    band_job job;
    if (auto s = read_band_job(o, r, job); !s.ok()) return refused(s);
    // Returned before any point is computed or any output opened, so the caller can still supply
    // the drawing functions and start the run over.
    if (job.plot && (!figures.pattern || !figures.impedance || !figures.sphere)) return batch_needs_figures;
    job.figures = &figures;
    if (r.sweeps.empty()) {
        if (!o.shard.empty()) return refused(refuse("--shard", "needs a --sweep to divide"));
        // The default form is filled in on a copy: text for one computation here, csv for a sweep
        // below. Code further on compares format with names and would match none with an empty
        // one.
        batch_options single = o;
        if (single.format.empty()) single.format = "text";
        return run_single(r, single, shape, job);
    }
    // Without --shard the run is part 1 of 1, the whole grid.
    int k = 1, n = 1;
    if (!o.shard.empty())
        if (auto s = read_shard(o.shard, k, n); !s.ok()) return refused(s);
    if (!o.out_dir.empty()) return refused(refuse("--out-dir", "writes the files of one computation, not a sweep"));
    batch_options sweep = o;
    if (sweep.format.empty()) sweep.format = "csv";
    return run_sweep(r, sweep, shape, k, n, job);
}

// A --word that is no option: its message with the nearest option, or empty. CLI11 would
// take it for an extra argument and say so without a hint.
std::string unknown_option(const CLI::App& app, int argc, char** argv) {
    std::vector<std::string> long_options;
    for (const CLI::Option* opt : app.get_options())
        for (const auto& name : opt->get_lnames())
            long_options.push_back("--" + name);
    // Has to run before the parser does. A bare "--" ends the options, and words with a single
    // dash are left to CLI11. The name is cut at the equals sign, so "--jobz=4" is looked up as
    // "--jobz".
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--") break;
        if (!a.starts_with("--")) continue;
        const std::string name(a.substr(0, a.find('=')));
        bool known = false;
        for (const auto& o : long_options)
            known = known || o == name;
        if (!known) return "unknown option " + name + did_you_mean(name, long_options);
    }
    return "";
}

// Counts a sweep of the input as well as a value, so either one overrides the file. Starts at word
// 1 because word 0 is the analysis; apply_config puts an empty word there when the command line
// names none.
bool given_on_command_line(const batch_options& o, const std::string& name) {
    auto names = [&](const std::string& w) { return w.starts_with(name + "="); };
    for (size_t i = 1; i < o.words.size(); ++i)
        if (names(o.words[i])) return true;
    for (const auto& w : o.sweeps)
        if (names(w)) return true;
    return false;
}

// The file's inputs and options where the command line gives none of its own.
engine_status apply_config(const CLI::App& app, batch_options& o) {
    // The command line's words may start with NAME=VALUE: the analysis then comes from the file.
    if (!o.words.empty() && o.words[0].find('=') != std::string::npos) o.words.insert(o.words.begin(), "");
    std::vector<config_entry> entries;
    std::string error;
    if (!read_config_file(o.config, entries, error)) return refuse("--config", error);
    // Kept apart from o.words and o.sweeps until the end: given_on_command_line searches those,
    // and would otherwise take an earlier entry of the file for one of the command line.
    std::vector<std::string> words, sweeps;
    struct text_option {
        const char* name;
        std::string* value;
    };
    // An option that takes text can be set from a file only if it stands in this table; the loop
    // below and the hint for an unknown key both read it.
    const text_option texts[] = {{"format", &o.format},
                                 {"out", &o.out_file},
                                 {"out-dir", &o.out_dir},
                                 {"table", &o.table},
                                 {"shard", &o.shard},
                                 {"plot", &o.plot},
                                 {"plot-style", &o.plot_style},
                                 {"plot-size", &o.plot_size},
                                 {"plot-range", &o.plot_range},
                                 {"far-field", &o.far_field},
                                 {"far-field-step", &o.far_field_step},
                                 {"cut", &o.cut}};
    std::vector<std::string> keys = {"analysis", "jobs", "quiet", "strict"};
    for (const auto& t : texts)
        keys.push_back(t.name);
    for (const auto& e : entries) {
        const std::string where = o.config + ": " + (e.section.empty() ? "" : e.section + ".") + e.key;
        // Refuses a list where a single value belongs. It captures where, so the message names the
        // file, section and key.
        auto one = [&](std::string& out) -> engine_status {
            if (e.values.size() != 1) return refuse("--config", where + " takes one value");
            out = e.values[0];
            return computed();
        };
        if (e.section == "inputs" || e.section == "sweep") {
            // Drops the whole entry: an input swept in the file can be given one value on the
            // command line, and the other way round.
            if (given_on_command_line(o, e.key)) continue;
            std::string joined;
            for (const auto& v : e.values)
                joined += (joined.empty() ? "" : ",") + v;
            // A list under [inputs] is a sweep too: freq_ghz = [1, 2, 3] becomes the sweep
            // freq_ghz=1,2,3, while a single value becomes an ordinary word.
            const bool sweep = e.section == "sweep" || e.values.size() > 1;
            (sweep ? sweeps : words).push_back(e.key + "=" + joined);
            continue;
        }
        // What a `--format json` result holds besides its analysis and inputs.
        if (e.section == "outputs" || e.section == "tables" ||
            (e.section.empty() && (e.key == "status" || e.key == "notes" || e.key == "warnings" || e.key == "point")))
            continue;
        if (!e.section.empty()) {
            const std::string hint = did_you_mean(e.section, {"inputs", "sweep"});
            return refuse("--config", o.config + ": [" + e.section + "] is no section (inputs or sweep)" + hint);
        }
        std::string value;
        if (e.key == "analysis") {
            if (auto s = one(value); !s.ok()) return s;
            // Makes room for the name, then fills it in only if the command line left it empty.
            if (o.words.empty()) o.words.push_back("");
            if (o.words[0].empty()) o.words[0] = value;
            continue;
        }
        if (e.key == "jobs" || e.key == "quiet" || e.key == "strict") {
            if (auto s = one(value); !s.ok()) return s;
            // The command line wins. app.count tells whether the option was given there, which the
            // value alone cannot, as it may equal the default.
            if (app.count("--" + e.key) > 0) continue;
            if (e.key != "jobs") {
                if (value != "true" && value != "false")
                    return refuse("--config", where + " is \"" + value + "\", not true or false");
                (e.key == "quiet" ? o.quiet : o.strict) = value == "true";
            } else if (double n = 0; !read_number(value, n) || n != std::floor(n) || n < 1 || n > 1e6) {
                return refuse("--config", where + " is \"" + value + "\", not a whole number of cores");
            } else {
                // The tests above leave a whole number from 1 to a million, which fits an int.
                // run_request lowers it to the cores at hand.
                o.jobs = static_cast<int>(n);
            }
            continue;
        }
        bool known = false;
        for (const auto& t : texts)
            if (e.key == t.name) {
                known = true;
                // A list is refused even when the command line overrides the option, so a mistake
                // in the file does not go unnoticed.
                if (auto s = one(value); !s.ok()) return s;
                if (app.count(std::string("--") + t.name) == 0) *t.value = value;
            }
        if (!known) {
            const std::string hint = did_you_mean(e.key, keys);
            return refuse("--config", where + " is no option" + (hint.empty() ? " (inputs go in [inputs])" : hint));
        }
    }
    // Tested after the loop, because the analysis may stand anywhere in the file.
    if (o.words.empty() || o.words[0].empty())
        return refuse("--config", o.config + " names no analysis (analysis = \"...\")");
    // Word 0 is the analysis by now, so the file's inputs follow those of the command line.
    o.words.insert(o.words.end(), words.begin(), words.end());
    o.sweeps.insert(o.sweeps.end(), sweeps.begin(), sweeps.end());
    return computed();
}

}  // namespace

int batch_main(int argc, char** argv, const figure_writers& figures) {
    CLI::App app{"miran run", "miran run"};
    // Without arguments this removes CLI11's own help option, which frees --help and -h for the
    // flag below. run_request can then answer with the help of one analysis.
    app.set_help_flag();
    batch_options o;
    app.add_option("words", o.words);
    // An option bound to a vector would otherwise take the words after it as further sweeps: in
    // "--sweep a=1:3:1 b=2" the b=2 has to stay an input.
    app.add_option("--sweep", o.sweeps)->allow_extra_args(false);
    // Takes any number of words, none included; whether it was given at all is read from its count
    // after parsing.
    auto* chain = app.add_option("--feed-reflector", o.feed_reflector)->expected(0, -1);
    app.add_option("--format", o.format);
    app.add_option("--out-dir", o.out_dir);
    app.add_option("--out", o.out_file);
    app.add_option("--table", o.table);
    app.add_option("--shard", o.shard);
    app.add_option("--jobs", o.jobs);
    app.add_option("--plot", o.plot);
    app.add_option("--plot-style", o.plot_style);
    app.add_option("--plot-size", o.plot_size);
    app.add_option("--plot-range", o.plot_range);
    app.add_option("--far-field", o.far_field);
    app.add_option("--far-field-step", o.far_field_step);
    app.add_option("--cut", o.cut);
    app.add_option("--config", o.config);
    app.add_flag("--strict", o.strict);
    app.add_flag("--list", o.list);
    app.add_flag("--help,-h", o.help);
    app.add_flag("--version,-V", o.version);
    app.add_flag("--quiet", o.quiet);
    // Done ahead of the parse so that a misspelt option is answered with the nearest name.
    if (const std::string bad = unknown_option(app, argc, argv); !bad.empty())
        return fail(exit_refused, bad + "\n" + usage_line);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return fail(exit_refused, std::string(e.what()) + "\n" + usage_line);
    }
    // The list of words cannot tell a bare --feed-reflector from one left out, so its presence is
    // kept in a flag of its own.
    o.chain_reflector = chain->count() > 0;
    // An option given an empty value is a slip, not the option left out (a bare
    // --feed-reflector is the horn's chain with no more inputs).
    for (const CLI::Option* opt : app.get_options()) {
        // Flags take no value and have an expected minimum of 0. The remaining options are tested
        // because an empty string would later pass for an option not given.
        if (opt == chain || opt->get_positional() || opt->get_expected_min() == 0) continue;
        for (const auto& value : opt->results())
            if (value.empty()) return refused(refuse(opt->get_name(), "needs a value, not an empty one"));
    }
    // --version and --list need nothing from the file, so a faulty one does not stop them. --help
    // still reads it, because the file may be what names the analysis.
    if (!o.config.empty() && !o.version && !o.list)
        if (auto s = apply_config(app, o); !s.ok()) return refused(s);
    return run_request(o, figures);
}

}  // namespace miran::batch
