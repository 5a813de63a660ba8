/*
 * Turns the horn and reflector computations into descriptors that one generic caller can list,
 * fill with typed values and run. A run reads the entries into an engine struct in metres, lets
 * the engine's characteristics accept or refuse them, and packs the numbers, warnings, pattern
 * rows and file lines into an analysis_result. The descriptors live in a static catalog built on
 * first use. A second static list pairs each horn with the reflector by handing the horn's pattern
 * files over as in-memory text. That list keeps references into the catalog, so the catalog must
 * stay constant once built.
 */
#include "aperture/aperture_catalog.h"

#include <cctype>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "aperture/aperture_steps.h"
#include "aperture/conical_horn.h"
#include "aperture/horn_pattern.h"
#include "aperture/rectangular_horn.h"
#include "aperture/reflector.h"
#include "aperture/reflector_feed.h"
#include "plot/pattern_file.h"

namespace miran::aperture {

using numeric::analysis_desc;
using numeric::analysis_result;
using numeric::check_limit;
using numeric::choice_input;
using numeric::computed;
using numeric::engine_status;
using numeric::file_input;
using numeric::input_desc;
using numeric::input_values;
using numeric::number_input;
using numeric::output;
using numeric::output_desc;
using numeric::pattern_lines;
using numeric::refuse;
using numeric::run_options;
using numeric::table_desc;
using plot::pattern_file_read_bytes;
using plot::pattern_read;
using plot::read_pattern_text;

namespace {

// Everything but the status stays empty, so a refused run hands no half-computed values to its
// caller.
analysis_result refused_result(const engine_status& why) { return {why, {}, {}, {}, {}}; }

// The pattern store as a table, and the two files File Options writes from it.
void add_patterns(analysis_result& r, const horn_pattern_store& store, bool files) {
    auto& t = r.table("pattern");
    // The store is one-based: entry 0 is skipped and count is itself a valid index.
    for (int i = 1; i <= store.count; ++i) {
        const auto at = static_cast<size_t>(i);
        t.rows.push_back({store.angles_deg[at], store.e_plane_db[at], store.h_plane_db[at]});
    }
    if (files) {
        // The 1 and 2 are the places of the E and H levels in the rows pushed above, with the
        // angle at 0. Reordering the columns means changing these numbers too.
        r.files.push_back({"EPAT.DAT", pattern_lines(t, 1)});
        r.files.push_back({"HPAT.DAT", pattern_lines(t, 2)});
    }
}

// Maps the engine's steps 0 to 10 onto offset to offset + 0.5, so step 4 with offset 0 reports
// 0.2. Steps outside that range, such as the -1 and 11 that mark start and end, are dropped. The
// closure holds opt by reference and must not outlive it.
std::function<void(int)> tenths(const run_options& opt, double offset) {
    return [&opt, offset](int step) {
        if (opt.progress && step >= 0 && step <= 10) opt.progress(offset + step / 20.0);
    };
}

// The parameters behind this call are all floats, so a swapped pair would still compile: the
// E-plane size goes before the H-plane size.
rectangular_horn_inputs rectangular_horn_of(const input_values& v) {
    return rectangular_horn_from_cm(v.number("freq_ghz"), v.number("e_plane_cm"), v.number("h_plane_cm"),
                                    v.number("length_cm"), v.number("increment_deg"));
}

// The characteristics run first because they carry the status: a refused horn returns before any
// pattern is computed.
analysis_result run_rectangular(int kind, const rectangular_horn_inputs& in, const run_options& opt) {
    const rectangular_horn_results h = rectangular_horn_characteristics(kind, in);
    if (!h.status.ok()) return refused_result(h.status);
    analysis_result r;
    // A sectoral horn reports one phase error under the common name phase_error_deg, while the
    // pyramidal horn needs a name for each plane. The names set here must match the outputs that
    // build() declares for the same kind.
    if (kind == pyramidal) {
        r.set("phase_error_e_deg", h.phase_error_e_deg);
        r.set("phase_error_h_deg", h.phase_error_h_deg);
        r.set("optimum_e_cm", h.optimum_e_cm);
        r.set("optimum_h_cm", h.optimum_h_cm);
    } else if (kind == e_plane_sectoral) {
        r.set("phase_error_deg", h.phase_error_e_deg);
        r.set("optimum_e_cm", h.optimum_e_cm);
    } else {
        r.set("phase_error_deg", h.phase_error_h_deg);
        r.set("optimum_h_cm", h.optimum_h_cm);
    }
    r.set("directivity_db", h.directivity_db);
    const rectangular_horn_envelope& e = rectangular_horn_limits();
    // The limits are held in wavelengths, hence the division: 90 degrees is 0.25. Only a flared
    // plane is tested, so the E limit skips the H-plane horn and the H limit the E-plane horn, and
    // a pyramidal horn can earn both warnings.
    if (kind != h_plane_sectoral) check_limit(r.warnings, e.e_phase, h.phase_error_e_deg / 360.0);
    if (kind != e_plane_sectoral) check_limit(r.warnings, e.h_phase, h.phase_error_h_deg / 360.0);
    horn_pattern_store store;
    rectangular_horn_patterns(kind, in, store, tenths(opt, 0));
    add_patterns(r, store, opt.want_files);
    return r;
}

conical_horn_inputs conical_horn_of(const input_values& v) {
    return conical_horn_from_cm(v.number("freq_ghz"), v.number("radius_cm"), v.number("length_cm"),
                                v.number("increment_deg"));
}

analysis_result run_conical(int kind, const conical_horn_inputs& in, const run_options& opt) {
    const conical_horn_results h = conical_horn_characteristics(kind, in);
    if (!h.status.ok()) return refused_result(h.status);
    analysis_result r;
    r.set("phase_error_deg", h.phase_error_deg);
    r.set("optimum_radius_cm", h.optimum_radius_cm);
    r.set("directivity_db", h.directivity_db);
    const conical_horn_envelope& e = conical_horn_limits();
    // Dividing by 360 gives back s in wavelengths. A phase error of 216 degrees is s = 0.6, past
    // the smooth horn's 0.5 but within the corrugated horn's 1.
    check_limit(r.warnings, kind == corrugated_conical ? e.corrugated : e.smooth, h.phase_error_deg / 360.0);
    horn_pattern_store store;
    // The returned status can be left unread: conical_horn_patterns refuses only what
    // conical_horn_characteristics refuses, and that call has just passed for the same kind and
    // inputs.
    conical_horn_patterns(kind, in, store, tenths(opt, 0));
    add_patterns(r, store, opt.want_files);
    return r;
}

// The horns' far fields: the relative field scaled to the printed directivity at boresight.
const char* horn_gain = "directivity: the pattern scaled so that boresight is directivity_db";
const char* horn_frame = "the aperture in the xy plane, boresight +z, its E field along x (the E-plane is phi = 0, "
                         "the H-plane phi = 90 deg); theta to 90 deg, where the patterns' model ends";

// Adapts any field object whose call gives e_theta and e_phi. The object is moved into the
// closure, so the returned pattern owns it and can be evaluated after this call has returned.
template <class field_t>
numeric::far_field_pattern horn_far_field_of(const engine_status& status, float directivity_db, field_t field) {
    if (!status.ok()) return {status, {}};
    return numeric::relative_half_space_field(
        [field = std::move(field)](double theta, double phi) {
            const horn_far_field e = field(theta, phi);
            return numeric::far_field_value{e.e_theta, e.e_phi};
        },
        directivity_db);
}

// Computes the horn afresh from the values at each call, so the far field depends on no earlier
// run. The kind is captured by value because the closure stays in the catalog long after this
// function has returned.
numeric::far_field_desc rectangular_far_field(int kind) {
    return {[kind](const input_values& v, const run_options&) {
                const rectangular_horn_inputs in = rectangular_horn_of(v);
                const rectangular_horn_results h = rectangular_horn_characteristics(kind, in);
                return horn_far_field_of(h.status, h.directivity_db, rectangular_horn_field(kind, in));
            },
            horn_frame, horn_gain, "directivity_db"};
}

numeric::far_field_desc conical_far_field(int kind) {
    return {[kind](const input_values& v, const run_options&) {
                const conical_horn_inputs in = conical_horn_of(v);
                const conical_horn_results h = conical_horn_characteristics(kind, in);
                return horn_far_field_of(h.status, h.directivity_db, conical_horn_field(kind, in));
            },
            horn_frame, horn_gain, "directivity_db"};
}

// The reflector's inputs as its run takes them: the dish in metres (with the cos^N
// exponent), the feed as chosen and, for feed=file, the names and texts of both files.
struct feed_file {
    // The catalog name of the input the file came from, which a refusal must carry to point at the
    // right entry.
    const char* input = "";
    // Views, not copies: the strings behind them must outlive the request and every copy of it.
    std::string_view name, text;
};
struct reflector_request {
    reflector_inputs dish;
    // Also a view. It is compared with the choice names cos, 3db, 10db and file that build()
    // declares, so a renamed choice has to be changed in run_reflector as well.
    std::string_view feed;
    // Used for the 3db and 10db feeds only.
    float feed_beamwidth_deg = 0;
    feed_file e_plane{"feed_e_file", {}, {}}, h_plane{"feed_h_file", {}, {}};
};

feed_file feed_file_of(const input_values& v, const char* input) { return {input, v.text(input), v.file_text(input)}; }

reflector_request reflector_of(const input_values& v) {
    reflector_request r;
    r.dish = reflector_dish_from_cm(v.number("freq_ghz"), v.number("f_over_d"), v.number("diameter_cm"),
                                    v.number("roughness_cm"));
    // Converted whatever the feed is. For 3db and 10db run_reflector later replaces it with the N
    // found from the beamwidth.
    r.dish.exponent_n = feed_exponent_of(v.number("exponent_n"));
    r.feed = v.text("feed");
    r.feed_beamwidth_deg = v.number("feed_beamwidth_deg");
    r.e_plane = feed_file_of(v, "feed_e_file");
    r.h_plane = feed_file_of(v, "feed_h_file");
    return r;
}

// A pattern data file's text as one plane of the feed.
engine_status feed_plane_of(const feed_file& f, feed_plane& plane) {
    if (f.name.empty()) return refuse(f.input, "names no file (feed=file reads both planes)");
    const pattern_read p = read_pattern_text(std::string(f.text));
    // The reader knows nothing of catalog inputs, so its reason is issued again under the name of
    // the entry that supplied the text.
    if (!p.status.ok()) return refuse(f.input, p.status.reason);
    // Shifts from the reader's one-based arrays to zero-based vectors: sample 1 becomes element 0.
    // The samples are appended, so the plane has to come in empty, as it does from the new
    // tabulated_feed that run_reflector and reflector_on_horn each make.
    for (int i = 1; i <= p.p.count; ++i) {
        plane.angle_deg.push_back(p.p.angles_deg[static_cast<size_t>(i)]);
        plane.level_db.push_back(p.p.levels_db[static_cast<size_t>(i)]);
    }
    return computed();
}

// The E-plane goes first, so when both files are bad the refusal names feed_e_file. If only the
// H-plane fails, the feed is left with its E-plane filled and the callers drop it.
engine_status feed_of(const reflector_request& q, tabulated_feed& feed) {
    if (auto s = feed_plane_of(q.e_plane, feed.e_plane); !s.ok()) return s;
    return feed_plane_of(q.h_plane, feed.h_plane);
}

// Sets no feed exponent, since a tabulated feed has none. run_reflector adds it for the cos^N
// feeds.
analysis_result reflector_results_of(const reflector_results& x) {
    if (!x.status.ok()) return refused_result(x.status);
    analysis_result r;
    r.set("spillover", x.spillover);
    r.set("taper", x.taper);
    r.set("roughness", x.roughness);
    r.set("aperture", x.aperture);
    r.set("directivity_db", x.directivity_db);
    r.set("beamwidth_deg", x.beamwidth_deg);
    return r;
}

// The dish's f/D against the forms' range. A tabulated feed gives its own pattern beyond 90
// degrees (or is refused there), so only the cos^N feeds are held to the rim angle.
analysis_result with_dish_warnings(analysis_result r, float f_over_d, bool cos_feed) {
    // A refusal passes through as it came: with no results there is nothing to warn about.
    if (!r.status.ok()) return r;
    const reflector_envelope& e = reflector_limits();
    if (cos_feed) check_limit(r.warnings, e.deep, f_over_d);
    check_limit(r.warnings, e.shallow, f_over_d);
    return r;
}

// Checks the dish before the feed, so a bad dimension is reported ahead of a missing file or an
// impossible beamwidth. The three kinds of feed then part: files go to the tabulated computation,
// a beamwidth is first turned into an exponent, and cos uses N as typed.
analysis_result run_reflector(const reflector_request& q, const run_options& /*unused*/) {
    // A copy, because the exponent may be replaced below while the request stays const.
    reflector_inputs in = q.dish;
    const engine_status dish = reflector_dish_check(in);
    if (!dish.ok()) return refused_result(dish);
    if (q.feed == "file") {
        tabulated_feed feed;
        if (auto s = feed_of(q, feed); !s.ok()) return refused_result(s);
        return with_dish_warnings(reflector_results_of(reflector_with_tabulated_feed(in, feed)), in.f_over_d, false);
    }
    // With file handled above, what is left besides cos is 3db or 10db. The second argument says
    // whether the beamwidth was taken at the 10 dB level.
    if (q.feed != "cos") {
        const feed_exponent n = feed_exponent_from_beamwidth(q.feed_beamwidth_deg, q.feed == "10db");
        if (!n.status.ok()) return refused_result(n.status);
        in.exponent_n = n.n;
    }
    analysis_result r = with_dish_warnings(reflector_results_of(reflector_characteristics(in)), in.f_over_d, true);
    // Placed in front so that the values follow the order of the declared outputs, where N comes
    // first. The exponent shown is the one used, so a beamwidth feed reports the N derived from
    // it. The last member is the value's single flag.
    if (r.status.ok()) r.values.insert(r.values.begin(), {"feed_exponent_n", static_cast<double>(in.exponent_n), true});
    return r;
}

// The column order is a contract with add_patterns, which pushes angle, E level, H level, and the
// name must be the one it asks for with r.table.
const table_desc pattern_table = {"pattern",
                                  "E- and H-plane patterns, symmetric about boresight, floored at -60 dB",
                                  {output("angle_deg", "deg", "angle", "###.#"),
                                   output("e_plane_db", "dB", "E-plane level", "###.##"),
                                   output("h_plane_db", "dB", "H-plane level", "###.##")}};

input_desc freq() { return number_input("freq_ghz", "GHz", "frequency", 0, "> 0", true); }
input_desc length() { return number_input("length_cm", "cm", "axial horn length (to apex)", 0, "> 0", true); }
input_desc increment() {
    return number_input("increment_deg", "deg", "pattern increment", 2, "> 0 and <= 90 (at most 3599 points)");
}
output_desc directivity() { return output("directivity_db", "dB", "directivity", "##.#"); }

// Fills in what the horns have in common: the pattern table, the two files and the wording of the
// summary. The struct that read returns must be the one compute takes, as set_typed_run joins the
// two into the run.
template <class read_fn, class compute_fn>
analysis_desc horn(std::string name, std::string title, std::vector<input_desc> inputs,
                   std::vector<output_desc> outputs, read_fn read, compute_fn compute) {
    analysis_desc a;
    a.name = std::move(name);
    // "E-plane Sectoral Horn" reads "E-plane sectoral horn: ..." (the plane's letter stays).
    std::string kind = title;
    // Lowers the first letter of each word unless a hyphen follows it: "Corrugated Conical Horn"
    // becomes "corrugated conical horn", while the H of "H-plane" stays. The cast to unsigned char
    // is needed because tolower is undefined for negative values other than EOF.
    for (size_t i = 0; i < kind.size(); ++i)
        if ((i == 0 || kind[i - 1] == ' ') && !(i + 1 < kind.size() && kind[i + 1] == '-'))
            kind[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(kind[i])));
    a.summary = kind + ": phase error, optimum dimension, directivity and both principal-plane patterns";
    a.title = std::move(title);
    a.inputs = std::move(inputs);
    a.outputs = std::move(outputs);
    a.tables = {pattern_table};
    a.files = {"EPAT.DAT", "HPAT.DAT"};
    set_typed_run(a, read, compute);
    return a;
}

// Binds the kind, which the inputs struct does not carry, so that one compute function serves the
// three rectangular horns.
auto rectangular(int kind) {
    return [kind](const rectangular_horn_inputs& in, const run_options& o) { return run_rectangular(kind, in, o); };
}
auto conical(int kind) {
    return [kind](const conical_horn_inputs& in, const run_options& o) { return run_conical(kind, in, o); };
}

// Lists the horns first and the reflector last. It must not call aperture_catalog(), directly or
// through reflector_desc(), because it runs while that function's static is still being
// initialised.
std::vector<analysis_desc> build() {
    const auto e_dim = number_input("e_plane_cm", "cm", "E-plane aperture dimension", 0, "> 0", true);
    const auto h_dim = number_input("h_plane_cm", "cm", "H-plane aperture dimension", 0, "> 0", true);
    const auto phase = output("phase_error_deg", "deg", "maximum phase error", "###.#");
    const auto opt_e = output("optimum_e_cm", "cm", "optimum E-plane dimension", "###.#");
    const auto opt_h = output("optimum_h_cm", "cm", "optimum H-plane dimension", "###.#");
    std::vector<analysis_desc> c;
    c.push_back(horn("e-sectoral-horn", "E-plane Sectoral Horn", {freq(), e_dim, h_dim, length(), increment()},
                     {phase, opt_e, directivity()}, rectangular_horn_of, rectangular(e_plane_sectoral)));
    // Applies to the entry just pushed, so each far field has to follow its own push_back before
    // the next one.
    c.back().far_field = rectangular_far_field(e_plane_sectoral);
    c.push_back(horn("h-sectoral-horn", "H-plane Sectoral Horn", {freq(), e_dim, h_dim, length(), increment()},
                     {phase, opt_h, directivity()}, rectangular_horn_of, rectangular(h_plane_sectoral)));
    c.back().far_field = rectangular_far_field(h_plane_sectoral);
    c.push_back(
        horn("pyramidal-horn", "Pyramidal Horn", {freq(), e_dim, h_dim, length(), increment()},
             {output("phase_error_e_deg", "deg", "maximum E-plane phase error", "###.#"),
              output("phase_error_h_deg", "deg", "maximum H-plane phase error", "###.#"), opt_e, opt_h, directivity()},
             rectangular_horn_of, rectangular(pyramidal)));
    c.back().far_field = rectangular_far_field(pyramidal);
    const auto radius = number_input("radius_cm", "cm", "aperture radius", 0, "> 0", true);
    const auto opt_radius = output("optimum_radius_cm", "cm", "optimum aperture radius", "###.#");
    c.push_back(horn("conical-horn", "Conical Horn", {freq(), radius, length(), increment()},
                     {phase, opt_radius, directivity()}, conical_horn_of, conical(smooth_conical)));
    c.back().far_field = conical_far_field(smooth_conical);
    c.push_back(horn("corrugated-horn", "Corrugated Conical Horn", {freq(), radius, length(), increment()},
                     {phase, opt_radius, directivity()}, conical_horn_of, conical(corrugated_conical)));
    c.back().far_field = conical_far_field(corrugated_conical);

    // Assembled by hand, not through horn(), which would promise a pattern table and pattern files
    // that run_reflector does not produce.
    analysis_desc refl;
    refl.name = "reflector";
    refl.title = "Parabolic Reflector";
    refl.summary = "prime-focus paraboloid: efficiencies, directivity and beamwidth for a cos^N or tabulated feed";
    // These names are looked up by reflector_of. horn_and_reflector also fetches f_over_d,
    // diameter_cm and roughness_cm by name and dereferences what it finds, so a rename here must
    // be carried to both.
    refl.inputs = {
        freq(),
        number_input("f_over_d", "", "f/D ratio", 0, "> 0", true),
        number_input("diameter_cm", "cm", "dish diameter", 0, "> 0", true),
        number_input("roughness_cm", "cm", "rms surface roughness", 0, ">= 0"),
        choice_input("feed",
                     "feed pattern given as cos(theta)^N, its 3 dB or 10 dB beamwidth, or E- and H-plane "
                     "pattern files",
                     {"cos", "3db", "10db", "file"}, "cos"),
        number_input("exponent_n", "", "N of the cos^N feed (feed=cos)", 0, "2, 4, 6 or 8"),
        number_input("feed_beamwidth_deg", "deg", "feed beamwidth (feed=3db or 10db)", 0, "> 0 and < 180"),
        file_input("feed_e_file", "E-plane feed pattern, angle and power level in dB per line (feed=file)",
                   "a pattern data file (EPAT.DAT of a horn) reaching from boresight to the dish edge",
                   {"a pattern data file", pattern_file_read_bytes, "feed", "file"}),
        file_input("feed_h_file", "H-plane feed pattern (feed=file)",
                   "a pattern data file (HPAT.DAT of a horn) reaching from boresight to the dish edge",
                   {"a pattern data file", pattern_file_read_bytes, "feed", "file"}),
    };
    // With feed=file the results hold no feed_exponent_n, although it is declared here.
    refl.outputs = {
        output("feed_exponent_n", "", "N used", "#"),
        output("spillover", "", "spillover efficiency", "#.###"),
        output("taper", "", "taper efficiency", "#.###"),
        output("roughness", "", "roughness efficiency", "#.###"),
        output("aperture", "", "aperture efficiency", "#.###"),
        output("directivity_db", "dB", "directivity", "##.#"),
        output("beamwidth_deg", "deg", "3 dB beamwidth", "##.##"),
    };
    set_typed_run(refl, reflector_of, run_reflector);
    refl.envelope = {reflector_limits().deep, reflector_limits().shallow};
    c.push_back(refl);
    const rectangular_horn_envelope& rect = rectangular_horn_limits();
    const conical_horn_envelope& cone = conical_horn_limits();
    // Envelopes are matched by name, and an entry named in none of these lines keeps what it has,
    // as the reflector does. A new horn needs its own line to list its limits.
    for (analysis_desc& a : c) {
        if (a.name == "e-sectoral-horn") a.envelope = {rect.e_phase};
        if (a.name == "h-sectoral-horn") a.envelope = {rect.h_phase};
        if (a.name == "pyramidal-horn") a.envelope = {rect.e_phase, rect.h_phase};
        if (a.name == "conical-horn") a.envelope = {cone.smooth};
        if (a.name == "corrugated-horn") a.envelope = {cone.corrugated};
    }
    return c;
}

// Returns a reference into the static catalog, valid as long as the catalog is. Running out of the
// loop means the catalog itself was changed, not that an input was bad, hence the logic_error.
const analysis_desc& reflector_desc() {
    for (const auto& a : aperture_catalog())
        if (a.name == "reflector") return a;
    throw std::logic_error("the aperture catalog lists no reflector");
}

// Ends every line with CR LF, the last one included, to form the text feed_plane_of parses. No
// lines give an empty string.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines)
        text += l + "\r\n";
    return text;
}

