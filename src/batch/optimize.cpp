/*
 * Searches the varied inputs of an analysis for the design that best meets a list of goals, and
 * reads the words that state goals, variables and scatters. optimize_design runs one or more
 * independent starts, each handing NLopt a problem scaled to the unit box; the callbacks lead
 * through start_run::eval to evaluate_design, which computes the points, judges the goals and
 * forms one merit to be minimised. The answer is the best design seen along the way by the
 * ordering in better, not the point NLopt returns. Random starts come from draws that depend on
 * their arguments alone, so threads do not affect them.
 */
#include "batch/optimize.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlopt.hpp>
#include <numbers>
#include <stdexcept>

#include "batch/point_runner.h"
#include "batch/suggest.h"
#include "batch/writers.h"
#include "numeric/thread_pool.h"

namespace miran::batch {

using numeric::analysis_desc;
using numeric::analysis_result;
using numeric::computed;
using numeric::engine_status;
using numeric::input_kind;
using numeric::input_values;
using numeric::outcome;
using numeric::read_number;
using numeric::refuse;
using numeric::run_options;

namespace {

std::vector<std::string> output_names(const analysis_desc& a) {
    std::vector<std::string> names;
    for (const auto& o : a.outputs)
        names.push_back(o.name);
    return names;
}

// The candidates for a suggestion when --vary or --scatter names no input: real numbers alone, as
// the other kinds are refused there.
std::vector<std::string> number_input_names(const analysis_desc& a) {
    std::vector<std::string> names;
    for (const auto& in : a.inputs)
        if (in.kind == input_kind::number) names.push_back(in.name);
    return names;
}

// An equality goal is met within this much of its target.
double equal_tolerance(double target) { return 1e-3 * std::max(1.0, std::abs(target)); }

// Inequality goals are sought with this margin inside them, so that the answer meets them
// and not merely the search's own constraint tolerance.
double threshold_margin(double target) { return 1e-4 * std::max(1.0, std::abs(target)); }

// A design that could not be computed, or one whose warnings count, weighs this much more
// than any design that could: the search turns back from it.
constexpr double failed_penalty = 1e6;
constexpr double warned_penalty = penalised_merit;

// Null when the result holds no such name. The pointer leads into r and is good only while r lives
// unchanged.
const numeric::result_value* find_value(const analysis_result& r, const std::string& name) {
    for (const auto& v : r.values)
        if (v.name == name) return &v;
    return nullptr;
}

// The goal's column of a point's table, its one row or every row; false when it is not there.
bool table_values(const analysis_result& r, const design_goal& g, std::vector<double>& out) {
    for (const auto& t : r.tables) {
        if (t.name != g.table) continue;
        // Rows are counted from 1 and 0 stands for the whole column. A row past the table's end
        // reports false, which makes the goal count as not computed.
        if (g.row > t.rows.size() || t.rows.empty()) return false;
        for (size_t i = 0; i < t.rows.size(); ++i)
            if ((g.row == 0 || i + 1 == g.row) && g.column < t.rows[i].size()) out.push_back(t.rows[i][g.column]);
        return true;
    }
    return false;
}

// The splitmix64 mixing step. Unsigned arithmetic wraps by definition, so results agree on all
// platforms; changing a constant would move the random starts that a given seed produces.
uint64_t splitmix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

}  // namespace

namespace {

// TABLE.COLUMN[ROW]: a column of one of the analysis's tables, one row or every row.
engine_status read_table_goal(const analysis_desc& a, std::string name, size_t dot, design_goal& out) {
    // A filled table name is what marks a table goal later: evaluate_design asks for tables
    // because of it, and goal_outcomes reads the table instead of the plain values.
    out.table = name.substr(0, dot);
    name = name.substr(dot + 1);
    // For "gain[2]" the bracket is at 4, the one character between the brackets is read as row 2,
    // and the name shrinks to "gain". Testing for the closing bracket first keeps the length size
    // - br - 2 from wrapping below 0.
    if (const size_t br = name.find('['); br != std::string::npos) {
        double row = 0;
        if (!name.ends_with("]") || !read_number(std::string_view(name).substr(br + 1, name.size() - br - 2), row) ||
            row < 1 || row != std::floor(row) || row > 1e6)
            return refuse("--goal", out.text + ": the row in [ ] is no whole number from 1");
        out.row = static_cast<size_t>(row);
        name.resize(br);
    }
    // The iterator is used only after the test against end() below; the name lists are there for
    // the suggestions in the refusals and, for columns, the lookup.
    const auto t = std::find_if(a.tables.begin(), a.tables.end(),
                                [&](const numeric::table_desc& d) { return d.name == out.table; });
    std::vector<std::string> tables, columns;
    for (const auto& d : a.tables)
        tables.push_back(d.name);
    if (t == a.tables.end())
        return refuse("--goal",
                      out.text + ": \"" + out.table + "\" is no table of " + a.name + did_you_mean(out.table, tables));
    for (const auto& c : t->columns)
        columns.push_back(c.name);
    const auto c = std::find(columns.begin(), columns.end(), name);
    if (c == columns.end())
        return refuse("--goal", out.text + ": \"" + name + "\" is no column of " + a.name + "'s " + out.table +
                                    " table" + did_you_mean(name, columns));
    out.column = static_cast<size_t>(c - columns.begin());
    out.output = name;
    return computed();
}

}  // namespace

// Peels the text from the outside in: weight, then direction or comparison, then mean:, then table
// or output. "s11<=-10@2" gives weight 2, at_most, target -10 and the name "s11".
engine_status read_goal(const analysis_desc& a, std::string_view text, design_goal& out) {
    out = {};
    out.text = std::string(text);
    std::string body(text);
    // The weight comes off first, otherwise the target would be read with the "@" still attached.
    // Without one, the weight keeps the default of design_goal.
    if (const size_t at = body.rfind('@'); at != std::string::npos) {
        if (!read_number(std::string_view(body).substr(at + 1), out.weight) || !(out.weight > 0) ||
            !std::isfinite(out.weight))
            return refuse("--goal", out.text + ": the weight after @ is no number above 0");
        body.resize(at);
    }
    std::string name;
    if (body.starts_with("max:") || body.starts_with("min:")) {
        out.kind = body.starts_with("max:") ? goal_kind::maximize : goal_kind::minimize;
        name = body.substr(4);
    } else {
        // The first comparison sign splits name from value. A single "=" means equality, while "<"
        // and ">" must be followed by "=", which moves the value one character further.
        const size_t op = body.find_first_of("<>=");
        if (op == std::string::npos)
            return refuse("--goal", out.text + ": not max:OUTPUT, min:OUTPUT, OUTPUT=VALUE, OUTPUT<=VALUE or "
                                               "OUTPUT>=VALUE");
        name = body.substr(0, op);
        size_t value_at = op + 1;
        if (body[op] == '=') {
            out.kind = goal_kind::equal;
        } else if (op + 1 < body.size() && body[op + 1] == '=') {
            out.kind = body[op] == '<' ? goal_kind::at_most : goal_kind::at_least;
            value_at = op + 2;
        } else {
            return refuse("--goal", out.text + ": write <= or >=, not " + std::string(1, body[op]));
        }
        if (!read_number(std::string_view(body).substr(value_at), out.target) || !std::isfinite(out.target))
            return refuse("--goal", out.text + ": \"" + body.substr(value_at) + "\" is no number");
    }
    // Stripped after the direction or the comparison, so it works with both: "max:mean:NAME" and
    // "mean:NAME>=3".
    if (name.starts_with("mean:")) {
        out.mean = true;
        name = name.substr(5);
    }
    // A dot decides that the goal reads a table; the rest is looked up there and not among the
    // outputs.
    if (const size_t dot = name.find('.'); dot != std::string::npos) return read_table_goal(a, name, dot, out);
    out.output = name;
    const auto names = output_names(a);
    if (std::find(names.begin(), names.end(), name) == names.end())
        return refuse("--goal", out.text + ": \"" + name + "\" is no output of " + a.name + did_you_mean(name, names) +
                                    " (miran run " + a.name + " --help names them)");
    return computed();
}

// The name and kind are checked before the bounds, so a misspelt input is reported as such even
// when its bounds are wrong as well.
engine_status read_variable(const analysis_desc& a, std::string_view text, design_variable& out) {
    out = {};
    const size_t eq = text.find('=');
    out.name = std::string(text.substr(0, eq));
    const numeric::input_desc* in = a.input(out.name);
    if (!in)
        return refuse("--vary",
                      "\"" + out.name + "\" is no input of " + a.name + did_you_mean(out.name, number_input_names(a)));
    if (in->kind == input_kind::whole)
        return refuse("--vary", out.name + " is a whole number: it stays fixed (give " + out.name + "=VALUE)");
    if (in->kind != input_kind::number)
        return refuse("--vary", out.name + " is no number: only number inputs are varied");
    if (eq == std::string_view::npos)
        return refuse("--vary", out.name + ": give the bounds, " + out.name + "=LO:HI[:START]");
    std::vector<std::string_view> parts;
    // Splits at the colons: "1:5:2" gives the three parts 1, 5 and 2. A text without a colon gives
    // one part and is refused below.
    for (std::string_view rest = text.substr(eq + 1);;) {
        const size_t c = rest.find(':');
        parts.push_back(rest.substr(0, c));
        if (c == std::string_view::npos) break;
        rest = rest.substr(c + 1);
    }
    // The count is tested first because parts[1] exists only from two parts on.
    if (parts.size() < 2 || parts.size() > 3 || !read_number(parts[0], out.lo) || !read_number(parts[1], out.hi) ||
        !std::isfinite(out.lo) || !std::isfinite(out.hi))
        return refuse("--vary", std::string(text) + ": not NAME=LO:HI[:START] with numbers");
    // Strictly below, since start_point and optimize_design divide by hi - lo to scale a value to
    // 0..1.
    if (!(out.lo < out.hi))
        return refuse("--vary", out.name + ": the bounds are reversed or equal (" + std::string(parts[0]) +
                                    " is not below " + std::string(parts[1]) + ")");
    if (parts.size() == 3) {
        // The negated range test also refuses a start that is NaN.
        if (!read_number(parts[2], out.start) || !(out.start >= out.lo && out.start <= out.hi))
            return refuse("--vary", out.name + ": the start " + std::string(parts[2]) + " is not within " +
                                        std::string(parts[0]) + " to " + std::string(parts[1]));
        out.start_given = true;
    } else {
        // The middle of the range: 1:5 starts at 3.
        out.start = 0.5 * (out.lo + out.hi);
    }
    return computed();
}

// Gives one outcome per goal, in the order of the goals, which lets the code below pair the two
// lists by index. Unless a goal asks for the mean, its value is the worst found over the points,
// so a goal is judged across the whole band.
std::vector<goal_outcome> goal_outcomes(const std::vector<design_goal>& goals,
                                        const std::vector<analysis_result>& points) {
    std::vector<goal_outcome> out;
    for (const auto& g : goals) {
        std::vector<double> v;
        bool missing = false;
        for (const auto& p : points) {
            if (!p.status.ok()) {
                missing = true;
            } else if (g.table.empty()) {
                const auto* x = find_value(p, g.output);
                missing = missing || !x;
                if (x) v.push_back(x->value);
            } else {
                missing = missing || !table_values(p, g, v);
            }
        }
        goal_outcome o;
        // One failed point or absent value spoils the goal, even if the others have values. The
        // infinite shortfall is the mark that goal_line, constraint_of and the merit test for.
        if (v.empty() || missing) {
            o.met = false;
            o.shortfall = std::numeric_limits<double>::infinity();
            o.value = v.empty() ? 0 : v.front();
            out.push_back(o);
            continue;
        }
        if (g.mean) {
            double sum = 0;
            for (double x : v)
                sum += x;
            o.value = sum / static_cast<double>(v.size());
        } else if (g.kind == goal_kind::maximize || g.kind == goal_kind::at_least) {
            // The worst for a goal that wants large values is the smallest: 12, 9 and 11 give 9.
            o.value = *std::min_element(v.begin(), v.end());
        } else if (g.kind == goal_kind::minimize || g.kind == goal_kind::at_most) {
            o.value = *std::max_element(v.begin(), v.end());
        } else {
            // The value farthest from the target on either side: with target 50, values 48 and 53
            // give 53 and a shortfall of 3.
            o.value = *std::max_element(v.begin(), v.end(), [&](double p, double q) {
                return std::abs(p - g.target) < std::abs(q - g.target);
            });
        }
        switch (g.kind) {
            case goal_kind::at_least: o.shortfall = std::max(0.0, g.target - o.value); break;
            case goal_kind::at_most: o.shortfall = std::max(0.0, o.value - g.target); break;
            case goal_kind::equal: o.shortfall = std::abs(o.value - g.target); break;
            default: o.shortfall = 0;
        }
        // Maximise and minimise goals have no shortfall, so they count as met once computed. An
        // equality keeps its true distance and is met within the tolerance, 0.05 for a target of
        // 50.
        o.met = g.kind == goal_kind::equal ? o.shortfall <= equal_tolerance(g.target) : o.shortfall == 0;
        out.push_back(o);
    }
    return out;
}

// Needs x in the order of p.variables and at least as long. Inputs that are not varied keep their
// values from the base request.
input_values design_values(const design_problem& p, const std::vector<double>& x) {
    input_values v = p.base.values;
    for (size_t i = 0; i < p.variables.size(); ++i)
        v.numbers[p.variables[i].name] = x[i];
    return v;
}

namespace {

bool has_objective(const design_problem& p) {
    return std::any_of(p.goals.begin(), p.goals.end(), [](const design_goal& g) { return !g.threshold(); });
}
bool has_threshold(const design_problem& p) {
    return std::any_of(p.goals.begin(), p.goals.end(), [](const design_goal& g) { return g.threshold(); });
}

// The part of the merit the maximise and minimise goals make.
double objective(const design_problem& p, const design_eval& e) {
    // Lower is better, so a maximised value enters with a minus sign: a value of 10 with weight 2
    // contributes -20.
    double f = 0;
    for (size_t i = 0; i < p.goals.size(); ++i) {
        const auto& g = p.goals[i];
        if (g.kind == goal_kind::maximize) f -= g.weight * e.goals[i].value;
        if (g.kind == goal_kind::minimize) f += g.weight * e.goals[i].value;
    }
    return f;
}

// Grows with the number of points concerned, so a design that fails at fewer of them ranks ahead:
// one failed point costs 2e6, two cost 3e6. A point with warnings is charged unless warnings are
// allowed.
double penalty(const design_problem& p, const design_eval& e) {
    double f = 0;
    if (e.failed > 0) f += failed_penalty * (1.0 + static_cast<double>(e.failed));
    if (!p.allow_warnings && e.warned > 0) f += warned_penalty * static_cast<double>(e.warned);
    return f;
}

// How far a design is from meeting every threshold: 0 for one that meets them all.
double infeasibility(const design_problem& p, const design_eval& e) {
    // A goal that is met adds nothing, so an equality inside its tolerance does not count against
    // a design although its shortfall is above 0.
    double f = penalty(p, e);
    for (size_t i = 0; i < p.goals.size(); ++i)
        if (p.goals[i].threshold() && !e.goals[i].met) f += p.goals[i].weight * e.goals[i].shortfall;
    return f;
}

// Feasibility comes first and merit settles ties, including two designs that are both infinitely
// far off. Equal designs give false, so the one found earlier is kept.
bool better(const design_problem& p, const design_eval& a, const design_eval& b) {
    const double ia = infeasibility(p, a), ib = infeasibility(p, b);
    if (ia != ib) return ia < ib;
    return a.merit < b.merit;
}

}  // namespace

design_eval evaluate_design(const design_problem& p, const std::vector<double>& x, int jobs) {
    design_eval e;
    e.x = x;
    // A copy, since several starts may evaluate designs from the same problem at once.
    request r = p.base;
    r.values = design_values(p, x);
    run_options options;
    // Tables are asked for only when a goal reads one.
    options.want_tables =
        std::any_of(p.goals.begin(), p.goals.end(), [](const design_goal& g) { return !g.table.empty(); });
    // With one job, as when several starts run side by side, the engine is also held to one
    // thread.
    options.threads = jobs == 1 ? 1 : 0;
    if (r.sweeps.empty()) {
        e.points.push_back(compute_point(*r.analysis, r.values, options));
    } else {
        point_handlers h;
        // Appends without a lock, which relies on run_points handing over the results one at a
        // time.
        h.take = [&e](size_t, const analysis_result& result) { e.points.push_back(result); };
        const size_t n = grid_size(r.sweeps);
        run_points(r, point_range{0, 1, n}, jobs, options, h);
    }
    // A point that failed and also warned is counted in both.
    for (const auto& pt : e.points) {
        if (!pt.status.ok()) ++e.failed;
        if (!pt.warnings.empty()) ++e.warned;
    }
    e.goals = goal_outcomes(p.goals, e.points);
    // The merit: the objective where there is one (its thresholds then constrain it), else
    // the thresholds' weighted squares, smooth for the local method's model.
    double f = 0;
    // With an objective, a missed threshold adds 100 times its weighted shortfall: a maximised 10
    // with a threshold missed by 0.5 gives -10 + 50 = 40. Infinite shortfalls are left out to keep
    // the sum finite.
    if (has_objective(p)) {
        f = objective(p, e);
        if (has_threshold(p))
            for (size_t i = 0; i < p.goals.size(); ++i)
                if (p.goals[i].threshold() && std::isfinite(e.goals[i].shortfall))
                    f += 100 * p.goals[i].weight * e.goals[i].shortfall;
    } else {
        // A shortfall of 0.3 with weight 2 adds 2 x 0.09 = 0.18.
        for (size_t i = 0; i < p.goals.size(); ++i)
            if (std::isfinite(e.goals[i].shortfall))
                f += p.goals[i].weight * e.goals[i].shortfall * e.goals[i].shortfall;
    }
    e.merit = f + penalty(p, e);
    e.feasible = e.failed == 0 && (p.allow_warnings || e.warned == 0) &&
                 std::all_of(e.goals.begin(), e.goals.end(), [](const goal_outcome& o) { return o.met; });
    // The search algorithms compare and model these numbers, so a NaN or infinity is replaced by a
    // large finite merit.
    if (!std::isfinite(e.merit)) e.merit = failed_penalty * 10;
    return e;
}

namespace {

// One start of the search: every evaluation goes through here, the best kept.
struct start_run {
    // Not owned; the problem must outlive the run.
    const design_problem* p = nullptr;
    int jobs = 1;
    int max_evals = 0;
    // Carries over from the global search to the local one, so both draw on the same budget.
    size_t evaluations = 0;
    bool have_best = false;
    design_eval best;
    std::vector<design_eval> history;
    // The merit of the best design after each evaluation. As better puts feasibility ahead of
    // merit, it can rise when a more feasible design takes over.
    std::vector<double> trace;

