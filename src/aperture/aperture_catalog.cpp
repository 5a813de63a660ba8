#include "aperture/aperture_catalog.h"

#include <cctype>
#include <string>
#include <vector>

#include "aperture/conical_horn.h"
#include "aperture/horn_pattern.h"
#include "aperture/rectangular_horn.h"
#include "aperture/reflector.h"

namespace {

analysis_result refused_result(const engine_status& why) { return {why, {}, {}, {}, {}}; }

// The pattern store as a table, and the two files File Options writes from it.
void add_patterns(analysis_result& r, const horn_pattern_store& store, bool files) {
    auto& t = r.table("pattern");
    for (int i = 1; i <= store.count; ++i) {
        const auto at = static_cast<size_t>(i);
        t.rows.push_back({store.angles_deg[at], store.e_plane_db[at], store.h_plane_db[at]});
    }
    if (files) {
        r.files.push_back({"EPAT.DAT", pattern_lines(t, 1)});
        r.files.push_back({"HPAT.DAT", pattern_lines(t, 2)});
    }
}

std::function<void(int)> tenths(const run_options& opt, double offset) {
    return [&opt, offset](int step) {
        if (opt.progress && step >= 0 && step <= 10) opt.progress(offset + step / 20.0);
    };
}

analysis_result run_rectangular(int kind, const input_values& v, const run_options& opt) {
    rectangular_horn_inputs in;
    in.freq_ghz = v.number("freq_ghz");
    in.b_e_plane_m = v.number("e_plane_cm") / 100.0f;
    in.a_h_plane_m = v.number("h_plane_cm") / 100.0f;
    in.length_m = v.number("length_cm") / 100.0f;
    in.increment_deg = v.number("increment_deg");
    const rectangular_horn_results h = rectangular_horn_characteristics(kind, in);
    if (!h.status.ok()) return refused_result(h.status);
    analysis_result r;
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
    horn_pattern_store store;
    rectangular_horn_patterns(kind, in, store, tenths(opt, 0));
    add_patterns(r, store, opt.want_files);
    return r;
}

analysis_result run_conical(int kind, const input_values& v, const run_options& opt) {
    conical_horn_inputs in;
    in.freq_ghz = v.number("freq_ghz");
    in.radius_m = v.number("radius_cm") / 100.0f;
    in.length_m = v.number("length_cm") / 100.0f;
    in.increment_deg = v.number("increment_deg");
    const conical_horn_results h = conical_horn_characteristics(kind, in);
    if (!h.status.ok()) return refused_result(h.status);
    analysis_result r;
    r.set("phase_error_deg", h.phase_error_deg);
    r.set("optimum_radius_cm", h.optimum_radius_cm);
    r.set("directivity_db", h.directivity_db);
    horn_pattern_store store;
    conical_horn_patterns(kind, in, store, tenths(opt, 0));
    add_patterns(r, store, opt.want_files);
    return r;
}

analysis_result run_reflector(const input_values& v, const run_options&) {
    reflector_inputs in;
    in.freq_ghz = v.number("freq_ghz");
    in.f_over_d = v.number("f_over_d");
    in.diameter_m = v.number("diameter_cm") / 100.0f;
    in.roughness_m = v.number("roughness_cm") / 100.0f;
    const engine_status dish = reflector_dish_check(in);
    if (!dish.ok()) return refused_result(dish);
    const std::string& feed = v.text("feed");
    if (feed == "cos") {
        in.exponent_n = v.number("exponent_n");
    } else {
        const feed_exponent n = feed_exponent_from_beamwidth(v.number("feed_beamwidth_deg"), feed == "10db");
        if (!n.status.ok()) return refused_result(n.status);
        in.exponent_n = static_cast<float>(n.n);
    }
    const reflector_results x = reflector_characteristics(in);
    if (!x.status.ok()) return refused_result(x.status);
    analysis_result r;
    r.set("feed_exponent_n", in.exponent_n);
    r.set("spillover", x.spillover);
    r.set("taper", x.taper);
    r.set("roughness", x.roughness);
    r.set("aperture", x.aperture);
    r.set("directivity_db", x.directivity_db);
    r.set("beamwidth_deg", x.beamwidth_deg);
    return r;
}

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

analysis_desc horn(std::string name, std::string title, std::vector<input_desc> inputs,
                   std::vector<output_desc> outputs,
                   std::function<analysis_result(const input_values&, const run_options&)> run) {
    analysis_desc a;
    a.name = std::move(name);
    // "E-plane Sectoral Horn" reads "E-plane sectoral horn: ..." (the plane's letter stays).
    std::string kind = title;
    for (size_t i = 0; i < kind.size(); ++i)
        if ((i == 0 || kind[i - 1] == ' ') && !(i + 1 < kind.size() && kind[i + 1] == '-'))
            kind[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(kind[i])));
    a.summary = kind + ": phase error, optimum dimension, directivity and both principal-plane patterns";
    a.title = std::move(title);
    a.inputs = std::move(inputs);
    a.outputs = std::move(outputs);
    a.tables = {pattern_table};
    a.files = {"EPAT.DAT", "HPAT.DAT"};
    a.run = std::move(run);
    return a;
}