// The dish a horn feeds, which takes the horn's own pattern files.
reflector_request horn_dish_of(const input_values& v) {
    reflector_request q;
    q.dish = reflector_dish_from_cm(v.number("freq_ghz"), v.number("f_over_d"), v.number("diameter_cm"),
                                    v.number("roughness_cm"));
    // The file names and texts are still empty here. run_horn_and_reflector fills them once the
    // horn has run.
    q.feed = "file";
    return q;
}

// The reflector on the horn's files: with no diameter, the efficiencies alone.
analysis_result reflector_on_horn(reflector_request q) {
    // Only an exact zero asks for the efficiencies alone. A negative diameter goes on to
    // run_reflector and its dish check.
    if (q.dish.diameter_m != 0) return run_reflector(q, {});
    // No diameter: the efficiencies, which hold for any size of dish.
    q.dish.diameter_m = 1;
    // The check still runs, so the other dish entries pass through it on this path too.
    if (auto s = reflector_dish_check(q.dish); !s.ok()) return refused_result(s);
    tabulated_feed feed;
    if (auto s = feed_of(q, feed); !s.ok()) return refused_result(s);
    const feed_efficiencies e = tabulated_feed_efficiencies(q.dish.f_over_d, feed);
    if (!e.status.ok()) return refused_result(e.status);
    const float rough = roughness_efficiency(q.dish);
    // Directivity and beamwidth are left out because they depend on the diameter, which was not
    // given.
    analysis_result refl;
    refl.set("spillover", e.spillover);
    // The smooth aperture efficiency is spillover times taper, so the taper comes from a division:
    // 0.72 with a spillover of 0.9 gives 0.8. A roughness efficiency of 0.95 then makes the
    // aperture efficiency 0.684.
    refl.set("taper", e.aperture_smooth / e.spillover);
    refl.set("roughness", rough);
    refl.set("aperture", e.aperture_smooth * rough);
    return refl;
}

