#include "wire/wire_catalog.h"

#include <cmath>
#include <string>
#include <vector>

#include "numeric/constants.h"
#include "numeric/format.h"
#include "wire/infinite_array.h"
#include "wire/lpda.h"
#include "wire/pws_kernel.h"
#include "wire/wire_solutions.h"

namespace {

const std::string caution = "CAUTION - SEGMENT LENGTH < 0.01 WVL.";

// The screens' caution for segments shorter than about 0.01 wavelength.
void note_short_segments(analysis_result& r, float k, float segment_m) {
    if (0.0628f / k > segment_m) r.notes.push_back(caution);
}

bool is_whole_in(float v, float lo, float hi) { return v >= lo && v <= hi && v == std::floor(v); }

// "MODE:RE,IM;MODE:RE,IM": the lumped loads of a straight wire, ohms, by mode.
engine_status parse_loads(const std::string& text, int modes, std::vector<complex_f>& loads) {
    loads.assign(static_cast<size_t>(modes + 1), complex_f{});
    std::vector<bool> given(static_cast<size_t>(modes + 1), false);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(';', pos);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(pos, end - pos);
        pos = end + 1;
        if (item.find_first_not_of(' ') == std::string::npos) continue;
        const size_t colon = item.find(':');
        const size_t comma = item.find(',', colon == std::string::npos ? 0 : colon);
        if (colon == std::string::npos || comma == std::string::npos)
            return refuse("loads", "\"" + item + "\" is not MODE:RE,IM");
        double mode = 0, re = 0, im = 0;
        if (!read_number(item.substr(0, colon), mode) || !read_number(item.substr(colon + 1, comma - colon - 1), re) ||
            !read_number(item.substr(comma + 1), im))
            return refuse("loads", "\"" + item + "\" is not MODE:RE,IM");
        if (!is_whole_in(static_cast<float>(mode), 1, static_cast<float>(modes)))
            return refuse("loads",
                          "mode " + item.substr(0, colon) + " is not one of the " + std::to_string(modes) + " modes");
        const size_t m = static_cast<size_t>(mode);
        if (given[m]) return refuse("loads", "mode " + std::to_string(m) + " is given twice");
        given[m] = true;
        loads[m] = {static_cast<float>(re), static_cast<float>(im)};
    }
    return computed();
}

std::vector<input_desc> straight_wire_inputs() {
    return {
        number_input("freq_ghz", "GHz", "frequency", 0, "> 0", true),
        number_input("length_cm", "cm", "dipole length", 0, "> 0", true),
        number_input("radius_cm", "cm", "dipole radius", 0, "> 0", true),
        whole_input("modes", "number of PWS modes", 1, "1 to 31"),
    };
}

input_desc loads_input() {
    return text_input("loads", "ohm", "lumped loads, by mode", "", "MODE:RE,IM[;MODE:RE,IM...] (none: no loads)");
}

// The checks of the straight-wire screens.
engine_status check_straight_wire(const input_values& in) {
    if (!(in.number("freq_ghz") > 0)) return refuse("freq_ghz", "must be positive");
    if (!(in.number("length_cm") > 0)) return refuse("length_cm", "must be positive");
    // A zero radius puts the logarithm of zero into the self impedance.
    if (!(in.number("radius_cm") > 0)) return refuse("radius_cm", "must be positive");
    if (!is_whole_in(in.number("modes"), 1, max_straight_wire_modes))
        return refuse("modes", "must be a whole number from 1 to 31");
    return computed();
}

