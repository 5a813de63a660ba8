#pragma once
// Design to a goal: goals on an analysis's outputs, inputs varied between bounds, the
// merit of one design over a band, and the search for the best (NLopt), in seeded starts
// run side by side whose answer does not depend on the cores. Also the Monte Carlo of a
// design's scattered inputs. Nothing here writes: the callers print and file the answers.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "batch/request.h"

namespace miran::batch {

enum class goal_kind { maximize, minimize, equal, at_most, at_least };

struct design_goal {
    std::string text;    // as typed: forward_gain_db>=20@2
    std::string output;  // forward_gain_db
    std::string table;   // a table's column (impedance.zin_re_ohm): empty for an output
    size_t row = 0;      // that table's row, from 1; 0: every row (the worst counts)
    size_t column = 0;   // the column's place in its table
    goal_kind kind = goal_kind::maximize;
    bool mean = false;  // on the band's mean, not its worst point
    double target = 0;
    double weight = 1;
    bool threshold() const { return kind != goal_kind::maximize && kind != goal_kind::minimize; }
};

// max:OUTPUT, min:OUTPUT, OUTPUT=VALUE, OUTPUT<=VALUE, OUTPUT>=VALUE, each with @WEIGHT;
// OUTPUT may be mean:OUTPUT, or TABLE.COLUMN[ROW] (every row without [ROW]). An unknown
// output is refused naming it.
numeric::engine_status read_goal(const numeric::analysis_desc& a, std::string_view text, design_goal& out);

struct design_variable {
    std::string name;
    double lo = 0, hi = 0;
    double start = 0;
    bool start_given = false;
};

// NAME=LO:HI[:START]: a number input (whole-number, choice and text inputs are refused),
// LO < HI, START within them.
numeric::engine_status read_variable(const numeric::analysis_desc& a, std::string_view text, design_variable& out);

// The value a goal sees of one design over its band points (the worst, or the mean), and
// how far it is from being met (0: met; maximise and minimise goals are always met).
struct goal_outcome {
    double value = 0;
    double shortfall = 0;
    bool met = true;
};

// One design computed at every band point.
struct design_eval {
    std::vector<double> x;                         // the variables' values
    std::vector<numeric::analysis_result> points;  // one per band point
    std::vector<goal_outcome> goals;
    size_t warned = 0;      // band points whose result carries a model warning
    size_t failed = 0;      // band points that could not be computed
    double merit = 0;       // lower is better
    bool feasible = false;  // every threshold met, nothing failed, no warning counted
};

enum class search_method { local, global };

struct design_problem {
    request base;  // every input, the variables at their starts; sweeps: the band
    std::vector<design_variable> variables;
    std::vector<design_goal> goals;
    search_method method = search_method::local;
    int starts = 1;
    uint64_t seed = 1;
    int max_evals = 2000;  // per start
    bool allow_warnings = false;
    bool keep_history = false;
    int jobs = 0;  // cores; 0: all this process may run on
};

struct design_answer {
    design_eval best;
    std::string algorithm;  // "BOBYQA", "COBYLA", "DIRECT-L + BOBYQA", ...
    size_t evaluations = 0;
    int best_start = 0;
    // Every evaluation, starts in order, each in its order (their band points with keep_history).
    std::vector<design_eval> history;
    std::vector<std::vector<double>> merit_traces;  // a start's best merit so far after each evaluation
};

// A merit at least this high carries the penalty of a failed point or a counted warning.
constexpr double penalised_merit = 1e4;

// The inputs with the variables at x.
numeric::input_values design_values(const design_problem& p, const std::vector<double>& x);
// One design: every band point computed, each goal's outcome and the merit.
design_eval evaluate_design(const design_problem& p, const std::vector<double>& x, int jobs);
design_answer optimize_design(const design_problem& p);

// A design's outcome against its goals as one line each: "vswr<=1.5  met (1.32)".
std::string goal_line(const design_goal& g, const goal_outcome& o);

// The goals' outcomes over one design's band points, without the merit.
std::vector<goal_outcome> goal_outcomes(const std::vector<design_goal>& goals,
                                        const std::vector<numeric::analysis_result>& points);

// Monte Carlo: NAME=+-D[%][:normal].
struct scatter {
    std::string name;
    double spread = 0;  // the half-width (uniform) or standard deviation (normal)
    bool percent = false;
    bool normal = false;
};
numeric::engine_status read_scatter(const numeric::analysis_desc& a, std::string_view text, scatter& out);

// A uniform number in [0, 1) and a normal one from a seeded counter, the same on every
// machine: sample k of a run draws only from (seed, k), so the samples do not depend on the cores.
double uniform_draw(uint64_t seed, uint64_t k, uint64_t n);
double normal_draw(uint64_t seed, uint64_t k, uint64_t n);

}  // namespace miran::batch