std::vector<analysis_desc> build() {
    const auto e_dim = number_input("e_plane_cm", "cm", "E-plane aperture dimension", 0, "> 0", true);
    const auto h_dim = number_input("h_plane_cm", "cm", "H-plane aperture dimension", 0, "> 0", true);
    const auto phase = output("phase_error_deg", "deg", "maximum phase error", "###.#");
    const auto opt_e = output("optimum_e_cm", "cm", "optimum E-plane dimension", "###.#");
    const auto opt_h = output("optimum_h_cm", "cm", "optimum H-plane dimension", "###.#");
    std::vector<analysis_desc> c;
    c.push_back(horn("e-sectoral-horn", "E-plane Sectoral Horn", {freq(), e_dim, h_dim, length(), increment()},
                     {phase, opt_e, directivity()}, [](const input_values& v, const run_options& o) {
                         return run_rectangular(e_plane_sectoral, v, o);
                     }));
    c.push_back(horn("h-sectoral-horn", "H-plane Sectoral Horn", {freq(), e_dim, h_dim, length(), increment()},
                     {phase, opt_h, directivity()}, [](const input_values& v, const run_options& o) {
                         return run_rectangular(h_plane_sectoral, v, o);
                     }));
    c.push_back(
        horn("pyramidal-horn", "Pyramidal Horn", {freq(), e_dim, h_dim, length(), increment()},
             {output("phase_error_e_deg", "deg", "maximum E-plane phase error", "###.#"),
              output("phase_error_h_deg", "deg", "maximum H-plane phase error", "###.#"), opt_e, opt_h, directivity()},
             [](const input_values& v, const run_options& o) { return run_rectangular(pyramidal, v, o); }));
    const auto radius = number_input("radius_cm", "cm", "aperture radius", 0, "> 0", true);
    const auto opt_radius = output("optimum_radius_cm", "cm", "optimum aperture radius", "###.#");
    c.push_back(horn("conical-horn", "Conical Horn", {freq(), radius, length(), increment()},
                     {phase, opt_radius, directivity()},
                     [](const input_values& v, const run_options& o) { return run_conical(smooth_conical, v, o); }));
    c.push_back(horn("corrugated-horn", "Corrugated Conical Horn", {freq(), radius, length(), increment()},
                     {phase, opt_radius, directivity()}, [](const input_values& v, const run_options& o) {
                         return run_conical(corrugated_conical, v, o);
                     }));

    analysis_desc refl;
    refl.name = "reflector";
    refl.title = "Parabolic Reflector";
    refl.summary = "prime-focus paraboloid: efficiencies, directivity and beamwidth for a cos^N feed";
    refl.inputs = {
        freq(),
        number_input("f_over_d", "", "f/D ratio", 0, "> 0", true),
        number_input("diameter_cm", "cm", "dish diameter", 0, "> 0", true),
        number_input("roughness_cm", "cm", "rms surface roughness", 0, ">= 0"),
        choice_input("feed", "feed pattern given as cos(theta)^N, or its 3 dB or 10 dB beamwidth",
                     {"cos", "3db", "10db"}, "cos"),
        number_input("exponent_n", "", "N of the cos^N feed (feed=cos)", 0, "2, 4, 6 or 8"),
        number_input("feed_beamwidth_deg", "deg", "feed beamwidth (feed=3db or 10db)", 0, "> 0 and < 180"),
    };
    refl.outputs = {
        output("feed_exponent_n", "", "N used", "#"),
        output("spillover", "", "spillover efficiency", "#.###"),
        output("taper", "", "taper efficiency", "#.###"),
        output("roughness", "", "roughness efficiency", "#.###"),
        output("aperture", "", "aperture efficiency", "#.###"),
        output("directivity_db", "dB", "directivity", "##.#"),
        output("beamwidth_deg", "deg", "3 dB beamwidth", "##.##"),
    };
    refl.run = run_reflector;
    c.push_back(refl);
    return c;
}

}  // namespace

const std::vector<analysis_desc>& aperture_catalog() {
    static const std::vector<analysis_desc> catalog = build();
    return catalog;
}