// The horn, then the reflector on the horn's own pattern files.
analysis_result run_horn_and_reflector(const analysis_desc& horn, const input_values& v, const run_options& opt) {
    run_options horn_opt = opt;
    // The pattern files are how the horn reaches the reflector, so they are requested even when
    // the caller wants none.
    horn_opt.want_files = true;
    analysis_result r = horn.run(v, horn_opt);
    if (!r.status.ok()) return r;
    reflector_request q = horn_dish_of(v);
    // These own the text that q only views, so they are declared outside the loop and must live
    // until reflector_on_horn returns.
    std::string e_text, h_text;
    for (const auto& f : r.files) {
        if (f.name == "EPAT.DAT") q.e_plane = {"feed_e_file", f.name, e_text = joined(f.lines)};
        if (f.name == "HPAT.DAT") q.h_plane = {"feed_h_file", f.name, h_text = joined(f.lines)};
    }
    analysis_result refl = reflector_on_horn(q);
    // Not earlier: the names in q view the strings in r.files, and feed_plane_of reads them.
    if (!opt.want_files) r.files.clear();
    if (!refl.status.ok()) {
        // The horn's pattern is no file the user named: the dish is what asks too much of it.
        engine_status& s = refl.status;
        // Moves a refusal of either pattern to f_over_d, the entry the user can change. The old
        // reason is appended after "which", so the reasons given for feed files have to read on
        // from that word. Refusals of other inputs keep their own names.
        if (s.input == "feed_e_file" || s.input == "feed_h_file")
            s = refuse("f_over_d", "too small for the horn's " + std::string(s.input == "feed_e_file" ? "E" : "H") +
                                       "-plane pattern, which " + s.reason);
        return refl;
    }
    // The prefix keeps the two sets apart: the horn already has a directivity_db, so the dish's
    // becomes reflector_directivity_db.
    for (const auto& x : refl.values)
        r.values.push_back({"reflector_" + x.name, x.value, x.single});
    r.warnings.insert(r.warnings.end(), refl.warnings.begin(), refl.warnings.end());
    return r;
}