    // Maps 0..1 onto each variable's range: u = 0.25 in 1 to 5 is 2. The inner clamp catches a
    // step outside the box, the outer one rounding at the ends.
    std::vector<double> to_x(const double* u) const {
        std::vector<double> x(p->variables.size());
        for (size_t i = 0; i < x.size(); ++i) {
            const auto& v = p->variables[i];
            x[i] = std::clamp(v.lo + std::clamp(u[i], 0.0, 1.0) * (v.hi - v.lo), v.lo, v.hi);
        }
        return x;
    }

    // The reference returned points into history and goes stale at the next call, when the vector
    // may move its elements.
    const design_eval& eval(const double* u) {
        design_eval e = evaluate_design(*p, to_x(u), jobs);
        ++evaluations;
        if (!have_best || better(*p, e, best)) {
            // Copied before the points are dropped and e is moved away, so the best design keeps
            // its points even when the history does not.
            best = e;
            have_best = true;
        }
        trace.push_back(best.merit);
        if (!p->keep_history) e.points.clear();
        history.push_back(std::move(e));
        return history.back();
    }
};

// Remembers the last design evaluated, so that the objective and all the constraints at one u cost
// a single run of the analysis.
struct nlopt_context {
    start_run* run;
    bool constrained;
    const design_eval* last = nullptr;
    std::vector<double> last_u;
};

const design_eval& at(nlopt_context& c, unsigned n, const double* u) {
    // An exact comparison is right here: the saving is for repeated calls with the very same u,
    // and a nearby one must be computed afresh. last stays valid because each new evaluation
    // through this context replaces it.
    if (c.last && c.last_u.size() == n && std::equal(c.last_u.begin(), c.last_u.end(), u)) return *c.last;
    c.last = &c.run->eval(u);
    c.last_u.assign(u, u + n);
    return *c.last;
}

double objective_of(unsigned n, const double* u, double* /*grad*/, void* data) {
    auto& c = *static_cast<nlopt_context*>(data);
    // Tested before anything is computed. The exception ends optimize() and is caught in run_local
    // or run_global, which leaves the best design in the run. The gradient argument goes unused,
    // as the algorithms chosen are derivative-free.
    if (static_cast<int>(c.run->evaluations) >= c.run->max_evals) throw nlopt::forced_stop();
    const design_eval& e = at(c, n, u);
    if (!c.constrained) return e.merit;
    // Leaves out the threshold terms that merit contains, since constraint_of hands those to NLopt
    // separately.
    return objective(*c.run->p, e) + penalty(*c.run->p, e);
}

// Ties one constraint to its goal by index. NLopt gets a pointer to it, so it must stay in place
// until the search ends.
struct constraint_data {
    nlopt_context* c;
    size_t goal;
    double sign;  // equality goals: two constraints, above and below
};

// NLopt takes a value of 0 or less as satisfied. For a target of at least 5 the margin is 0.0005,
// so 5.0002 still gives +0.0003 and the search pushes on.
double constraint_of(unsigned n, const double* u, double* /*grad*/, void* data) {
    auto& d = *static_cast<constraint_data*>(data);
    const design_eval& e = at(*d.c, n, u);
    const auto& g = d.c->run->p->goals[d.goal];
    const double v = e.goals[d.goal].value;
    // The goal's value means nothing when it was not computed, so a large finite violation stands
    // in for it.
    if (!std::isfinite(e.goals[d.goal].shortfall)) return 1e6;
    switch (g.kind) {
        case goal_kind::at_least: return g.target - v + threshold_margin(g.target);
        case goal_kind::at_most: return v - g.target + threshold_margin(g.target);
        // The two signs together hold the value within half the tolerance: for target 50 and value
        // 50.01 they give -0.015 and -0.035, both satisfied.
        default: return d.sign * (v - g.target) - 0.5 * equal_tolerance(g.target);
    }
}

void run_local(const design_problem& p, start_run& run, std::vector<double> u, std::string& algorithm) {
    const unsigned n = static_cast<unsigned>(p.variables.size());
    // An objective with thresholds makes the thresholds true constraints. COBYLA accepts these,
    // BOBYQA takes only bounds, hence the choice below.
    const bool constrained = has_objective(p) && has_threshold(p);
    // BOBYQA models the merit by a quadratic, which needs two variables at least.
    const nlopt::algorithm alg = constrained || n < 2 ? nlopt::LN_COBYLA : nlopt::LN_BOBYQA;
    algorithm = alg == nlopt::LN_COBYLA ? "COBYLA" : "BOBYQA";
    nlopt::opt opt(alg, n);
    // Every variable runs over 0..1, so the steps and tolerances here are fractions of its range:
    // the first step of 0.1 is 0.4 for bounds 1 to 5.
    opt.set_lower_bounds(std::vector<double>(n, 0.0));
    opt.set_upper_bounds(std::vector<double>(n, 1.0));
    opt.set_xtol_abs(1e-9);
    // Zero switches this stopping test off in NLopt, so a flat stretch of the merit does not end
    // the search.
    opt.set_ftol_abs(0);
    opt.set_initial_step(std::vector<double>(n, 0.1));
    nlopt_context c{&run, constrained, nullptr, {}};
    opt.set_min_objective(objective_of, &c);
    std::vector<constraint_data> cons;
    if (constrained) {
        for (size_t i = 0; i < p.goals.size(); ++i)
            if (p.goals[i].threshold()) {
                cons.push_back({&c, i, 1});
                if (p.goals[i].kind == goal_kind::equal) cons.push_back({&c, i, -1});
            }
        // A second loop on purpose: NLopt keeps the address of each element, and a push_back after
        // that could move them.
        for (auto& d : cons)
            opt.add_inequality_constraint(constraint_of, &d, 0);
    }
    double f = 0;
    try {
        // The final u and f are not used; the result is what eval has recorded in the run.
        opt.optimize(u, f);
    } catch (const std::exception&) {
        // A stop (the evaluations spent, round-off) keeps the best design seen, as does a normal end.
    }
}

void run_global(const design_problem& p, start_run& run) {
    const unsigned n = static_cast<unsigned>(p.variables.size());
    nlopt::opt opt(nlopt::GN_DIRECT_L, n);
    opt.set_lower_bounds(std::vector<double>(n, 0.0));
    opt.set_upper_bounds(std::vector<double>(n, 1.0));
    opt.set_xtol_abs(1e-6);
    // Unconstrained, so the objective handed over is the full merit, where missed thresholds
    // already weigh in.
    nlopt_context c{&run, false, nullptr, {}};
    opt.set_min_objective(objective_of, &c);
    std::vector<double> u(n, 0.5);
    double f = 0;
    try {
        opt.optimize(u, f);
    } catch (const std::exception&) {
        // Its share of the evaluations spent: the polish starts from the best so far.
    }
}

std::vector<double> start_point(const design_problem& p, int start) {
    std::vector<double> u(p.variables.size());
    for (size_t i = 0; i < u.size(); ++i) {
        const auto& v = p.variables[i];
        // Start 0 is the variable's own start, scaled: 2 in 1 to 5 is 0.25. Later starts are drawn
        // from the seed, the start's number and the variable's index, so they come out the same in
        // whatever order the threads run.
        u[i] = start == 0 ? (v.start - v.lo) / (v.hi - v.lo)
                          : uniform_draw(p.seed, static_cast<uint64_t>(start), static_cast<uint64_t>(i));
    }
    return u;
}

}  // namespace

design_answer optimize_design(const design_problem& p) {
    const int starts = std::max(1, p.starts);
    const int cores = p.jobs > 0 ? usable_jobs(p.jobs) : numeric::hardware_threads();
    // The starts side by side, each on one core; one start spreads its band over the cores.
    const int inner = starts > 1 ? 1 : p.jobs;
    // Sized before the threads start; each start writes to its own slot in both vectors, so no
    // lock is needed.
    std::vector<start_run> runs(static_cast<size_t>(starts));
    std::vector<std::string> algorithms(runs.size());
    const bool global = p.method == search_method::global;
    numeric::parallel_for(starts, std::min(starts, cores), [&](int s, int) {
        start_run& run = runs[static_cast<size_t>(s)];
        run.p = &p;
        run.jobs = inner;
        std::vector<double> u = start_point(p, s);
        if (global) {
            // Half of the budget goes to the global search. The limit is then raised to the whole,
            // and as the count carries on, evaluations that DIRECT-L leaves unspent pass to the
            // local search: if it stops at 600 of 2000, 1400 remain.
            run.max_evals = p.max_evals / 2;
            run_global(p, run);
            // The inverse of to_x: the local search sets out from the best global design. With
            // none evaluated, it keeps the start point.
            if (run.have_best)
                for (size_t i = 0; i < u.size(); ++i) {
                    const auto& v = p.variables[i];
                    u[i] = (run.best.x[i] - v.lo) / (v.hi - v.lo);
                }
        }
        run.max_evals = p.max_evals;
        std::string local;
        run_local(p, run, u, local);
        algorithms[static_cast<size_t>(s)] = global ? "DIRECT-L + " + local : local;
    });
    design_answer answer;
    for (size_t s = 0; s < runs.size(); ++s) {
        answer.evaluations += runs[s].evaluations;
        if (!runs[s].have_best) continue;
        // Walks the starts by number and not in the order they finished, so a tie goes to the
        // lowest one and the answer does not depend on timing.
        if (s == 0 || better(p, runs[s].best, answer.best)) {
            answer.best = runs[s].best;
            answer.best_start = static_cast<int>(s);
        }
    }
    // The choice depends on the problem alone, so it is the same for all starts.
    answer.algorithm = algorithms.front();
    // Moves the traces and histories out, which is why the best design was copied first. The
    // joined history runs start by start.
    for (auto& r : runs) {
        answer.merit_traces.push_back(std::move(r.trace));
        for (auto& e : r.history)
            answer.history.push_back(std::move(e));
    }
    return answer;
}

std::string goal_line(const design_goal& g, const goal_outcome& o) {
    std::string out = g.text;
    // Pads to column 32 with at least two spaces: a goal of 5 characters is followed at 32, one of
    // 40 at 42.
    out.resize(std::max<size_t>(out.size() + 2, 32), ' ');
    const std::string value = number_text(o.value, true);
    // Comes before the other cases because a maximise or minimise goal can also be left
    // uncomputed, and its value must not be printed then.
    if (!std::isfinite(o.shortfall)) return out + "missed: not computed";
    if (!g.threshold()) return out + (g.mean ? "mean " : "") + value;
    if (o.met) return out + "met (" + value + ")";
    return out + "missed by " + number_text(o.shortfall, true) + " (" + value + ")";
}

// Takes the suffixes off from the right, the shape before the percent sign: "5%:normal" sets
// normal, then percent, and leaves 5. The spread stays 5 and is not turned into 0.05.
engine_status read_scatter(const analysis_desc& a, std::string_view text, scatter& out) {
    out = {};
    const size_t eq = text.find('=');
    out.name = std::string(text.substr(0, eq));
    const numeric::input_desc* in = a.input(out.name);
    if (!in)
        return refuse("--scatter",
                      "\"" + out.name + "\" is no input of " + a.name + did_you_mean(out.name, number_input_names(a)));
    if (in->kind != input_kind::number)
        return refuse("--scatter", out.name + " is no real number: only number inputs scatter");
    std::string_view rest = eq == std::string_view::npos ? std::string_view{} : text.substr(eq + 1);
    if (!rest.starts_with("+-")) return refuse("--scatter", std::string(text) + ": not NAME=+-D[%][:normal]");
    rest.remove_prefix(2);
    if (rest.ends_with(":normal")) {
        out.normal = true;
        rest.remove_suffix(7);
    } else if (rest.ends_with(":uniform")) {
        rest.remove_suffix(8);
    }
    if (rest.ends_with('%')) {
        out.percent = true;
        rest.remove_suffix(1);
    }
    // A spread of 0 is accepted; a negative one or NaN is refused.
    if (!read_number(rest, out.spread) || !(out.spread >= 0) || !std::isfinite(out.spread))
        return refuse("--scatter",
                      std::string(text) + ": the spread \"" + std::string(rest) + "\" is no number of at least 0");
    return computed();
}

// Keeps no state: the same seed, k and n give the same number in any thread and any order. The
// arguments are mixed in one after another, so exchanging k and n gives a different draw.
double uniform_draw(uint64_t seed, uint64_t k, uint64_t n) {
    const uint64_t h = splitmix(splitmix(splitmix(seed) ^ k) ^ (n * 0xD1B54A32D192ED03ULL));
    // The top 53 bits, as many as a double holds exactly, scaled to 0 up to but not including 1.
    return static_cast<double>(h >> 11) * 0x1.0p-53;
}

double normal_draw(uint64_t seed, uint64_t k, uint64_t n) {
    // Box-Muller on two draws of their own.
    const double u1 = 1.0 - uniform_draw(seed, k, 2 * n);  // (0, 1]
    // Uses the indices 2n and 2n + 1, so n = 3 takes draws 6 and 7 and n = 4 takes 8 and 9.
    const double u2 = uniform_draw(seed, k, 2 * n + 1);
    // The smallest u1 is 2^-53, so the logarithm stays finite and the result never exceeds about
    // 8.57 in size.
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2);
}

}  // namespace miran::batch