analysis_result run_dipole(const input_values& in, const run_options& opt) {
    analysis_result r;
    if (r.status = check_straight_wire(in); !r.status.ok()) return r;
    const int n = in.whole("modes");
    int gen = in.whole("generator");
    if (gen == 0) gen = (n + 1) / 2;
    if (!is_whole_in(static_cast<float>(gen), 1, static_cast<float>(n)))
        return {refuse("generator", "must be a mode from 1 to " + std::to_string(n)), {}, {}, {}, {}};
    std::vector<complex_f> loads;
    if (r.status = parse_loads(in.text("loads"), n, loads); !r.status.ok()) return r;
    const float k = wave_number_rad_per_m(in.number("freq_ghz"));
    const float length_m = in.number("length_cm") / 100;
    note_short_segments(r, k, length_m / (in.number("modes") + 1));
    const auto s = solve_straight_dipole(length_m, in.number("radius_cm") / 100, n, gen, k, loads);
    if (!s.solved) return {unsolvable("this configuration cannot be solved"), {}, {}, {}, r.notes};
    r.set("zin_re_ohm", s.input_impedance_ohm.re);
    r.set("zin_im_ohm", s.input_impedance_ohm.im);
    r.set("gain_db", s.gain_db);
    r.set("efficiency_percent", s.efficiency_percent);
    if (opt.want_files) r.files.push_back({"zmatrix.dat", s.matrix_lines});
    return r;
}

analysis_result run_dipole_rcs(const input_values& in, const run_options& opt) {
    analysis_result r;
    if (r.status = check_straight_wire(in); !r.status.ok()) return r;
    const int n = in.whole("modes");
    std::vector<complex_f> loads;
    if (r.status = parse_loads(in.text("loads"), n, loads); !r.status.ok()) return r;
    const float freq_ghz = in.number("freq_ghz");
    const float k = static_cast<float>(konst::two_pi_k / static_cast<double>(0.3f / freq_ghz));
    note_short_segments(r, k, in.number("length_cm") / 100 / (in.number("modes") + 1));
    const auto s = solve_dipole_rcs(freq_ghz, in.number("length_cm"), in.number("radius_cm"), n, loads,
                                    in.number("incidence_deg") * konst::deg_to_rad_f,
                                    in.number("scattering_deg") * konst::deg_to_rad_f);
    if (!s.solved) return {unsolvable("this configuration cannot be solved"), {}, {}, {}, r.notes};
    r.set("rcs_dbsm", s.rcs_dbsm);
    r.set("rcs_db_per_wvl", s.rcs_db_per_wvl);
    if (opt.want_files) r.files.push_back({"zmatrix.dat", s.matrix_lines});
    return r;
}

analysis_result run_folded_dipole(const input_values& in, const run_options& opt) {
    analysis_result r;
    const float freq_ghz = in.number("freq_ghz"), length_cm = in.number("length_cm");
    const float a1 = in.number("radius1_cm"), a2 = in.number("radius2_cm"), s_cm = in.number("separation_cm");
    const float modes = in.number("modes");
    if (!(freq_ghz > 0)) return {refuse("freq_ghz", "must be positive"), {}, {}, {}, {}};
    if (!(length_cm > 0)) return {refuse("length_cm", "must be positive"), {}, {}, {}, {}};
    if (!(a1 > 0)) return {refuse("radius1_cm", "must be positive"), {}, {}, {}, {}};
    if (!(a2 > 0)) return {refuse("radius2_cm", "must be positive"), {}, {}, {}, {}};
    if (!(a1 + a2 < s_cm)) return {refuse("separation_cm", "must exceed the sum of the two radii"), {}, {}, {}, {}};
    if (!is_whole_in(modes, 1, max_straight_wire_modes))
        return {refuse("modes", "must be a whole number from 1 to 31"), {}, {}, {}, {}};
    note_short_segments(r, wave_number_rad_per_m(freq_ghz), length_cm / 100 / (modes + 1));
    const auto s = solve_folded_dipole(freq_ghz, length_cm, a1, a2, s_cm, in.whole("modes"));
    if (!s.solved) return {unsolvable("this configuration cannot be solved"), {}, {}, {}, r.notes};
    r.set("equivalent_radius_cm", s.equivalent_radius_cm);
    r.set("isolated_re_ohm", s.isolated_ohm.re);
    r.set("isolated_im_ohm", s.isolated_ohm.im);
    r.set("line_z0_ohm", s.line_impedance_ohm);
    r.set("zin_re_ohm", s.folded_ohm.re);
    r.set("zin_im_ohm", s.folded_ohm.im);
    if (opt.want_files) r.files.push_back({"zmatrix.dat", s.matrix_lines});
    return r;
}

