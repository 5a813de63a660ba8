#pragma once
// `miran optimize ...` and `miran tolerance ...`: argv as after `miran`. Exit statuses 0 every
// goal met, 1 an output not written, 2 refused, 3 a goal missed (named on standard error).
#include <string>
#include <vector>

#include "batch/batch_main.h"
#include "figures/figures.h"
#include "numeric/analysis_catalog.h"

namespace miran::batch {

// What the two commands read from their command line, and what miran.optimize and
// miran.tolerance hand them in the same words.
struct design_options {
    std::vector<std::string> words;  // the analysis, then NAME=VALUE
    std::vector<std::string> vary;
    std::vector<std::string> goals;
    std::vector<std::string> scatters;
    std::string band;
    std::string method = "local";
    std::string format = "text";
    std::string out_dir;
    std::string plot;
    int starts = 1;
    long long seed = 1;
    int max_evals = 2000;
    int samples = 1000;
    int jobs = 0;
    bool allow_warnings = false;
    bool help = false;
};

// A run's outcome before anything is printed or written.
struct design_report {
    int status = exit_ok;            // exit_ok, exit_refused (refusal) or exit_unsolvable (missed)
    numeric::engine_status refusal;  // with exit_refused
    std::string missed;              // with exit_unsolvable: the goal missed and by how much
    std::string json;                // the answer as --format json prints it
    std::string text;                // as --format text prints it
    std::string csv;                 // with out_dir: history.csv or samples.csv
    figures::chart_figure figure;    // with plot
};

design_report run_optimize(const design_options& o);
design_report run_tolerance(const design_options& o);

int optimize_main(int argc, char** argv, const figure_writers& figures);
int tolerance_main(int argc, char** argv, const figure_writers& figures);

}  // namespace miran::batch