// Starts from a copy of the horn's descriptor, which keeps its name, the key
// horn_feeding_reflector searches by. The closures below hold the horn itself by reference, so it
// must be an element of the static catalog and not a temporary.
analysis_desc horn_and_reflector(const analysis_desc& horn) {
    const analysis_desc& refl = reflector_desc();
    analysis_desc a = horn;
    a.title = horn.title + " feeding a Parabolic Reflector";
    a.summary = horn.summary + ", then a prime-focus reflector fed by those patterns";
    for (const char* name : {"f_over_d", "diameter_cm", "roughness_cm"}) {
        // A copy, so the relaxed diameter below leaves the plain reflector's own entry as it was.
        input_desc in = *refl.input(name);
        if (in.name == "diameter_cm") {
            in.required = false;
            in.range = "> 0, or 0 for the efficiencies alone";
        }
        a.inputs.push_back(in);
    }
    for (const auto& o : refl.outputs) {
        // The horn's patterns are a tabulated feed, for which run_reflector sets no exponent.
        if (o.name == "feed_exponent_n") continue;
        a.outputs.push_back(output("reflector_" + o.name, o.unit, "reflector " + o.label, o.picture));
    }
    // The pattern files feed the dish: its rim angle is theirs to reach (or refused), so of the
    // dish's limits only the beamwidth's holds.
    a.envelope.push_back(reflector_limits().shallow);
    a.run = [&horn](const input_values& v, const run_options& o) { return run_horn_and_reflector(horn, v, o); };
    // Reads the same entries as the run, the horn's and then the dish's, and keeps neither result.
    a.read_inputs = [&horn](const input_values& v) {
        horn.read_inputs(v);
        static_cast<void>(horn_dish_of(v));
    };
    return a;
}

}  // namespace