constexpr int max_directors = max_yagi_elements - 2;

std::string director_name(int m, const char* what) { return "director" + std::to_string(m) + "_" + what + "_cm"; }

// A ratio in dB for the screen's ##.# field; an exact null shows as the field's largest value.
float ratio_db(float ratio) {
    if (std::isinf(ratio)) return 99.9f;
    const float v = 10 * std::log10(ratio);
    return std::isfinite(v) ? v : 99.9f;
}

analysis_result run_yagi(const input_values& in, const run_options& opt) {
    analysis_result r;
    const float freq_ghz = in.number("freq_ghz"), directors = in.number("directors");
    const float radius_cm = in.number("radius_cm"), modes = in.number("modes");
    if (!(freq_ghz > 0)) return {refuse("freq_ghz", "must be positive"), {}, {}, {}, {}};
    if (!is_whole_in(directors, 0, max_directors))
        return {refuse("directors", "must be a whole number from 0 to 10"), {}, {}, {}, {}};
    if (!(radius_cm > 0)) return {refuse("radius_cm", "must be positive"), {}, {}, {}, {}};
    if (!is_whole_in(modes, 1, max_yagi_modes) || (directors + 2) * modes > max_yagi_modes)
        return {refuse("modes", "must be a whole number with (directors + 2) modes at most 35"), {}, {}, {}, {}};
    yagi_input y;
    y.freq_ghz = freq_ghz;
    y.radius_cm = radius_cm;
    y.elements = in.whole("directors") + 2;
    y.modes_per_element = in.whole("modes");
    y.lengths_cm.assign(max_yagi_elements + 1, 0.0f);
    y.spacings_cm.assign(max_yagi_elements + 1, 0.0f);
    y.lengths_cm[1] = in.number("reflector_length_cm");
    y.lengths_cm[2] = in.number("fed_length_cm");
    y.spacings_cm[1] = in.number("fed_spacing_cm");
    if (!(y.spacings_cm[1] > 0)) return {refuse("fed_spacing_cm", "must be positive"), {}, {}, {}, {}};
    if (!(y.lengths_cm[1] > 0)) return {refuse("reflector_length_cm", "must be positive"), {}, {}, {}, {}};
    if (!(y.lengths_cm[2] > 0)) return {refuse("fed_length_cm", "must be positive"), {}, {}, {}, {}};
    for (int m = 1; m <= y.elements - 2; ++m) {
        y.lengths_cm[static_cast<size_t>(m + 2)] = in.number(director_name(m, "length"));
        y.spacings_cm[static_cast<size_t>(m + 1)] = in.number(director_name(m, "spacing"));
        if (!(y.lengths_cm[static_cast<size_t>(m + 2)] > 0))
            return {refuse(director_name(m, "length"), "must be positive"), {}, {}, {}, {}};
    }
    const auto s = solve_yagi_array(y, [&opt](int tenths) {
        if (opt.progress) opt.progress(tenths / 10.0);
    });
    if (!s.solved) return {unsolvable("this configuration cannot be solved"), {}, {}, {}, {}};
    r.set("zin_re_ohm", s.input_ohm.re);
    r.set("zin_im_ohm", s.input_ohm.im);
    r.set("forward_gain_db", ratio_db(s.forward_gain));
    r.set("front_to_back_db", ratio_db(s.front_to_back));
    if (opt.want_files) r.files.push_back({"zmatrix.dat", s.matrix_lines});
    return r;
}

std::string dipole_name(int i, const char* what) { return "dipole" + std::to_string(i) + "_" + what; }

