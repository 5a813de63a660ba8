#pragma once
// A run as other tools take it: the Touchstone file of its input impedance, and its plot
// (a Smith chart beside VSWR and return loss, or the pattern cuts). What these need is
// kept from every point as it comes (a small sample); the file or the figure is made from
// the samples at the end. Pure: the caller writes the text and renders the figure.
#include <complex>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "batch/request.h"
#include "figures/figures.h"

namespace miran::batch {

// As many curves as a plot has colours to tell them apart.
constexpr size_t max_plot_curves = 10;

// What a run keeps of each point.
struct band_needs {
    bool impedance = false;
    const numeric::table_desc* pattern = nullptr;  // the pattern table to keep, if any
};

struct band_row {
    double axis = 0;  // the table's row variable (frequency, angle); 0 for the outputs
    std::complex<double> z_ohm;
    std::complex<double> s11;
};

struct band_sample {
    size_t point = 0;  // in the grid, from 0
    numeric::engine_status status;
    std::string warnings;  // the codes of its model warnings; empty: none
    std::vector<band_row> rows;
    std::vector<double> without_impedance;  // the axis of rows marked as having none
    std::vector<std::vector<double>> pattern;
    std::vector<double> panels;  // the impedance's further panels' outputs, in their order
};

// Where this run's input impedance lies: the analysis's own description, or its outputs along
// the point input when that is given above 0 or swept (a patch at freq_ghz); none without one.
std::optional<numeric::impedance_desc> impedance_of(const request& r);

band_sample take_sample(const request& r, const band_needs& needs, size_t point,
                        const numeric::analysis_result& result);

// --format s1p: refused unless the analysis has an input impedance against frequency and no
// input but its frequency is swept. A patch's impedance table is a band of its own: one
// computation gives its rows, a sweep of the centre frequency the rows of every point.
numeric::engine_status check_touchstone(const request& r, const std::string& table);
// Comments naming the analysis, the command and every input, the option line, then one line
// per frequency, increasing (a frequency that repeats is written once). Points that failed
// and rows without an impedance are named in comments and left out.
std::string touchstone_text(const request& r, const std::vector<band_sample>& samples);

enum class plot_kind { impedance, pattern };
// What --plot draws: the table --table names (the impedance or a pattern); else the
// impedance when it spans a band (a sweep, or a table of its own), else the pattern cuts,
// else the impedance of one computation. Refused when there is nothing to plot, or more
// curves to overlay than max_plot_curves (`points`: the grid's size).
numeric::engine_status choose_plot(const request& r, const std::string& table, size_t points, plot_kind& kind,
                                   const numeric::table_desc*& pattern);

// The analysis and the inputs given, as the command named them.
std::string plot_title(const request& r);
// One curve per value of the swept inputs other than the x axis: the frequency when it is
// swept (a patch's table frequencies, merged over a swept centre), else the table's angle,
// else the last sweep.
figures::impedance_figure impedance_plot(const request& r, const std::vector<band_sample>& samples);
// Every cut of every point: one colour per point of a sweep, one line style per plane.
figures::pattern_figure pattern_plot(const request& r, const numeric::table_desc& pattern,
                                     const std::vector<band_sample>& samples, figures::pattern_style style,
                                     double range_db);

}  // namespace miran::batch
