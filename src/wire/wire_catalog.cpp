/*
 * Builds the descriptions of the wire antenna analyses and holds the code that turns named input
 * values into solver inputs and solver results back into named outputs. A run goes from a reader
 * ending in _of, through environment_of where ground or metal matter, to a solve function and then
 * into an analysis_result. with_convergence wraps such runs and repeats them at other mode counts.
 * The _radiating variants also hand over the solved modes for add_far_field, while the nec_
 * builders lay out the same geometry as a NEC model. build fills the descriptions in an order that
 * matters, because the add_ helpers extend or copy what is already set. wire_catalog keeps the
 * result for the life of the program, and the screens take their starting values from it.
 */
#include "wire/wire_catalog.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <string>
#include <vector>

#include "lines/line_calculators.h"
#include "numeric/dense_solve.h"
#include "numeric/format.h"
#include "numeric/reflection.h"
#include "wire/infinite_array.h"
#include "wire/lpda.h"
#include "wire/lpda_moment.h"
#include "wire/nec_deck.h"
#include "wire/pws_kernel.h"
#include "wire/wire_solutions.h"
#include "wire/wire_status.h"

namespace miran::wire {

using lines::conductor_names;
using lines::named_conductivity;
using numeric::add_reflection;
using numeric::add_reflection_columns;
using numeric::analysis_desc;
using numeric::analysis_result;
using numeric::catalog_default;
using numeric::check_limit;
using numeric::choice_input;
using numeric::computed;
using numeric::engine_status;
using numeric::envelope_limit;
using numeric::input_desc;
using numeric::input_values;
using numeric::number_input;
using numeric::output;
using numeric::output_desc;
using numeric::pattern_lines;
using numeric::read_number;
using numeric::refuse;
using numeric::run_options;
using numeric::table_desc;
using numeric::text_input;
using numeric::whole_input;
using numeric::with_default_note;
using numeric::word_number;

namespace {

// The estimate modes=auto asks for, and beyond which converge=yes warns.
const envelope_limit& convergence_limit() {
    // One object serves two purposes: with_convergence reads its limit to stop the modes=auto
    // search and passes it to check_limit for the warning. Changing the 1 moves both together, but
    // the "under 1 %" in the texts here and in add_convergence has to be changed by hand.
    static const envelope_limit l{
        "modes_unconverged",
        "change of the input impedance against a finer centre-fed mode count, percent",
        true,
        1,
        {"modes"},
        "More modes still move the input impedance by more than 1 %: the result has not converged.",
        "the estimate itself (converge=yes); docs/validation.md compares the counts with nec2c's segments"};
    return l;
}

// The largest centre-fed (odd) count within `most`.
int odd_at_most(int most) { return most % 2 != 0 ? most : most - 1; }

using wire_run = analysis_result (*)(const input_values&, const run_options&);
// The most modes per wire an analysis takes for these inputs.
using mode_limit = int (*)(const input_values&);

// A linear search by output name; the first match wins. An output that the run did not set gives
// `none`, so callers choose a fallback that suits their arithmetic.
double value_or(const analysis_result& r, const std::string& name, double none) {
    for (const auto& v : r.values)
        if (v.name == name) return v.value;
    return none;
}

// converge=yes: the change of the input impedance (and gain) against the analysis at a finer
// centre-fed count, 2 modes + 1 within the limit (at the limit, against the coarser count
// whose finer it is). modes=auto: the smallest centre-fed count whose change is under 1 %.
analysis_result with_convergence(const input_values& in, const run_options& opt, wire_run run, mode_limit most,
                                 const std::string& gain) {
    // The word auto travels as the number word_number, so this exact comparison is what tells it
    // from a typed count. It has to be replaced by a real count before a run sees it.
    const bool automatic = in.number_double("modes") == word_number;
    // When neither feature is asked for, the analysis runs once and unchanged, without the extra
    // outputs that add_convergence declares.
    if (!automatic && in.text("converge") != "yes") return run(in, opt);
    // An odd count puts a mode at the centre of the wire. A Yagi with 4 directors, for example,
    // may take 35 / 6 = 5 modes, so top is 5; with 10 directors 35 / 12 = 2 and top is 1.
    const int top = odd_at_most(most(in));
    // A limit function returns 0 when its inputs allow no mode at all. odd_at_most then gives -1,
    // and the request is refused here before a solve is tried.
    if (top < 1) {
        analysis_result r;
        r.status = refuse("modes", "leaves no mode per wire within the analysis's limit");
        return r;
    }
    // The trial runs report no progress; otherwise the caller's bar would run to its end and start
    // again once for each count tried.
    run_options quiet = opt;
    quiet.progress = nullptr;
    // Results by mode count, so that a count solved as the finer partner of one step is not solved
    // again when the search reaches it. The references that `at` returns must survive later
    // insertions, because `change` holds two at once; std::map guarantees that.
    std::map<int, analysis_result> done;
    auto at = [&](int n) -> const analysis_result& {
        auto it = done.find(n);
        if (it != done.end()) return it->second;
        // The run called here is the plain one, which takes no notice of converge, so only the
        // mode count has to be replaced in the copy.
        input_values v = in;
        v.numbers["modes"] = n;
        // The LPDA's check across its band is the chosen count's alone.
        if (auto b = v.texts.find("band_check"); b != v.texts.end()) b->second = "no";
        return done.emplace(n, run(v, quiet)).first->second;
    };
    auto other_of = [top](int n) {
        // 2n + 1 is odd for whatever n is given, so the partner is centre-fed too. With top = 31,
        // 7 compares with 15 and 15 with 31; 31 has nothing finer and falls back to 15. With top =
        // 5, 3 compares with 5, and 5 with 1. When top is 1 the partner of 1 is 1 itself, which
        // `change` reports as no estimate.
        const int finer = std::min(2 * n + 1, top);
        return finer > n ? finer : std::max(1, odd_at_most((n - 1) / 2));
    };
    // Percent; negative when either count has no impedance.
    auto change = [&](int n, int m, double& ohm) {
        // The change is the distance between the two impedances in the complex plane, relative to
        // the size of the second. With 73 + j42 ohm against 73 + j43 ohm the distance is 1 ohm and
        // the size about 84.7 ohm, so the change is about 1.18 %, just over the limit.
        const analysis_result &a = at(n), &b = at(m);
        // Comparing a count with itself would give a perfect 0 %, so it is reported as no
        // estimate. On these early returns `ohm` is left as it was; callers use it only when the
        // percentage is not negative.
        if (!a.status.ok() || !b.status.ok() || n == m) return -1.0;
        const double dr = value_or(a, "zin_re_ohm", 0) - value_or(b, "zin_re_ohm", 0);
        const double dx = value_or(a, "zin_im_ohm", 0) - value_or(b, "zin_im_ohm", 0);
        ohm = std::hypot(dr, dx);
        const double mag = std::hypot(value_or(b, "zin_re_ohm", 0), value_or(b, "zin_im_ohm", 0));
        // A partner impedance of exactly zero would make the ratio meaningless, so it too counts
        // as no estimate.
        return mag > 0 ? 100 * ohm / mag : -1.0;
    };
    int n = automatic ? 1 : static_cast<int>(in.number("modes"));
    double ohm = 0, percent = -1;
    if (automatic) {
        // Tries 1, 3, 5 and so on up to top, and stops at the first count that changes by less
        // than the limit. If none does, n ends at top with the change against its coarser partner,
        // and the check_limit below then warns. A failed solve ends the search at that count, and
        // the final run hands its status to the caller.
        for (int m = 1; m <= top; m += 2) {
            n = m;
            if (!at(m).status.ok()) break;
            percent = change(m, other_of(m), ohm);
            if (percent >= 0 && percent < convergence_limit().limit) break;
        }
    } else if (at(n).status.ok()) {
        percent = change(n, other_of(n), ohm);
    }
    // The chosen count again with the caller's progress and files.
    input_values chosen = in;
    // The trials ran without progress and, for the LPDA, without the band check, so a cached
    // result would lack part of what the caller asked for. The chosen count is therefore solved
    // once more.
    chosen.numbers["modes"] = n;
    analysis_result r = run(chosen, opt);
    // Without an estimate the analysis's own result is still returned; only the comparison outputs
    // are missing.
    if (!r.status.ok() || percent < 0) return r;
    const int other = other_of(n);
    r.set("modes_used", static_cast<float>(n));
    r.set("compared_modes", static_cast<float>(other));
    r.set_double("zin_change_ohm", ohm);
    r.set_double("zin_change_percent", percent);
    // `gain` names the output to compare and is empty for analyses that have none. Both counts are
    // in the cache by now, since a percentage that is not negative needs both, so these lookups
    // start no new solve.
    if (!gain.empty())
        r.set_double("gain_change_db", std::fabs(value_or(at(n), gain, 0) - value_or(at(other), gain, 0)));
    // With modes=auto this warns only if the search reached the top count unconverged; with
    // converge=yes it judges the count that was typed.
    check_limit(r.warnings, convergence_limit(), percent);
    return r;
}

// The inputs and outputs converge=yes and modes=auto add to a wire analysis.
void add_convergence(analysis_desc& a, bool gain) {
    // Looks for an input called modes to extend, so the description's inputs have to be filled in
    // before this call. The envelope has to be assigned before it as well, because a later
    // assignment would drop the limit appended at the end.
    for (auto& i : a.inputs)
        if (i.name == "modes") {
            i.word = "auto";
            i.range += "; auto: the fewest centre-fed modes whose convergence estimate is under 1 %";
        }
    a.inputs.push_back(choice_input(
        "converge", "estimate the discretisation error against a finer centre-fed mode count", {"no", "yes"}, "no"));
    a.outputs.push_back(output("modes_used", "", "modes per wire computed (converge=yes, modes=auto)", "##"));
    a.outputs.push_back(output("compared_modes", "", "the mode count the estimate compares with", "##"));
    a.outputs.push_back(output("zin_change_ohm", "ohm", "input impedance change against it", "####.##"));
    a.outputs.push_back(output("zin_change_percent", "%", "the same in percent", "###.##"));
    // `gain` has to agree with the gain name that the run wrapper passes to with_convergence: true
    // where it names an output, false where it is empty.
    if (gain) a.outputs.push_back(output("gain_change_db", "dB", "gain change against it", "##.##"));
    a.envelope.push_back(convergence_limit());
}

// A single wire has a fixed limit; the unused parameter is there so that the function fits
// mode_limit.
int straight_wire_most(const input_values&) { return max_straight_wire_modes; }

// "MODE:RE,IM;MODE:RE,IM": the lumped loads of a straight wire, ohms, by mode.
// Only the text's form is read here; the engine checks the values.
engine_status parse_loads(const std::string& text, int modes, std::vector<complex_f>& loads) {
    // The list is indexed by mode number from 1, so it has modes + 1 entries and entry 0 stays
    // unused. With 7 modes, "3:50,0;5:0,-100" sets loads[3] to 50 ohm and loads[5] to -j100 ohm
    // and leaves the others at zero.
    loads.assign(static_cast<size_t>(modes + 1), complex_f{});
    // Kept apart from the values because a load of 0,0 is a legal entry and could not be told from
    // a mode that was not mentioned.
    std::vector<bool> given(static_cast<size_t>(modes + 1), false);
    // "none", as the help gives it, is no loads.
    const size_t first = text.find_first_not_of(' ');
    // Spaces around the word are allowed, but anything else after it is not: "nonex" goes on to
    // the item reader and is refused there for its missing colon.
    if (first != std::string::npos && text.compare(first, 4, "none") == 0 &&
        text.find_first_not_of(' ', first + 4) == std::string::npos)
        return computed();
    size_t pos = 0;
    // Empty text skips the loop and leaves the loads at zero. After the last item pos is one past
    // the length of the text, which also ends the loop.
    while (pos < text.size()) {
        size_t end = text.find(';', pos);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(pos, end - pos);
        pos = end + 1;
        // Blank items are passed over, so a trailing semicolon or two in a row do no harm.
        if (item.find_first_not_of(' ') == std::string::npos) continue;
        const size_t colon = item.find(':');
        // The comma is searched for only after the colon. In "1,2:3" the one comma comes first, so
        // none is found and the item is refused instead of being cut in the wrong place.
        const size_t comma = item.find(',', colon == std::string::npos ? 0 : colon);
        if (colon == std::string::npos || comma == std::string::npos)
            return refuse("loads", "\"" + item + "\" is not MODE:RE,IM");
        double mode = 0, re = 0, im = 0;
        // The three pieces are the text before the colon, between colon and comma, and after the
        // comma. One that is not a number refuses the whole item, and the message quotes the item
        // as typed.
        if (!read_number(item.substr(0, colon), mode) || !read_number(item.substr(colon + 1, comma - colon - 1), re) ||
            !read_number(item.substr(comma + 1), im))
            return refuse("loads", "\"" + item + "\" is not MODE:RE,IM");
        // Written as a negated condition so that NaN is refused too, along with 2.5, 0 and counts
        // above modes. It has to come before the cast and the indexing below, which rely on a
        // whole number from 1 to modes.
        if (!(mode >= 1 && mode <= modes && mode == std::floor(mode)))
            return refuse("loads",
                          "mode " + item.substr(0, colon) + " is not one of the " + std::to_string(modes) + " modes");
        const size_t m = static_cast<size_t>(mode);
        // A repeated mode is refused: neither adding the two loads nor keeping the last would be
        // an obvious meaning.
        if (given[m]) return refuse("loads", "mode " + std::to_string(m) + " is given twice");
        given[m] = true;
        loads[m] = {static_cast<float>(re), static_cast<float>(im)};
    }
    return computed();
}

// The mode count as typed, when it is one the loads can be read against.
int modes_for_loads(const input_values& in, int most) {
    // A count outside 1 to `most` gives 0. parse_loads then has no mode to accept, so an empty
    // load list still passes while an entry such as "1:50,0" is refused.
    const float modes = in.number("modes");
    return modes >= 1 && modes <= static_cast<float>(most) ? static_cast<int>(modes) : 0;
}

// Shared by the dipole and its radar cross section. straight_wire_of reads these values back by
// the same names, so a name changed here must be changed there.
std::vector<input_desc> straight_wire_inputs() {
    return {
        number_input("freq_ghz", "GHz", "frequency", 0, "> 0", true),
        number_input("length_cm", "cm", "dipole length", 0, "> 0", true),
        number_input("radius_cm", "cm", "dipole radius", 0, "> 0", true),
        whole_input("modes", "number of PWS modes", 1, "1 to 31"),
    };
}

template <class T>
void append(std::vector<T>& to, const std::vector<T>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// The ground under horizontal elements and, where `metal`, the wires' conductor.
std::vector<input_desc> environment_inputs(bool metal) {
    // `metal` must match the flag given to environment_of for the same analysis: with true, that
    // function reads the two conductor inputs, which exist only if they were added here.
    std::vector<input_desc> v = {
        choice_input("ground", "perfect ground plane under the horizontal elements", {"none", "perfect"}, "none"),
        number_input("height_cm", "cm", "height of the elements above the ground (ground=perfect)", 0,
                     "above the wire radius (ground=perfect)"),
    };
    if (!metal) return v;
    // "perfect" comes first and is the default. The other names are those of the line calculators,
    // whose named_conductivity later turns the chosen name into a number.
    std::vector<std::string> metals = {"perfect"};
    for (const std::string& name : conductor_names())
        metals.push_back(name);
    v.push_back(choice_input("conductor", "the wires' metal (skin-effect loss)", metals, "perfect"));
    v.push_back(number_input("conductivity_s_per_m", "S/m", "conductivity of conductor=other", 0,
                             "> 0 (with conductor=other)"));
    return v;
}

// Translates the ground and conductor inputs for both the solvers and the NEC builders, so a deck
// describes the same surroundings as the run. With a perfect conductor the conductivity is left at
// the structure's own default.
engine_status environment_of(const input_values& in, bool metal, wire_environment& env) {
    env.ground = in.text("ground") == "perfect";
    // Without a ground plane a typed height is ignored and set to zero.
    env.height_cm = env.ground ? in.number("height_cm") : 0.0f;
    if (!metal) return computed();
    const std::string& name = in.text("conductor");
    if (name == "other") {
        env.conductivity_s_per_m = in.number("conductivity_s_per_m");
        // The negated comparison refuses zero, negative numbers and NaN; the second test is needed
        // for infinity, which passes the first.
        if (!(env.conductivity_s_per_m > 0) || !std::isfinite(env.conductivity_s_per_m))
            return refuse("conductivity_s_per_m", "must be positive and finite with conductor=other");
    } else if (name != "perfect") {
        env.conductivity_s_per_m = named_conductivity(name);
    }
    return computed();
}

// The take-off angle, the gain there and the cut, over ground.
void add_elevation(analysis_result& r, const wire_environment& env, const elevation_result& e) {
    // In free space there is no take-off angle, so the two outputs are left unset and no elevation
    // row is added.
    if (!env.ground) return;
    r.set_double("takeoff_deg", e.takeoff_deg);
    r.set_double("peak_gain_dbi", e.peak_gain_dbi);
    // The order of the numbers in a row has to follow the columns of elevation_table: elevation,
    // level, gain. The three lists are read with one index and must be equally long.
    auto& t = r.table("elevation");
    for (size_t i = 0; i < e.elevation_deg.size(); ++i)
        t.rows.push_back({e.elevation_deg[i], e.level_db[i], e.gain_dbi[i]});
}

std::vector<output_desc> elevation_outputs() {
    return {
        output("takeoff_deg", "deg", "take-off angle: elevation of the largest gain (ground=perfect)", "##.#"),
        output("peak_gain_dbi", "dBi", "gain at the take-off angle (ground=perfect)", "##.##"),
    };
}

table_desc elevation_table(const std::string& plane) {
    return {"elevation",
            "vertical cut through the main beam, " + plane + ", over the ground (ground=perfect)",
            {output("elevation_deg", "deg", "elevation", "##"), output("level_db", "dB", "level", "###.##"),
             output("gain_dbi", "dBi", "gain", "###.##")}};
}

input_desc loads_input() {
    return text_input("loads", "ohm", "lumped loads, by mode", "", "MODE:RE,IM[;MODE:RE,IM...] (none: no loads)");
}

// The mode count stays the float that was typed, so that straight_wire_status can judge it before
// dipole_from_typed makes a whole number of it.
straight_wire_typed straight_wire_of(const input_values& in) {
    return {in.number("freq_ghz"), in.number("length_cm"), in.number("radius_cm"), in.number("modes")};
}

// Each run also hands over its solved modes where asked, for the far field.
analysis_result run_dipole_radiating(const input_values& in, const run_options& opt, wire_radiator* radiator) {
    analysis_result r;
    const straight_wire_typed w = straight_wire_of(in);
    // The initialiser of the if stores the status in the result and the condition then tests it,
    // so an early return already carries its reason. The other runs use the same form.
    if (r.status = straight_wire_status(w.freq_ghz, w.length_cm, w.radius_cm, w.modes); !r.status.ok()) return r;
    const float generator = in.number("generator");
    // 0 means that no generator mode was given. It is passed on as an empty optional, for which
    // dipole_from_typed picks the centre mode.
    dipole_input d = dipole_from_typed(w, generator == 0 ? std::nullopt : std::optional<float>(generator));
    const int n = d.modes;
    // The loads can be read only after the mode count is a whole number, since their list is sized
    // and checked by it.
    if (r.status = parse_loads(in.text("loads"), n, d.loads_ohm); !r.status.ok()) return r;
    d.keep_matrix_lines = opt.want_files;
    if (r.status = environment_of(in, true, d.env); !r.status.ok()) return r;
    const dipole_result s = solve_dipole(d);
    // Warnings are copied before the status is tested, so a solve that fails still passes on what
    // it warned about.
    r.warnings = s.warnings;
    // Judges only a centre mode picked by default; a feed deliberately put elsewhere is not
    // questioned. With 7 modes the centre is mode 4 and the distance 0. With 4 modes it is
    // truncated to 2 while the true centre is 2.5, a distance of 0.5.
    if (in.number("generator") == 0 && n > 0)
        check_limit(r.warnings, wire_limits().feed_off_centre, std::fabs(d.generator_mode - (n + 1) / 2.0));
    if (r.status = s.status; !r.status.ok()) return r;
    r.set_double("zin_re_ohm", s.input_ohm.re);
    r.set_double("zin_im_ohm", s.input_ohm.im);
    r.set_double("gain_db", s.gain_db);
    r.set_double("efficiency_percent", s.efficiency_percent);
    add_elevation(r, d.env, s.elevation);
    if (opt.want_files) r.files.push_back({"zmatrix.dat", s.matrix_lines});
    // The pointer is null in an ordinary run. It is written only once everything has succeeded, so
    // a caller that finds a failed status has to leave the radiator alone.
    if (radiator) *radiator = s.radiator;
    return r;
}

analysis_result run_dipole(const input_values& in, const run_options& opt) {
    return run_dipole_radiating(in, opt, nullptr);
}

// Follows the dipole run with two angles in place of the generator. This analysis declares neither
// ground nor conductor inputs, so environment_of is not called.
analysis_result run_dipole_rcs(const input_values& in, const run_options& opt) {
    analysis_result r;
    const straight_wire_typed w = straight_wire_of(in);
    if (r.status = straight_wire_status(w.freq_ghz, w.length_cm, w.radius_cm, w.modes); !r.status.ok()) return r;
    dipole_rcs_input d = dipole_rcs_from_typed(w, in.number("incidence_deg"), in.number("scattering_deg"));
    if (r.status = parse_loads(in.text("loads"), d.modes, d.loads_ohm); !r.status.ok()) return r;
    d.keep_matrix_lines = opt.want_files;
    const dipole_rcs_result s = solve_dipole_rcs(d);
    r.warnings = s.warnings;
    if (r.status = s.status; !r.status.ok()) return r;
    r.set_double("rcs_dbsm", s.rcs_dbsm);
    r.set_double("rcs_db_per_wvl", s.rcs_db_per_wvl);
    if (opt.want_files) r.files.push_back({"zmatrix.dat", s.matrix_lines});
    return r;
}

// Collects the values under the names that build declares. The mode count is kept as the typed
// float beside the structure, and folded_dipole_from_typed converts it.
folded_dipole_typed folded_dipole_typed_of(const input_values& in) {
    folded_dipole_typed t;
    folded_dipole_input& f = t.in;
    f.freq_ghz = in.number("freq_ghz");
    f.length_cm = in.number("length_cm");
    f.radius1_cm = in.number("radius1_cm");
    f.radius2_cm = in.number("radius2_cm");
    f.separation_cm = in.number("separation_cm");
    t.modes = in.number("modes");
    return t;
}
folded_dipole_input folded_dipole_of(const input_values& in) {
    return folded_dipole_from_typed(folded_dipole_typed_of(in));
}

analysis_result run_folded_radiating(const input_values& in, const run_options& opt, wire_radiator* radiator) {
    analysis_result r;
    folded_dipole_input f = folded_dipole_of(in);
    f.keep_matrix_lines = opt.want_files;
    // The flag is false because the folded dipole has no conductor inputs; only the ground plane
    // applies.
    if (r.status = environment_of(in, false, f.env); !r.status.ok()) return r;
    const folded_dipole_result s = solve_folded_dipole(f);
    r.warnings = s.warnings;
    if (r.status = s.status; !r.status.ok()) return r;
    // The outputs follow the analysis: the equivalent single wire, that wire's own impedance, the
    // impedance of the two-conductor line, and then the folded dipole's terminals. Only the last
    // uses the zin_ names, which with_convergence compares.
    r.set_double("equivalent_radius_cm", s.equivalent_radius_cm);
    r.set_double("isolated_re_ohm", s.isolated_ohm.re);
    r.set_double("isolated_im_ohm", s.isolated_ohm.im);
    r.set_double("line_z0_ohm", s.line_impedance_ohm);
    r.set_double("zin_re_ohm", s.folded_ohm.re);
    r.set_double("zin_im_ohm", s.folded_ohm.im);
    add_elevation(r, f.env, s.elevation);
    if (opt.want_files) r.files.push_back({"zmatrix.dat", s.matrix_lines});
    if (radiator) *radiator = s.radiator;
    return r;
}

analysis_result run_folded_dipole(const input_values& in, const run_options& opt) {
    return run_folded_radiating(in, opt, nullptr);
}

// Two of the elements are the reflector and the fed dipole; the rest can be directors.
constexpr int max_directors = max_yagi_elements - 2;

// Every director's entries, used or not, so the screen starts from the table's values.
yagi_typed yagi_typed_of(const input_values& in) {
    yagi_typed t;
    yagi_input& y = t.in;
    y.freq_ghz = in.number("freq_ghz");
    t.directors = in.number("directors");
    y.radius_cm = in.number("radius_cm");
    t.modes = in.number("modes");
    // Both lists count from 1. Length 1 is the reflector, 2 the fed element and m + 2 director m.
    // Spacing k lies between elements k and k + 1, so spacing 1 leads to the fed element and m + 1
    // to director m. Director 1 thus uses length 3 and spacing 2.
    y.lengths_cm.assign(max_yagi_elements + 1, 0.0f);
    y.spacings_cm.assign(max_yagi_elements + 1, 0.0f);
    y.lengths_cm[1] = in.number("reflector_length_cm");
    y.lengths_cm[2] = in.number("fed_length_cm");
    y.spacings_cm[1] = in.number("fed_spacing_cm");
    for (int m = 1; m <= max_directors; ++m) {
        y.lengths_cm[static_cast<size_t>(m + 2)] = in.number(yagi_director_input(m, "length"));
        y.spacings_cm[static_cast<size_t>(m + 1)] = in.number(yagi_director_input(m, "spacing"));
    }
    return t;
}
yagi_input yagi_of(const input_values& in) { return yagi_from_typed(yagi_typed_of(in)); }

analysis_result run_yagi_radiating(const input_values& in, const run_options& opt, wire_radiator* radiator) {
    analysis_result r;
    yagi_input y = yagi_of(in);
    y.keep_matrix_lines = opt.want_files;
    if (r.status = environment_of(in, true, y.env); !r.status.ok()) return r;
    // The solver reports whole tenths, while the caller's progress runs from 0 to 1. The callback
    // may be empty, which is why it is tested before the call.
    const yagi_result s = solve_yagi_array(y, [&opt](int tenths) {
        if (opt.progress) opt.progress(tenths / 10.0);
    });
    r.warnings = s.warnings;
    if (r.status = s.status; !r.status.ok()) return r;
    r.set_double("zin_re_ohm", s.input_ohm.re);
    r.set_double("zin_im_ohm", s.input_ohm.im);
    r.set_double("forward_gain_db", s.forward_gain_db);
    r.set_double("front_to_back_db", s.front_to_back_db);
    // The efficiency is given only when the metal has loss, so the output stays unset for perfect
    // conductors.
    if (y.env.lossy()) r.set_double("efficiency_percent", s.efficiency_percent);
    add_elevation(r, y.env, s.elevation);
    if (opt.want_files) r.files.push_back({"zmatrix.dat", s.matrix_lines});
    if (radiator) *radiator = s.radiator;
    return r;
}

analysis_result run_yagi(const input_values& in, const run_options& opt) {
    return run_yagi_radiating(in, opt, nullptr);
}

int yagi_most(const input_values& in) {
    const double directors = in.number_double("directors");
    // All elements share one budget of modes: 4 directors make 6 elements and leave 35 / 6 = 5
    // modes for each. A director count out of range gives 0, which with_convergence refuses; the
    // test also keeps the cast and the division within sensible numbers.
    return directors >= 0 && directors <= max_directors ? max_yagi_modes / (static_cast<int>(directors) + 2) : 0;
}

// Every dipole's entries, used or not, so the screen starts from the table's values.
finite_array_typed finite_array_typed_of(const input_values& in) {
    finite_array_typed t;
    finite_array_input& a = t.in;
    a.freq_ghz = in.number("freq_ghz");
    t.dipoles = in.number("dipoles");
    a.length_cm = in.number("length_cm");
    a.radius_cm = in.number("radius_cm");
    t.modes = in.number("modes");
    a.generator_ohm = in.number("generator_ohm");
    // The table counts dipoles from 1, so entry 0 only fills the place.
    a.table.assign(max_array_dipoles + 1, array_dipole{});
    for (int i = 1; i <= max_array_dipoles; ++i) {
        array_dipole& d = a.table[static_cast<size_t>(i)];
        d.x_cm = in.number(array_dipole_input(i, "x_cm"));
        d.y_cm = in.number(array_dipole_input(i, "y_cm"));
        d.feed_v = {in.number(array_dipole_input(i, "feed_re_v")), in.number(array_dipole_input(i, "feed_im_v"))};
    }
    return t;
}
finite_array_input finite_array_of(const input_values& in) {
    return finite_array_from_typed(finite_array_typed_of(in));
}

// The dipoles' impedance matrix at their terminals (the generators left out): dipole j alone
// driven with 1 V, the others shorted, gives column j of the admittance matrix, whose
// inverse it is. Rows (i, j, re, im), i slowest.
engine_status port_impedances(finite_array_input a, numeric::result_table& t) {
    // The array is taken by value because its feeds, generator and file setting are overwritten
    // below. The work is one full solve for each dipole, which is why the caller asks for this
    // only when tables are wanted.
    const auto n = static_cast<size_t>(a.dipoles);
    using cd = std::complex<double>;
    std::vector<cd> y(n * n), z(n * n);
    // A generator resistance would sit in series with each terminal and end up in the matrix. With
    // 0 ohm, a feed of 0 V is a true short circuit, as the definition of the admittance matrix
    // requires.
    a.generator_ohm = 0;
    a.keep_matrix_lines = false;
    for (size_t j = 0; j < n; ++j) {
        // Feeds count from 1 and matrix indices from 0, so column j drives dipole j + 1. With
        // three dipoles and j = 1 the feeds are 0, 1 and 0 V. Driven by 1 V, the currents are
        // numerically the admittances.
        for (size_t i = 1; i <= n; ++i)
            a.table[i].feed_v = {i == j + 1 ? 1.0f : 0.0f, 0.0f};
        const finite_array_solution s = solve_finite_array(a, {});
        if (!s.status.ok()) return s.status;
        for (size_t i = 0; i < n; ++i)
            y[i * n + j] = {s.feed_currents[i + 1].re, s.feed_currents[i + 1].im};
    }
    // The right-hand side starts as the identity matrix, so solving y z = 1 leaves the inverse in
    // z.
    for (size_t i = 0; i < n; ++i)
        z[i * n + i] = 1;
    if (!numeric::solve_dense(y, z, n, n)) return numeric::unsolvable("the dipoles' admittance matrix is singular");
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) {
            const cd v = z[i * n + j];
            t.rows.push_back({static_cast<double>(i + 1), static_cast<double>(j + 1), v.real(), v.imag()});
        }
    return computed();
}

analysis_result run_finite_radiating(const input_values& in, const run_options& opt, wire_radiator* radiator) {
    analysis_result r;
    finite_array_input a = finite_array_of(in);
    a.keep_matrix_lines = opt.want_files;
    if (r.status = environment_of(in, true, a.env); !r.status.ok()) return r;
    // The run has two stages, currents and then patterns, and each reports tenths of its own work.
    // Dividing by 20 gives each stage half of the range: the first ends at 0 + 10 / 20 = 0.5, and
    // the second goes on from there to 1.
    auto half = [&opt](double offset) {
        return [&opt, offset](int tenths) {
            if (opt.progress) opt.progress(offset + tenths / 20.0);
        };
    };
    // The element is checked against a dipole count the engine takes; any other count it refuses itself.
    const double element = in.number_double("element");
    // The element is later used as an index into the solved impedances, so it must be a whole
    // number within the array. The negated test refuses NaN and 2.5 as well.
    if (a.dipoles >= 1 && a.dipoles <= max_array_dipoles &&
        !(element >= 1 && element <= a.dipoles && element == std::floor(element))) {
        r.status = refuse("element", "must be a dipole of the array, 1 to " + std::to_string(a.dipoles));
        return r;
    }
    const finite_array_solution sol = solve_finite_array(a, half(0));
    r.warnings = sol.warnings;
    if (r.status = sol.status; !r.status.ok()) return r;
    auto& z = r.table("input_impedance");
    for (int i = 1; i <= a.dipoles; ++i) {
        const complex_d zi = sol.input_ohm[static_cast<size_t>(i)];
        z.rows.push_back({static_cast<double>(i), zi.re, zi.im});
    }
    // One more solve per dipole, so the matrix is worked out only for callers that want tables.
    // port_impedances gets its own copy, and the feeds of `a` stay as typed.
    if (opt.want_tables) {
        auto& zm = r.table("impedance_matrix");
        if (r.status = port_impedances(a, zm); !r.status.ok()) return r;
    }
    const complex_d chosen = sol.input_ohm[static_cast<size_t>(element)];
    r.set_double("zin_re_ohm", chosen.re);
    r.set_double("zin_im_ohm", chosen.im);
    if (a.env.lossy()) r.set_double("efficiency_percent", sol.efficiency_percent);
    // Without a ground plane this stays a default result, whose status passes the test below and
    // which add_elevation then ignores.
    elevation_result e;
    if (a.env.ground) e = finite_array_elevation(sol);
    if (r.status = e.status; !r.status.ok()) return r;
    add_elevation(r, a.env, e);
    // Put together before the patterns are computed, because the far field needs only the solved
    // modes and currents and the run may end just below.
    if (radiator) *radiator = {sol.modes, sol.currents, sol.k, a.env.ground, sol.height_m, sol.power_norm};
    // 181 angles on every dipole's modes: a quarter of a point's work, left out when unused.
    if (!opt.want_tables && !opt.want_files) return r;
    const array_patterns p = finite_array_patterns(sol, half(0.5));
    if (r.status = p.status; !r.status.ok()) return r;
    auto& t = r.table("pattern");
    for (int i = 1; i <= array_pattern_points; ++i) {
        const auto at = static_cast<size_t>(i);
        t.rows.push_back({p.angles_deg[at], p.e_db[at], p.h_db[at]});
    }
    if (opt.want_files) {
        r.files.push_back({"zmatrix.dat", sol.matrix_lines});
        // The numbers are columns of the pattern table: 0 is the angle, 1 the E-plane level and 2
        // the H-plane level. The files are therefore written from the same rows as the table.
        r.files.push_back({"EPAT.DAT", pattern_lines(t, 1)});
        r.files.push_back({"HPAT.DAT", pattern_lines(t, 2)});
    }
    return r;
}

analysis_result run_finite_array(const input_values& in, const run_options& opt) {
    return run_finite_radiating(in, opt, nullptr);
}

int finite_array_most(const input_values& in) {
    const double dipoles = in.number_double("dipoles");
    // The dipoles share one budget of modes: 5 dipoles leave 36 / 5 = 7 for each, and 6 leave 6,
    // which with_convergence lowers to the odd 5. A dipole count out of range gives 0.
    return dipoles >= 1 && dipoles <= max_array_dipoles ? max_array_modes / static_cast<int>(dipoles) : 0;
}

lpda_input lpda_of(const input_values& in) {
    return {in.number("lower_freq_ghz"), in.number("upper_freq_ghz"), in.number("gain_db"), in.number("radius_cm")};
}

// Does the analysed design hold its band? Its match against the reference and its gain
// against the design's, at band_check_points frequencies from the lower to the upper.
constexpr int band_check_points = 11;

const envelope_limit& lpda_match_limit() {
    // With 11 frequencies one miss gives 10 / 11 = 90.9 % and passes, while two give 9 / 11 = 81.8
    // % and warn. Unlike the gain shortfall, a small value is the bad one here, hence the false
    // before the limit.
    static const envelope_limit l{
        "lpda_band_missed",
        "share of the band within VSWR 2, percent",
        false,
        90,
        {"lower_freq_ghz", "upper_freq_ghz", "gain_db", "feeder_ohm"},
        "The designed antenna, solved with its feeder, is not matched across the band it was designed for.",
        "the design's own claim: VSWR 2 across its band, 90 % leaving room for the ripple at the band edges"};
    return l;
}

const envelope_limit& lpda_gain_limit() {
    // The shortfall is positive where the antenna falls below the design gain: a design for 9 dB
    // that reaches only 7.5 dB at its worst frequency is 1.5 dB short and warns.
    static const envelope_limit l{
        "lpda_gain_shortfall",
        "largest shortfall of the forward gain under the design gain across the band, dB",
        true,
        1,
        {"gain_db", "lower_freq_ghz", "upper_freq_ghz"},
        "The designed antenna, solved, falls short of the gain it was designed for somewhere in its band.",
        "the design table gives the gain to about 1 dB"};
    return l;
}

// What the band check found. A `solved` of 0 means that no frequency gave a result, and the other
// two numbers then mean nothing.
struct band_check_outcome {
    int solved = 0;
    double share = 0;
    double shortfall = 0;
};

band_check_outcome solve_band_check(const input_values& in, const lpda_analysis_input& a) {
    const double lower = in.number_double("lower_freq_ghz"), upper = in.number_double("upper_freq_ghz");
    // A reference impedance of 0 means none was chosen, and the feeder's impedance takes its
    // place. This matches the z0_follows setting that build gives to add_reflection.
    const double z0 = in.number_double("z0_ohm") > 0 ? in.number_double("z0_ohm") : a.feeder_ohm;
    int solved = 0, matched = 0;
    // Starts below anything a solve can give, so the first solved frequency sets it. The result
    // can stay negative, which means the antenna beats its design gain at every solved frequency.
    double shortfall = -1e300;
    for (int i = 0; i < band_check_points; ++i) {
        lpda_analysis_input b = a;
        b.keep_matrix_lines = false;
        // Spaces the points evenly with both band edges included. A band from 1 to 2 GHz is solved
        // at 1.0, 1.1 and so on to 2.0 GHz. This replaces the frequency copied from `a`, which is
        // what makes the outcome independent of it.
        b.freq_ghz = static_cast<float>(lower + (upper - lower) * i / (band_check_points - 1));
        const lpda_analysis_result s = solve_lpda(b, nullptr);
        // A frequency that cannot be solved is left out, so the share below is of the solved
        // points, not of all eleven.
        if (!s.status.ok()) continue;
        ++solved;
        if (numeric::vswr(numeric::reflection_coefficient({s.input_ohm.re, s.input_ohm.im}, z0)) <= 2) ++matched;
        shortfall = std::max(shortfall, in.number_double("gain_db") - s.forward_gain_db);
    }
    // Returns the plain default so that the huge negative starting value cannot reach the caller.
    if (solved == 0) return {};
    return {solved, 100.0 * matched / solved, shortfall};
}

// The check depends on the design, not on the frequency analysed: a sweep of freq_ghz
// solves it once a worker instead of eleven times a point.
void lpda_band_check(analysis_result& r, const input_values& in, const lpda_analysis_input& a) {
    // Keeps the last design and its outcome for each thread, so workers need no lock. Only one
    // design is remembered: switching between two of them solves the band again at each switch.
    thread_local input_values last_design;
    thread_local band_check_outcome last;
    thread_local bool have_last = false;
    input_values design = in;
    // The key is all the inputs except the frequency. A change of mode count, ground, metal or
    // reference impedance therefore solves the band again, while a frequency sweep finds the
    // stored outcome.
    design.numbers.erase("freq_ghz");
    if (!have_last || !(design.numbers == last_design.numbers && design.texts == last_design.texts &&
                        design.file_texts == last_design.file_texts)) {
        last = solve_band_check(in, a);
        last_design = std::move(design);
        have_last = true;
    }
    // With nothing solved the two outputs are left unset and no limit is judged, so a failed check
    // does not pass for a good or a bad one.
    if (last.solved == 0) return;
    r.set_double("band_vswr2_percent", last.share);
    r.set_double("gain_shortfall_db", last.shortfall);
    check_limit(r.warnings, lpda_match_limit(), last.share);
    check_limit(r.warnings, lpda_gain_limit(), last.shortfall);
}

analysis_result run_lpda_radiating(const input_values& in, const run_options& opt, wire_radiator* radiator) {
    analysis_result r;
    const lpda_design d = design_lpda(lpda_of(in));
    if (r.status = d.status; !r.status.ok()) return r;
    r.set("sigma", d.factors.sigma);
    r.set("tau", d.factors.tau);
    r.set("dipole_count", static_cast<float>(d.dipoles.size()));
    auto& t = r.table("dipoles");
    // The rows follow the columns declared for the dipoles table: number, spacing, length, radius.
    for (size_t i = 0; i < d.dipoles.size(); ++i)
        t.rows.push_back(
            {static_cast<double>(i + 1), d.dipoles[i].spacing_cm, d.dipoles[i].length_cm, d.dipoles[i].radius_cm});
    // The design alone is a complete answer. The radiator is not written on this path, and
    // add_far_field uses that to refuse a pattern without an analysis.
    if (in.text("analyse") != "yes") return r;
    // freq_ghz is declared as optional with a default of 0, because the design itself needs only
    // the band. The requirement can therefore be checked only here, once the analysis is known to
    // be wanted.
    if (in.number_double("freq_ghz") == 0) {
        r.status = refuse("freq_ghz", "is required with analyse=yes (the frequency of the analysis)");
        return r;
    }
    lpda_analysis_input a;
    a.freq_ghz = in.number("freq_ghz");
    a.feeder_ohm = in.number("feeder_ohm");
    a.modes = whole_count(in.number_double("modes"));
    a.dipoles = d.dipoles;
    a.keep_matrix_lines = opt.want_files;
    if (r.status = environment_of(in, true, a.env); !r.status.ok()) return r;
    const lpda_analysis_result s = solve_lpda(a, [&opt](int tenths) {
        if (opt.progress) opt.progress(tenths / 10.0);
    });
    if (r.status = s.status; !r.status.ok()) return r;
    r.warnings.insert(r.warnings.end(), s.warnings.begin(), s.warnings.end());
    r.set_double("zin_re_ohm", s.input_ohm.re);
    r.set_double("zin_im_ohm", s.input_ohm.im);
    r.set_double("forward_gain_db", s.forward_gain_db);
    r.set_double("front_to_back_db", s.front_to_back_db);
    if (a.env.lossy()) r.set_double("efficiency_percent", s.efficiency_percent);
    add_elevation(r, a.env, s.elevation);
    if (opt.want_files) r.files.push_back({"zmatrix.dat", s.matrix_lines});
    // Runs after the analysed frequency has succeeded and adds its warnings to those already
    // there. It uses the same mode count, ground and metal as the analysis, with a solve at each
    // of the band's frequencies.
    if (in.text("band_check") == "yes") lpda_band_check(r, in, a);
    if (radiator) *radiator = s.radiator;
    return r;
}

analysis_result run_lpda(const input_values& in, const run_options& opt) {
    return run_lpda_radiating(in, opt, nullptr);
}

infinite_array_inputs infinite_array_of(const input_values& in) {
    infinite_array_inputs a;
    a.e_spacing_cm = in.number("e_spacing_cm");
    a.h_spacing_cm = in.number("h_spacing_cm");
    a.length_cm = in.number("length_cm");
    a.width_cm = in.number("width_cm");
    a.thickness_cm = in.number("thickness_cm");
    a.er = in.number("eps_r");
    a.freq_ghz = in.number("freq_ghz");
    a.phi_deg = in.number("phi_deg");
    a.step_deg = in.number("step_deg");
    return a;
}

analysis_result run_infinite_array(const input_values& in, const run_options& opt) {
    analysis_result r;
    const infinite_array_inputs a = infinite_array_of(in);
    if (r.status = infinite_array_status(a); !r.status.ok()) return r;
    const int ns = scan_angle_count(a.step_deg);
    auto& t = r.table("scan_impedance");
    for (int n = 1; n <= ns; ++n) {
        // Computed afresh from the index, so rounding does not add up over many steps. A step of
        // 10 gives 0, 10, 20 degrees and so on.
        const float theta = static_cast<float>(n - 1) * a.step_deg;
        const scan_impedance z = infinite_array_at(a, theta, {});
        // Scan blindness is a result and not an error: the angle keeps its row with zeros and a 1
        // in the last column, and the scan goes on. Any other failure ends the run with its
        // status.
        if (!z.status.ok() && !z.blind) {
            r.status = z.status;
            return r;
        }
        if (z.blind)
            t.rows.push_back({theta, 0.0, 0.0, 1.0});
        else
            t.rows.push_back({theta, z.z.re, z.z.im, 0.0});
        if (opt.progress) opt.progress(static_cast<double>(n) / ns);
    }
    return r;
}

// The run that the catalogue exposes. The three _converged functions like this one differ only in
// the plain run, the mode limit and the gain output to compare.
analysis_result run_dipole_converged(const input_values& in, const run_options& opt) {
    return with_convergence(in, opt, run_dipole, straight_wire_most, "gain_db");
}
analysis_result run_folded_converged(const input_values& in, const run_options& opt) {
    // The empty name says that this analysis has no gain output to compare.
    return with_convergence(in, opt, run_folded_dipole, straight_wire_most, "");
}
analysis_result run_yagi_converged(const input_values& in, const run_options& opt) {
    return with_convergence(in, opt, run_yagi, yagi_most, "forward_gain_db");
}
// The analysed LPDA's modes per dipole: odd, within the wire's 31 and max_lpda_modes over the design.
int lpda_most(const input_values& in) {
    // The number of dipoles is known only after the design, so it is worked out here as well. With
    // 20 dipoles 600 / 20 = 30 modes are allowed, which with_convergence lowers to 29. A design
    // that fails gives 0.
    const lpda_design d = design_lpda(lpda_of(in));
    if (!d.status.ok() || d.dipoles.empty()) return 0;
    return std::min(max_straight_wire_modes, max_lpda_modes / static_cast<int>(d.dipoles.size()));
}
analysis_result run_lpda_converged(const input_values& in, const run_options& opt) {
    const bool asked = in.text("converge") == "yes" || in.number_double("modes") == word_number;
    // Without the analysis there is no impedance to compare, so the request is refused before
    // anything is solved. The refusal names converge if that was set and modes otherwise, so that
    // the user sees which input asked for it.
    if (asked && in.text("analyse") != "yes") {
        analysis_result r;
        r.status = refuse(in.text("converge") == "yes" ? "converge" : "modes",
                          "estimates the analysed antenna's convergence: it needs analyse=yes");
        return r;
    }
    return with_convergence(in, opt, run_lpda, lpda_most, "forward_gain_db");
}
analysis_result run_finite_converged(const input_values& in, const run_options& opt) {
    return with_convergence(in, opt, run_finite_array, finite_array_most, "");
}

// The deck's frame: in free space the wires lie along z and stand apart along x; over the
// ground they lie along y at the height, apart along x (their place across the axis).
nec_wire nec_element(const wire_environment& env, int segments, double across_m, double centre_m, double length_m,
                     double radius_m) {
    nec_wire w;
    w.segments = segments;
    w.radius = radius_m;
    w.x1 = w.x2 = across_m;
    // The two references choose the axis the wire runs along, z in free space and y over ground,
    // so the lines below serve both. A wire of 0.5 m centred on 0 runs from -0.25 to 0.25.
    double& from = env.ground ? w.y1 : w.z1;
    double& to = env.ground ? w.y2 : w.z2;
    from = centre_m - length_m / 2;
    to = centre_m + length_m / 2;
    // Both ends get the same height, so the wire lies level over the ground. The height is typed
    // in cm and the deck is in metres.
    if (env.ground) w.z1 = w.z2 = env.height_cm / 100.0;
    return w;
}

int centre(const nec_wire& w) { return nec_segment_at(w.segments, 0.5); }

// The least segments a wire gets in the deck are those the validation against nec2c found
// enough: 51 for the dipole, 31 for the folded dipole's and the array's, 21 for the Yagi's
// and 15 (extended kernel) for the LPDA's thick dipoles.
engine_status nec_dipole(const input_values& in, double top_ghz, nec_model& m) {
    wire_environment env;
    // The same reader and flag as in the run, so a bad conductivity is refused with the same
    // words.
    if (auto s = environment_of(in, true, env); !s.ok()) return s;
    const double length = in.number_double("length_cm") / 100;
    // The highest frequency of the sweep is passed for the segment count, since its short
    // wavelength asks the most; one geometry then serves the whole deck.
    m.wires = {nec_element(env, nec_segments(51, length, top_ghz), 0, 0, length, in.number_double("radius_cm") / 100)};
    const int n = modes_for_loads(in, max_straight_wire_modes);
    std::vector<complex_f> loads;
    if (auto s = parse_loads(in.text("loads"), n, loads); !s.ok()) return s;
    // A mode's terminals lie at mode / (modes + 1) along the wire.
    auto at = [&](int mode) { return nec_segment{1, nec_segment_at(m.wires[0].segments, mode / (n + 1.0))}; };
    const int generator = in.whole("generator");
    // A generator of 0 means the centre, as in the run, but here it is the centre of the wire
    // itself and not a mode's terminals.
    m.sources = {{n > 0 && generator > 0 ? at(generator) : nec_segment{1, centre(m.wires[0])}}};
    for (int i = 1; i <= n; ++i)
        if (const complex_f z = loads[static_cast<size_t>(i)]; z.re != 0 || z.im != 0)
            m.loads.push_back({at(i), {z.re, z.im}});
    m.ground = env.ground;
    m.conductivity_s_per_m = env.conductivity_s_per_m;
    return computed();
}

engine_status nec_folded_dipole(const input_values& in, double top_ghz, nec_model& m) {
    wire_environment env;
    if (auto s = environment_of(in, false, env); !s.ok()) return s;
    const folded_dipole_input f = folded_dipole_of(in);
    const double length = f.length_cm / 100.0;
    const int n = nec_segments(31, length, top_ghz);
    const nec_wire a = nec_element(env, n, 0, 0, length, f.radius1_cm / 100.0);
    const nec_wire b = nec_element(env, n, f.separation_cm / 100.0, 0, length, f.radius2_cm / 100.0);
    // The two end pieces get the radius of the thinner conductor, so neither is thicker than a
    // wire it joins.
    const double r = std::min(a.radius, b.radius);
    // The third and fourth wires close the loop: one joins the second ends of the two conductors,
    // the other the first ends. Their coordinates are copied from the conductors, because NEC
    // connects wires whose ends coincide. The source sits in the middle of the first conductor
    // only.
    m.wires = {a, b, {1, a.x2, a.y2, a.z2, b.x2, b.y2, b.z2, r}, {1, a.x1, a.y1, a.z1, b.x1, b.y1, b.z1, r}};
    m.sources = {{{1, centre(a)}}};
    m.ground = env.ground;
    return computed();
}

engine_status nec_yagi(const input_values& in, double top_ghz, nec_model& m) {
    wire_environment env;
    if (auto s = environment_of(in, true, env); !s.ok()) return s;
    const yagi_input y = yagi_of(in);
    const int count = in.whole("directors") + 2;
    // The count is used as an index into lists that hold max_yagi_elements entries, so it is
    // checked before the loops.
    if (count < 2 || count > max_yagi_elements)
        return refuse("directors", "is not 0 to " + std::to_string(max_directors));
    double longest = 0, x = 0;
    for (int e = 1; e <= count; ++e)
        longest = std::max(longest, static_cast<double>(y.lengths_cm[static_cast<size_t>(e)]) / 100);
    // The longest element decides the segment count and the others share it, which keeps the
    // segments of neighbouring elements side by side.
    const int n = nec_segments(21, longest, top_ghz);
    for (int e = 1; e <= count; ++e) {
        // Spacings are measured from the element before, so positions add up: spacings of 3 and 2
        // cm put the elements at 0, 0.03 and 0.05 m. The reflector stands at 0.
        if (e > 1) x += y.spacings_cm[static_cast<size_t>(e - 1)] / 100.0;
        m.wires.push_back(nec_element(env, n, x, 0, y.lengths_cm[static_cast<size_t>(e)] / 100.0, y.radius_cm / 100.0));
    }
    // Wires are numbered from 1 in the deck and from 0 in the vector, so the fed element is wire 2
    // and wires[1].
    m.sources = {{{2, centre(m.wires[1])}}};
    m.ground = env.ground;
    m.conductivity_s_per_m = env.conductivity_s_per_m;
    return computed();
}

engine_status nec_finite_array(const input_values& in, double top_ghz, nec_model& m) {
    wire_environment env;
    if (auto s = environment_of(in, true, env); !s.ok()) return s;
    const finite_array_input a = finite_array_of(in);
    const int count = in.whole("dipoles");
    if (count < 1 || count > max_array_dipoles)
        return refuse("dipoles", "is not 1 to " + std::to_string(max_array_dipoles));
    const double length = a.length_cm / 100.0;
    const int n = nec_segments(31, length, top_ghz);
    for (int i = 1; i <= count; ++i) {
        const array_dipole& d = a.table[static_cast<size_t>(i)];
        // The array's y is the position across the deck's wires and its x the position along them,
        // so the two arguments look swapped but are not.
        m.wires.push_back(nec_element(env, n, d.y_cm / 100.0, d.x_cm / 100.0, length, a.radius_cm / 100.0));
        const nec_segment feed{i, centre(m.wires.back())};
        // A dipole with 0 V gets no source and is a shorted wire in the deck, apart from any
        // generator resistance added below.
        if (d.feed_v.re != 0 || d.feed_v.im != 0) m.sources.push_back({feed, {d.feed_v.re, d.feed_v.im}});
        // nec2c's input impedance then holds the generator's, which the analysis leaves out.
        if (a.generator_ohm != 0) m.loads.push_back({feed, {a.generator_ohm, 0}});
    }
    m.ground = env.ground;
    m.conductivity_s_per_m = env.conductivity_s_per_m;
    return computed();
}

engine_status nec_lpda(const input_values& in, double top_ghz, nec_model& m) {
    if (in.text("analyse") != "yes") return refuse("analyse", "must be yes: the deck is the analysed antenna's");
    wire_environment env;
    if (auto s = environment_of(in, true, env); !s.ok()) return s;
    const lpda_design d = design_lpda(lpda_of(in));
    if (!d.status.ok()) return d.status;
    double longest = 0, x = 0;
    for (const auto& dip : d.dipoles)
        longest = std::max(longest, static_cast<double>(dip.length_cm) / 100);
    const int n = nec_segments(15, longest, top_ghz);
    for (const auto& dip : d.dipoles) {
        // Each dipole carries the spacing to be added before it is placed, so x is a running sum
        // from the longest dipole towards the shortest.
        x += dip.spacing_cm / 100.0;
        m.wires.push_back(nec_element(env, n, x, 0, dip.length_cm / 100.0, dip.radius_cm / 100.0));
    }
    // All dipoles have the same number of segments, so one centre segment number serves for every
    // feeder connection and for the source.
    const int c = centre(m.wires[0]);
    const int count = static_cast<int>(m.wires.size());
    // Joins each dipole's centre to the next, so n dipoles take n - 1 lines. The negative
    // impedance is NEC's way of marking a line whose conductors cross over, which reverses the
    // phase from one dipole to the next.
    for (int i = 1; i < count; ++i)
        m.lines.push_back({{i, c}, {i + 1, c}, -in.number_double("feeder_ohm")});  // crossed
    m.sources = {{{count, c}}};                                                    // at the shortest dipole
    m.extended_kernel = true;
    m.ground = env.ground;
    m.conductivity_s_per_m = env.conductivity_s_per_m;
    return computed();
}

using nec_builder = engine_status (*)(const input_values&, double, nec_model&);

// The analysis refuses its inputs at the deck's lowest and highest frequencies as it would
// compute them, so that a deck is only written of what it computes.
void add_nec_deck(analysis_desc& a, nec_builder build) {
    // The name and the run function are copied at this moment, so both must be set in the
    // description before the call; a run assigned later would not be used.
    a.nec_deck = [build, name = a.name, run = a.run](const input_values& in, const std::vector<double>& freqs,
                                                     std::string& deck) {
        // Has to come before the search for the extremes, whose iterators could not be read from
        // an empty list.
        if (freqs.empty()) return refuse("freq_ghz", "is required");
        const auto [lo, hi] = std::minmax_element(freqs.begin(), freqs.end());
        run_options quick;
        quick.want_tables = false;
        for (const double f : {*lo, *hi}) {
            input_values at = in;
            at.numbers["freq_ghz"] = f;
            // The check needs only the status, so the second solve for the estimate is left out.
            // modes stays as it is, and modes=auto still searches.
            at.texts["converge"] = "no";
            if (const analysis_result r = run(at, quick); !r.status.ok()) return r.status;
        }
        nec_model m;
        if (auto s = build(in, *hi, m); !s.ok()) return s;
        m.comments = {"MIRAN " + name + " geometry, metres", "frequencies scaled by 299.8 / 300: the same wavelength"};
        deck = nec_deck_text(m, freqs);
        return computed();
    };
}

using radiating_run = analysis_result (*)(const input_values&, const run_options&, wire_radiator*);

// The far field of the modes the analysis solves for these inputs: modes=auto first finds
// its count as the run does; the convergence estimate's second solution is not needed.
void add_far_field(analysis_desc& a, radiating_run solve, std::string frame, std::string peak_output) {
    // As with the deck, a.run is copied here and must already be set. `solve` is the variant that
    // fills a radiator; `run` is needed only to find the count for modes=auto.
    a.far_field = numeric::far_field_desc{
        [solve, run = a.run](const input_values& in, const run_options& opt) {
            numeric::far_field_pattern p;
            input_values v = in;
            const auto modes = v.numbers.find("modes");
            if (modes != v.numbers.end() && modes->second == word_number) {
                const analysis_result chosen = run(in, opt);
                if (p.status = chosen.status; !p.status.ok()) return p;
                modes->second = value_or(chosen, "modes_used", 0);
            }
            // Switches off the second solution and the LPDA's band check, neither of which changes
            // the field. The test before the assignment keeps the inputs from gaining names that
            // the analysis does not have.
            for (const char* costly : {"converge", "band_check"})
                if (v.texts.contains(costly)) v.texts[costly] = "no";
            wire_radiator radiator;
            const analysis_result r = solve(v, opt, &radiator);
            if (p.status = r.status; !p.status.ok()) return p;
            // Only the LPDA has an analyse input. Its run succeeds with a design alone and leaves
            // the radiator empty, so the missing analysis has to be noticed here.
            if (radiator.modes.empty() && v.texts.contains("analyse"))
                p.status = refuse("analyse", "must be yes: the far field is the analysed antenna's");
            if (!p.status.ok()) return p;
            return wire_far_field_pattern(std::move(radiator));
        },
        std::move(frame),
        "gain: referred to the power the source delivers at the terminals, the loads' and the metal's losses in "
        "it, the mismatch not",
        std::move(peak_output)};
}

const char* wire_frame = "free space: the wire along z, centred on the origin; ground=perfect: along y at height_cm "
                         "over the ground z = 0, z up (the frame of --format nec)";

// For each analysis the inputs, outputs, envelope and run are set first, then the add_ helpers are
// called, and the description is copied into the list last. Setting one of them after the helpers
// would lose their additions, and a change after push_back would not reach the catalogue.
std::vector<analysis_desc> build() {
    std::vector<analysis_desc> c;

    analysis_desc dipole;
    dipole.name = "dipole";
    dipole.title = "Dipole Antenna";
    dipole.summary = "input impedance, gain and efficiency of a loaded straight wire";
    dipole.inputs = straight_wire_inputs();
    // The declared default is 0, which the run takes as the centre mode; the note lets the help
    // show that meaning instead of the bare number.
    dipole.inputs.push_back(with_default_note(whole_input("generator", "mode number of generator", 0, "1 to modes"), 0,
                                              "the centre mode, (modes + 1) / 2"));
    dipole.inputs.push_back(loads_input());
    append(dipole.inputs, environment_inputs(true));
    dipole.outputs = {
        output("zin_re_ohm", "ohm", "input resistance", "####.#"),
        output("zin_im_ohm", "ohm", "input reactance", "####.#"),
        output("gain_db", "dB", "gain: broadside; over ground (ground=perfect) at the take-off angle", "##.#"),
        output("efficiency_percent", "%", "efficiency", "###"),
    };
    append(dipole.outputs, elevation_outputs());
    dipole.tables = {elevation_table("normal to the wire")};
    dipole.files = {"zmatrix.dat"};
    dipole.run = run_dipole_converged;
    dipole.envelope = parallel_wires_envelope();  // the spacing: the wire's image over ground
    add_convergence(dipole, true);
    add_reflection(dipole, {.freq_input = "freq_ghz"});
    add_nec_deck(dipole, nec_dipole);
    add_far_field(dipole, run_dipole_radiating, wire_frame, "gain_db");
    c.push_back(dipole);

    analysis_desc rcs;
    rcs.name = "dipole-rcs";
    rcs.title = "Dipole  RCS";
    rcs.summary = "bistatic radar cross section of a loaded straight wire";
    rcs.inputs = straight_wire_inputs();
    rcs.inputs.push_back(loads_input());
    rcs.inputs.push_back(number_input("incidence_deg", "deg", "incidence angle from the wire axis", 0, "any"));
    rcs.inputs.push_back(number_input("scattering_deg", "deg", "scattering angle from the wire axis", 0, "any"));
    rcs.outputs = {
        output("rcs_dbsm", "dBsm", "radar cross section", "####.#"),
        output("rcs_db_per_wvl", "dB/wvl", "radar cross section over the wavelength squared", "####.#"),
    };
    rcs.files = {"zmatrix.dat"};
    // The plain run is used directly: scattering gives no input impedance, so there is nothing for
    // the convergence, reflection, deck and far-field helpers to work with.
    rcs.run = run_dipole_rcs;
    rcs.envelope = straight_wire_envelope();
    // Drops the last limit of the straight wire, which concerns the feed. This relies on
    // straight_wire_envelope keeping that limit at the end; a limit added behind it would be
    // removed instead.
    rcs.envelope.erase(rcs.envelope.end() - 1);  // no feed
    c.push_back(rcs);

    analysis_desc folded;
    folded.name = "folded-dipole";
    folded.title = "Folded Dipole";
    folded.summary = "input impedance of a two-conductor folded dipole";
    folded.inputs = {
        number_input("freq_ghz", "GHz", "frequency", 0, "> 0", true),
        number_input("length_cm", "cm", "dipole length", 0, "> 0", true),
        number_input("radius1_cm", "cm", "first conductor radius", 0, "> 0", true),
        number_input("radius2_cm", "cm", "second conductor radius", 0, "> 0", true),
        number_input("separation_cm", "cm", "conductor separation", 0, "> radius1_cm + radius2_cm", true),
        whole_input("modes", "number of PWS modes", 1, "1 to 31"),
    };
    append(folded.inputs, environment_inputs(false));
    folded.outputs = {
        output("equivalent_radius_cm", "cm", "equivalent radius", "#.####"),
        output("isolated_re_ohm", "ohm", "isolated dipole resistance", "####.##"),
        output("isolated_im_ohm", "ohm", "isolated dipole reactance", "#####.##"),
        output("line_z0_ohm", "ohm", "T-line characteristic impedance", "####.#"),
        output("zin_re_ohm", "ohm", "folded dipole input resistance", "####.#"),
        output("zin_im_ohm", "ohm", "folded dipole input reactance", "####.#"),
    };
    append(folded.outputs, elevation_outputs());
    folded.tables = {elevation_table("normal to the wire")};
    folded.files = {"zmatrix.dat"};
    folded.run = run_folded_converged;
    folded.envelope = folded_dipole_envelope();
    folded.envelope.push_back(wire_limits().wire_spacing);  // the conductors' image over ground
    add_convergence(folded, false);
    add_reflection(folded, {.freq_input = "freq_ghz"});
    add_nec_deck(folded, nec_folded_dipole);
    add_far_field(folded, run_folded_radiating,
                  std::string(wire_frame) + "; the equivalent dipole's field for 1 V at the folded dipole's terminals",
                  "peak_gain_dbi");
    c.push_back(folded);

    analysis_desc yagi;
    yagi.name = "yagi";
    yagi.title = "Yagi Array";
    yagi.summary = "input impedance, forward gain and front-to-back ratio of a Yagi array";
    yagi.inputs = {
        number_input("freq_ghz", "GHz", "frequency", 0, "> 0", true),
        whole_input("directors", "number of directors", 0, "0 to 10"),
        number_input("radius_cm", "cm", "dipole radius", 0, "> 0", true),
        whole_input("modes", "number of PWS modes per dipole", 1, "1 to 35, (directors + 2) x modes <= 35"),
        number_input("reflector_length_cm", "cm", "reflector length", 0, "> 0", true),
        number_input("fed_length_cm", "cm", "fed element length", 0, "> 0", true),
        number_input("fed_spacing_cm", "cm", "spacing from the reflector to the fed element", 0, "> 0", true),
    };
    // Inputs are declared for the largest possible number of directors, because yagi_typed_of
    // reads them all whatever the count. They are not marked as required, since unused ones may
    // stay at 0.
    for (int m = 1; m <= max_directors; ++m) {
        yagi.inputs.push_back(number_input(yagi_director_input(m, "length"), "cm",
                                           "director #" + std::to_string(m) + " length", 0,
                                           "> 0 (used when directors >= " + std::to_string(m) + ")"));
        yagi.inputs.push_back(number_input(yagi_director_input(m, "spacing"), "cm",
                                           "spacing to director #" + std::to_string(m) + " from the element before", 0,
                                           "any (used when directors >= " + std::to_string(m) + ")"));
    }
    append(yagi.inputs, environment_inputs(true));
    yagi.outputs = {
        output("zin_re_ohm", "ohm", "input resistance", "####.#"),
        output("zin_im_ohm", "ohm", "input reactance", "#####.#"),
        output("forward_gain_db", "dB",
               "forward gain, along the boom; over ground (ground=perfect) at the take-off angle", "##.#"),
        output("front_to_back_db", "dB",
               "front-to-back ratio, along the boom; over ground (ground=perfect) at the take-off angle", "##.#"),
        output("efficiency_percent", "%", "efficiency (conductor other than perfect)", "###.#"),
    };
    append(yagi.outputs, elevation_outputs());
    yagi.tables = {elevation_table("along the boom, forwards")};
    yagi.files = {"zmatrix.dat"};
    yagi.run = run_yagi_converged;
    yagi.envelope = parallel_wires_envelope();
    add_convergence(yagi, true);
    add_reflection(yagi, {.freq_input = "freq_ghz"});
    add_nec_deck(yagi, nec_yagi);
    add_far_field(yagi, run_yagi_radiating,
                  "free space: the elements along z, the reflector at x = 0, the directors towards +x (forward: "
                  "theta 90, phi 0); ground=perfect: along y at height_cm, z up (forward: phi 0 at the take-off)",
                  "forward_gain_db");
    c.push_back(yagi);

    analysis_desc lpda;
    lpda.name = "lpda";
    lpda.title = "LPDA Design";
    lpda.summary =
        "log-periodic dipole array design: sigma, tau and the dipoles; analyse=yes solves it with its feeder";
    // freq_ghz and the feeder, mode and band inputs matter only with analyse=yes, so none of them
    // is required and the run checks the frequency itself. modes starts at 7 here and not at 1 as
    // in the other analyses.
    lpda.inputs = {
        number_input("lower_freq_ghz", "GHz", "lower frequency", 0, "> 0", true),
        number_input("upper_freq_ghz", "GHz", "upper frequency", 0, "> 0", true),
        number_input("gain_db", "dB", "desired gain", 0, "8 to 12", true),
        number_input("radius_cm", "cm", "largest dipole radius", 0, "> 0", true),
        choice_input("analyse", "solve the designed antenna by the moment method with its feeder", {"no", "yes"}, "no"),
        number_input("freq_ghz", "GHz", "frequency", 0, "> 0 (analyse=yes: the frequency of the analysis)"),
        number_input("feeder_ohm", "ohm", "characteristic impedance of the two-wire feeder (analyse=yes)", 100, "> 0"),
        whole_input("modes", "PWS modes per dipole (analyse=yes)", 7, "odd, 1 to 31, at most 600 over all dipoles"),
        choice_input("band_check", "analyse=yes: also solve the design at 11 frequencies across its band (match, gain)",
                     {"yes", "no"}, "yes"),
    };
    append(lpda.inputs, environment_inputs(true));
    lpda.outputs = {
        output("sigma", "", "relative spacing", "#.###"),
        output("tau", "", "scale factor", "#.###"),
        output("dipole_count", "", "dipoles", "####"),
        output("zin_re_ohm", "ohm", "input resistance (analyse=yes)", "####.#"),
        output("zin_im_ohm", "ohm", "input reactance (analyse=yes)", "#####.#"),
        output("forward_gain_db", "dB",
               "forward gain, towards the shortest dipole (analyse=yes); over ground at the take-off angle", "##.#"),
        output("front_to_back_db", "dB", "front-to-back ratio (analyse=yes); over ground at the take-off angle",
               "##.#"),
        output("efficiency_percent", "%", "efficiency (analyse=yes, conductor other than perfect)", "###.#"),
        output("band_vswr2_percent", "%", "share of the design band within VSWR 2 (band_check)", "###"),
        output("gain_shortfall_db", "dB", "largest shortfall under the design gain across the band", "##.#"),
    };
    append(lpda.outputs, elevation_outputs());
    lpda.files = {"zmatrix.dat"};
    lpda.tables = {{"dipoles",
                    "the dipoles from the longest",
                    {output("dipole", "", "dipole #", "##"), output("spacing_cm", "cm", "spacing", "###.###"),
                     output("length_cm", "cm", "length", "###.##"), output("radius_cm", "cm", "radius", "#.##")}},
                   elevation_table("along the boom, forwards (analyse=yes)")};
    // The match and gain limits can be exceeded only when the band check has run; the spacing
    // limit belongs to the solved antenna itself.
    lpda.envelope = {wire_limits().wire_spacing, lpda_match_limit(),
                     lpda_gain_limit()};  // spacing: the dipoles' image over ground
    lpda.run = run_lpda_converged;
    add_convergence(lpda, true);
    add_reflection(lpda, {.freq_input = "freq_ghz",
                          .z0_follows = "feeder_ohm",
                          .panels = {{"forward_gain_db", "Forward gain (dBi)", "gain_db", "design gain"},
                                     {"front_to_back_db", "Front-to-back (dB)"}}});
    add_nec_deck(lpda, nec_lpda);
    add_far_field(lpda, run_lpda_radiating,
                  "analyse=yes: the dipoles along z (ground=perfect: along y at height_cm, z up), the longest first "
                  "along +x, forward towards the shortest (+x); the field for 1 A into the feed",
                  "forward_gain_db");
    c.push_back(lpda);

    analysis_desc finite;
    finite.name = "finite-array";
    finite.title = "Finite Dipole Array";
    finite.summary = "input impedances and E- and H-plane patterns of parallel dipoles in a plane";
    finite.inputs = {
        number_input("freq_ghz", "GHz", "frequency", 0, "> 0", true),
        whole_input("dipoles", "number of dipoles", 0, "1 to 12", true),
        number_input("length_cm", "cm", "dipole length", 0, "> 0", true),
        number_input("radius_cm", "cm", "dipole radius", 0, "> 0", true),
        whole_input("modes", "number of PWS modes per dipole (odd)", 1, "1 to 36, dipoles x modes <= 36"),
        number_input("generator_ohm", "ohm", "generator resistance", 0, "any"),
    };
    // Four inputs for each possible dipole, declared whatever the count, since
    // finite_array_typed_of reads them all. The real part of the feed defaults to 1 V and the
    // imaginary part to 0, so an array given only by its positions is driven equally and in phase.
    for (int i = 1; i <= max_array_dipoles; ++i) {
        const std::string used = " (used when dipoles >= " + std::to_string(i) + ")";
        const std::string n = "dipole #" + std::to_string(i);
        finite.inputs.push_back(number_input(array_dipole_input(i, "x_cm"), "cm", n + " x", 0, "any" + used));
        finite.inputs.push_back(number_input(array_dipole_input(i, "y_cm"), "cm", n + " y", 0, "any" + used));
        finite.inputs.push_back(
            number_input(array_dipole_input(i, "feed_re_v"), "V", n + " feed voltage, real", 1, "any" + used));
        finite.inputs.push_back(
            number_input(array_dipole_input(i, "feed_im_v"), "V", n + " feed voltage, imaginary", 0, "any" + used));
    }
    finite.tables = {
        {"input_impedance",
         "dipole input impedances",
         {output("dipole", "", "dipole", "##"), output("zin_re_ohm", "ohm", "input resistance", "####.#"),
          output("zin_im_ohm", "ohm", "input reactance", "#####.#")}},
        {"impedance_matrix",
         "impedance matrix at the dipoles' terminals (each alone driven, the others shorted)",
         {output("row", "", "dipole i", "##"), output("column", "", "dipole j", "##"),
          output("z_re_ohm", "ohm", "Z(i, j), real part", "#####.##"),
          output("z_im_ohm", "ohm", "Z(i, j), imaginary part", "#####.##")}},
        {"pattern",
         "E- and H-plane patterns",
         {output("angle_deg", "deg", "angle", "###"), output("e_plane_db", "dB", "E-plane level", "###.##"),
          output("h_plane_db", "dB", "H-plane level", "###.##")}},
    };
    // Picks which row of the impedance table is repeated as the single-value outputs; these are
    // what the convergence estimate compares.
    finite.inputs.push_back(whole_input("element", "dipole whose impedance is the outputs", 1, "1 to dipoles"));
    append(finite.inputs, environment_inputs(true));
    finite.tables.push_back(elevation_table("at the azimuth of the strongest direction"));
    finite.outputs = {
        output("zin_re_ohm", "ohm", "input resistance of dipole #element", "####.#"),
        output("zin_im_ohm", "ohm", "input reactance of dipole #element", "#####.#"),
        output("efficiency_percent", "%", "efficiency (conductor other than perfect)", "###.#"),
    };
    append(finite.outputs, elevation_outputs());
    finite.files = {"zmatrix.dat", "EPAT.DAT", "HPAT.DAT"};
    finite.run = run_finite_converged;
    finite.envelope = parallel_wires_envelope();
    // false goes with the empty gain name in run_finite_converged: the estimate covers the
    // impedance only.
    add_convergence(finite, false);
    add_reflection(finite, {.freq_input = "freq_ghz"});
    add_reflection_columns(finite, "input_impedance");
    add_nec_deck(finite, nec_finite_array);
    add_far_field(finite, run_finite_radiating,
                  "free space: the dipoles along z, a dipole's x_cm along z and y_cm along x; ground=perfect: x_cm "
                  "along y, y_cm along x, at height_cm, z up (the frame of --format nec)",
                  "peak_gain_dbi");
    c.push_back(finite);

    analysis_desc infinite;
    infinite.name = "infinite-array";
    infinite.title = "Infinite Dipole Array";
    infinite.summary = "scan impedance of an infinite array of printed dipoles on a grounded slab";
    infinite.inputs = {
        number_input("e_spacing_cm", "cm", "E-plane spacing", 0, "> 0", true),
        number_input("h_spacing_cm", "cm", "H-plane spacing", 0, "> 0", true),
        number_input("length_cm", "cm", "dipole length", 0, "> 0", true),
        number_input("width_cm", "cm", "dipole width", 0, "> 0", true),
        number_input("thickness_cm", "cm", "substrate thickness", 0, "> 0", true),
        number_input("eps_r", "", "substrate dielectric constant", 0, ">= 1", true),
        number_input("freq_ghz", "GHz", "frequency", 0, "> 0", true),
        number_input("phi_deg", "deg", "azimuth scan angle", 0, "any"),
        number_input("step_deg", "deg", "theta step", 0, "> 0, at most 1000 angles from 0 to 90", true),
    };
    infinite.tables = {
        {"scan_impedance",
         "input impedance against scan angle theta",
         {output("theta_deg", "deg", "scan angle", "###.#"), output("zin_re_ohm", "ohm", "input resistance", "#####.#"),
          output("zin_im_ohm", "ohm", "input reactance", "#####.#"),
          output("blind", "", "1: scan blindness, no impedance", "#")}}};
    // There is no modes input here, so the run goes in without the convergence wrapper.
    infinite.run = run_infinite_array;
    // The impedances are in table rows and not in outputs, so the columns are named. Rows with a 1
    // under blind hold zeros in place of an impedance and are marked as having none.
    add_reflection(infinite, {.table = "scan_impedance",
                              .axis_column = "theta_deg",
                              .flag_column = "blind",
                              .flag_no_impedance = 1,
                              .freq_input = "freq_ghz"});
    c.push_back(infinite);
    return c;
}

}  // namespace

const std::vector<analysis_desc>& wire_catalog() {
    // Built on the first call and once only; C++ makes that first call safe between threads. The
    // reference stays valid until the program ends, so callers may keep pointers into it.
    static const std::vector<analysis_desc> catalog = build();
    return catalog;
}

namespace {

// Finds a description by name and returns its default values. An unknown name gives an empty set
// of values, so the names passed by the screen functions below must match those in build.
input_values defaults_of(const char* analysis) {
    for (const auto& a : wire_catalog())
        if (a.name == analysis) return a.defaults();
    return {};
}

}  // namespace

// Reads one default from the catalogue, so that a screen does not keep a second copy of the
// number.
float wire_screen_default(const char* analysis, const char* input) {
    return catalog_default(wire_catalog(), analysis, input);
}

dipole_input dipole_from_typed(const straight_wire_typed& w, std::optional<float> generator_mode) {
    dipole_input d;
    d.freq_ghz = w.freq_ghz;
    d.length_cm = w.length_cm;
    d.radius_cm = w.radius_cm;
    d.modes = whole_count(w.modes);
    // Without a given mode the centre is used and rounded down, so 4 modes give mode 2. A given
    // mode is only made whole here; its range is not checked in this function.
    d.generator_mode = generator_mode ? whole_count(*generator_mode) : centre_mode(d.modes, centre_rounding::truncated);
    return d;
}
dipole_rcs_input dipole_rcs_from_typed(const straight_wire_typed& w, float incidence_deg, float scattering_deg) {
    dipole_rcs_input d;
    d.freq_ghz = w.freq_ghz;
    d.length_cm = w.length_cm;
    d.radius_cm = w.radius_cm;
    d.modes = whole_count(w.modes);
    d.incidence_deg = incidence_deg;
    d.scattering_deg = scattering_deg;
    return d;
}
folded_dipole_input folded_dipole_from_typed(const folded_dipole_typed& t) {
    // Copies the values that need no conversion and replaces only the count, which was kept as the
    // typed float. The Yagi and finite array versions below work the same way.
    folded_dipole_input f = t.in;
    f.modes = whole_count(t.modes);
    return f;
}
yagi_input yagi_from_typed(const yagi_typed& t) {
    yagi_input y = t.in;
    y.directors = whole_count(t.directors);
    y.modes = whole_count(t.modes);
    return y;
}
finite_array_input finite_array_from_typed(const finite_array_typed& t) {
    finite_array_input a = t.in;
    a.dipoles = whole_count(t.dipoles);
    a.modes = whole_count(t.modes);
    return a;
}

// The starting values pass through the same readers as the inputs of a run, so a screen and an
// analysis cannot differ in how a name maps to a field. The typed forms keep the counts as floats,
// ready to be overwritten by what the user enters.
straight_wire_typed straight_wire_screen_start(const char* analysis) { return straight_wire_of(defaults_of(analysis)); }
folded_dipole_typed folded_dipole_screen_start() { return folded_dipole_typed_of(defaults_of("folded-dipole")); }
yagi_typed yagi_screen_start() { return yagi_typed_of(defaults_of("yagi")); }
finite_array_typed finite_array_screen_start() { return finite_array_typed_of(defaults_of("finite-array")); }
lpda_input lpda_screen_start() { return lpda_of(defaults_of("lpda")); }
infinite_array_inputs infinite_array_screen_start() { return infinite_array_of(defaults_of("infinite-array")); }

}  // namespace miran::wire