analysis_result run_finite_array(const input_values& in, const run_options& opt) {
    analysis_result r;
    const float freq_ghz = in.number("freq_ghz"), dipoles = in.number("dipoles");
    const float radius_cm = in.number("radius_cm"), modes = in.number("modes");
    if (!(freq_ghz > 0)) return {refuse("freq_ghz", "must be positive"), {}, {}, {}, {}};
    if (!is_whole_in(dipoles, 1, max_array_dipoles))
        return {refuse("dipoles", "must be a whole number from 1 to 12"), {}, {}, {}, {}};
    if (!(in.number("length_cm") > 0)) return {refuse("length_cm", "must be positive"), {}, {}, {}, {}};
    if (!(radius_cm > 0)) return {refuse("radius_cm", "must be positive"), {}, {}, {}, {}};
    if (!is_whole_in(modes, 1, max_array_modes) || dipoles * modes > max_array_modes)
        return {refuse("modes", "must be a whole number with dipoles x modes at most 36"), {}, {}, {}, {}};
    finite_array_input a;
    a.freq_ghz = freq_ghz;
    a.length_cm = in.number("length_cm");
    a.radius_cm = radius_cm;
    a.modes_per_dipole = in.whole("modes");
    a.generator_ohm = in.number("generator_ohm");
    const int nd = in.whole("dipoles");
    a.dipoles.assign(static_cast<size_t>(nd + 1), array_dipole{});
    for (int i = 1; i <= nd; ++i) {
        array_dipole& d = a.dipoles[static_cast<size_t>(i)];
        d.x_cm = in.number(dipole_name(i, "x_cm"));
        d.y_cm = in.number(dipole_name(i, "y_cm"));
        d.feed_v = {in.number(dipole_name(i, "feed_re_v")), in.number(dipole_name(i, "feed_im_v"))};
    }
    auto half = [&opt](double offset) {
        return [&opt, offset](int tenths) {
            if (opt.progress) opt.progress(offset + tenths / 20.0);
        };
    };
    const auto sol = solve_finite_array(a, half(0));
    if (!sol.solved) return {unsolvable("this configuration cannot be solved"), {}, {}, {}, {}};
    auto& z = r.table("input_impedance");
    for (int i = 1; i <= nd; ++i) {
        const complex_f zi = sol.input_ohm[static_cast<size_t>(i)];
        z.rows.push_back({static_cast<double>(i), zi.re, zi.im});
    }
    const auto p = finite_array_patterns(sol, half(0.5));
    if (!p.valid) return {unsolvable("nothing radiates: the pattern has no peak"), {}, {}, {}, {}};
    auto& t = r.table("pattern");
    for (int i = 1; i <= array_pattern_points; ++i) {
        const auto at = static_cast<size_t>(i);
        t.rows.push_back({p.angles_deg[at], p.e_db[at], p.h_db[at]});
    }
    if (opt.want_files) {
        r.files.push_back({"zmatrix.dat", sol.matrix_lines});
        r.files.push_back({"EPAT.DAT", pattern_lines(t, 1)});
        r.files.push_back({"HPAT.DAT", pattern_lines(t, 2)});
    }
    return r;
}

analysis_result run_lpda(const input_values& in, const run_options&) {
    analysis_result r;
    const float lower = in.number("lower_freq_ghz"), upper = in.number("upper_freq_ghz");
    const float gain = in.number("gain_db"), radius = in.number("radius_cm");
    if (!(lower > 0)) return {refuse("lower_freq_ghz", "must be positive"), {}, {}, {}, {}};
    if (!(upper > 0)) return {refuse("upper_freq_ghz", "must be positive"), {}, {}, {}, {}};
    if (!(gain >= 8 && gain <= 12)) return {refuse("gain_db", "must lie from 8 to 12 dB"), {}, {}, {}, {}};
    if (!(radius > 0)) return {refuse("radius_cm", "must be positive"), {}, {}, {}, {}};
    const lpda_factors f = lpda_lookup(read_lpda_design_table(), gain);
    const auto d = lpda_dipoles(lower, upper, radius, f);
    if (d.empty()) return {refuse("radius_cm", "gives no finite first dipole"), {}, {}, {}, {}};
    r.set("sigma", f.sigma);
    r.set("tau", f.tau);
    r.set("dipole_count", static_cast<float>(d.size()));
    auto& t = r.table("dipoles");
    for (size_t i = 0; i < d.size(); ++i)
        t.rows.push_back(
            {static_cast<double>(i + 1), d[i].spacing_m * 100.0f, d[i].length_m * 100.0f, d[i].radius_m * 100.0f});
    return r;
}