const analysis_desc* horn_feeding_reflector(std::string_view horn_name) {
    static const std::vector<analysis_desc> chains = [] {
        std::vector<analysis_desc> c;
        // The loop variable has to be a reference: horn_and_reflector stores the address of what
        // it is given, and a per-iteration copy would be gone before the first run.
        for (const auto& a : aperture_catalog())
            if (a.name != "reflector") c.push_back(horn_and_reflector(a));
        return c;
    }();
    // The list does not change after its construction, so a returned pointer stays valid until
    // static objects are destroyed.
    for (const auto& c : chains)
        if (c.name == horn_name) return &c;
    return nullptr;
}

// NaN fails the first comparison and gives 0, as do -2 and 2.5. A typed 4 gives 4, and 9 comes
// through as 9 for the exponent check to refuse.
int feed_exponent_of(float typed_n) {
    // Any whole N past 8 is refused as 9 is; the bound keeps the conversion defined.
    return typed_n >= 0 && typed_n <= 100 && typed_n == std::floor(typed_n) ? static_cast<int>(typed_n) : 0;
}

// Takes the E-plane size first and stores it as b, then the H-plane size as a. Nothing is checked
// here: zero, negative and non-finite entries pass on to the engine.
rectangular_horn_inputs rectangular_horn_from_cm(float freq_ghz, float e_plane_cm, float h_plane_cm, float length_cm,
                                                 float increment_deg) {
    rectangular_horn_inputs in;
    in.freq_ghz = freq_ghz;
    in.b_e_plane_m = e_plane_cm / 100.0f;
    in.a_h_plane_m = h_plane_cm / 100.0f;
    in.length_m = length_cm / 100.0f;
    in.increment_deg = increment_deg;
    return in;
}

conical_horn_inputs conical_horn_from_cm(float freq_ghz, float radius_cm, float length_cm, float increment_deg) {
    conical_horn_inputs in;
    in.freq_ghz = freq_ghz;
    in.radius_m = radius_cm / 100.0f;
    in.length_m = length_cm / 100.0f;
    in.increment_deg = increment_deg;
    return in;
}

// Leaves exponent_n as reflector_inputs initialises it: reflector_of sets it afterwards, while the
// horn-fed dish does without.
reflector_inputs reflector_dish_from_cm(float freq_ghz, float f_over_d, float diameter_cm, float roughness_cm) {
    reflector_inputs in;
    in.freq_ghz = freq_ghz;
    in.f_over_d = f_over_d;
    in.diameter_m = diameter_cm / 100.0f;
    in.roughness_m = roughness_cm / 100.0f;
    return in;
}

const std::vector<analysis_desc>& aperture_catalog() {
    // Built once, on the first call. Both reflector_desc and the horn chains keep references to
    // its elements, so it has to stay const and must not be rebuilt.
    static const std::vector<analysis_desc> catalog = build();
    return catalog;
}

}  // namespace miran::aperture