analysis_result run_infinite_array(const input_values& in, const run_options& opt) {
    analysis_result r;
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
    if (!infinite_array_inputs_valid(a)) {
        const std::pair<const char*, float> positive[] = {
            {"e_spacing_cm", a.e_spacing_cm}, {"h_spacing_cm", a.h_spacing_cm}, {"length_cm", a.length_cm},
            {"width_cm", a.width_cm},         {"thickness_cm", a.thickness_cm}, {"freq_ghz", a.freq_ghz},
            {"step_deg", a.step_deg}};
        for (const auto& [name, v] : positive)
            if (!(v > 0) || !std::isfinite(v)) return {refuse(name, "must be positive"), {}, {}, {}, {}};
        if (!(a.er >= 1) || !std::isfinite(a.er)) return {refuse("eps_r", "must be at least 1"), {}, {}, {}, {}};
        if (!std::isfinite(a.phi_deg)) return {refuse("phi_deg", "must be finite"), {}, {}, {}, {}};
        return {refuse("step_deg", "gives more than 1000 scan angles"), {}, {}, {}, {}};
    }
    const int ns = scan_angle_count(a.step_deg);
    auto& t = r.table("scan_impedance");
    for (int n = 1; n <= ns; ++n) {
        const float theta = static_cast<float>(n - 1) * a.step_deg;
        const auto z = infinite_array_at(a, theta, {});
        if (z.blind)
            t.rows.push_back({theta, 0.0, 0.0, 1.0});
        else
            t.rows.push_back({theta, z.z.re, z.z.im, 0.0});
        if (opt.progress) opt.progress(static_cast<double>(n) / ns);
    }
    return r;
}

std::vector<analysis_desc> build() {
    std::vector<analysis_desc> c;

    analysis_desc dipole;
    dipole.name = "dipole";
    dipole.title = "Dipole Antenna";
    dipole.summary = "input impedance, gain and efficiency of a loaded straight wire";
    dipole.inputs = straight_wire_inputs();
    dipole.inputs.push_back(with_default_note(whole_input("generator", "mode number of generator", 0, "1 to modes"), 0,
                                              "the centre mode, (modes + 1) / 2"));
    dipole.inputs.push_back(loads_input());
    dipole.outputs = {
        output("zin_re_ohm", "ohm", "input resistance", "####.#"),
        output("zin_im_ohm", "ohm", "input reactance", "####.#"),
        output("gain_db", "dB", "gain", "##.#"),
        output("efficiency_percent", "%", "efficiency", "###"),
    };
    dipole.files = {"zmatrix.dat"};
    dipole.run = run_dipole;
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
    rcs.run = run_dipole_rcs;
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
    folded.outputs = {
        output("equivalent_radius_cm", "cm", "equivalent radius", "#.####"),
        output("isolated_re_ohm", "ohm", "isolated dipole resistance", "####.##"),
        output("isolated_im_ohm", "ohm", "isolated dipole reactance", "#####.##"),
        output("line_z0_ohm", "ohm", "T-line characteristic impedance", "####.#"),
        output("zin_re_ohm", "ohm", "folded dipole input resistance", "####.#"),
        output("zin_im_ohm", "ohm", "folded dipole input reactance", "####.#"),
    };
    folded.files = {"zmatrix.dat"};
    folded.run = run_folded_dipole;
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
    for (int m = 1; m <= max_directors; ++m) {
        yagi.inputs.push_back(number_input(director_name(m, "length"), "cm",
                                           "director #" + std::to_string(m) + " length", 0,
                                           "> 0 (used when directors >= " + std::to_string(m) + ")"));
        yagi.inputs.push_back(number_input(director_name(m, "spacing"), "cm",
                                           "spacing to director #" + std::to_string(m) + " from the element before", 0,
                                           "any (used when directors >= " + std::to_string(m) + ")"));
    }
    yagi.outputs = {
        output("zin_re_ohm", "ohm", "input resistance", "####.#"),
        output("zin_im_ohm", "ohm", "input reactance", "#####.#"),
        output("forward_gain_db", "dB", "forward gain", "##.#"),
        output("front_to_back_db", "dB", "front-to-back ratio", "##.#"),
    };
    yagi.files = {"zmatrix.dat"};
    yagi.run = run_yagi;
    c.push_back(yagi);

    analysis_desc lpda;
    lpda.name = "lpda";
    lpda.title = "LPDA Design";
    lpda.summary = "log-periodic dipole array design: sigma, tau and the dipoles";
    lpda.inputs = {
        number_input("lower_freq_ghz", "GHz", "lower frequency", 0, "> 0", true),
        number_input("upper_freq_ghz", "GHz", "upper frequency", 0, "> 0", true),
        number_input("gain_db", "dB", "desired gain", 0, "8 to 12", true),
        number_input("radius_cm", "cm", "largest dipole radius", 0, "> 0", true),
    };
    lpda.outputs = {
        output("sigma", "", "relative spacing", "#.###"),
        output("tau", "", "scale factor", "#.###"),
        output("dipole_count", "", "dipoles", "####"),
    };
    lpda.tables = {{"dipoles",
                    "the dipoles from the longest",
                    {output("dipole", "", "dipole #", "##"), output("spacing_cm", "cm", "spacing", "###.###"),
                     output("length_cm", "cm", "length", "###.##"), output("radius_cm", "cm", "radius", "#.##")}}};
    lpda.run = run_lpda;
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
    for (int i = 1; i <= max_array_dipoles; ++i) {
        const std::string used = " (used when dipoles >= " + std::to_string(i) + ")";
        const std::string n = "dipole #" + std::to_string(i);
        finite.inputs.push_back(number_input(dipole_name(i, "x_cm"), "cm", n + " x", 0, "any" + used));
        finite.inputs.push_back(number_input(dipole_name(i, "y_cm"), "cm", n + " y", 0, "any" + used));
        finite.inputs.push_back(
            number_input(dipole_name(i, "feed_re_v"), "V", n + " feed voltage, real", 1, "any" + used));
        finite.inputs.push_back(
            number_input(dipole_name(i, "feed_im_v"), "V", n + " feed voltage, imaginary", 0, "any" + used));
    }
    finite.tables = {
        {"input_impedance",
         "dipole input impedances",
         {output("dipole", "", "dipole", "##"), output("zin_re_ohm", "ohm", "input resistance", "####.#"),
          output("zin_im_ohm", "ohm", "input reactance", "#####.#")}},
        {"pattern",
         "E- and H-plane patterns",
         {output("angle_deg", "deg", "angle", "###"), output("e_plane_db", "dB", "E-plane level", "###.##"),
          output("h_plane_db", "dB", "H-plane level", "###.##")}},
    };
    finite.files = {"zmatrix.dat", "EPAT.DAT", "HPAT.DAT"};
    finite.run = run_finite_array;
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
    infinite.run = run_infinite_array;
    c.push_back(infinite);
    return c;
}

}  // namespace

const std::vector<analysis_desc>& wire_catalog() {
    static const std::vector<analysis_desc> catalog = build();
    return catalog;
}
