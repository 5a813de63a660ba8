// Every analysis's worked example through `miran run`, against the numbers its
// screen prints (the acceptance scripts in tests/e2e/acceptance, where one exists,
// and the end-to-end tests otherwise): the JSON value through the screen's picture
// must read as the screen's text.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "batch/point_runner.h"
#include "batch/registry.h"
#include "batch/request.h"
#include "batch/writers.h"
#include "batch_run.h"

using namespace miran::numeric;
using namespace miran::batch;

namespace {

// One expected number of a worked example. The printed side is compared as text, so its count of
// decimals matters: 2.2 and 2.20 are different expectations.
struct expect_value {
    std::string key;  // an output, or TABLE:ROW:COLUMN with ROW from 1
    std::string printed;
};
// One command line and the numbers expected from it. An analysis may appear several times with
// different arguments, as linear-array does, and the tests below go through the entries
// independently of each other.
struct worked_example {
    // Used both as the registry key for find_analysis and as the first word of the command line.
    std::string analysis;
    // NAME=VALUE words separated by spaces. May be empty, which runs the analysis on its defaults.
    std::string args;
    // May cover just some of the outputs. What is not listed here is still checked for presence
    // and for reading back, but not against a printed number.
    std::vector<expect_value> values;
};

// The screens' worked examples (acceptance scripts name the file each comes from).
const std::vector<worked_example> examples = {
    // wire_1_dipole_antenna
    {"dipole",
     "freq_ghz=1 length_cm=15 radius_cm=.01",
     {{"zin_re_ohm", "73.1"}, {"zin_im_ohm", "42.4"}, {"gain_db", "2.2"}, {"efficiency_percent", "100"}}},
    // wire_2_dipole_rcs
    {"dipole-rcs",
     "freq_ghz=1 length_cm=15 radius_cm=.01 incidence_deg=90 scattering_deg=90",
     {{"rcs_dbsm", "-12.4"}, {"rcs_db_per_wvl", "-1.9"}}},
    // wire_3_folded_dipole
    {"folded-dipole",
     "freq_ghz=1 length_cm=15 radius1_cm=.1 radius2_cm=.1 separation_cm=1",
     {{"equivalent_radius_cm", "0.3162"},
      {"isolated_re_ohm", "73.07"},
      {"isolated_im_ohm", "38.59"},
      {"line_z0_ohm", "275.1"},
      {"zin_re_ohm", "292.3"},
      {"zin_im_ohm", "154.4"}}},
    // wire_4_yagi_array
    {"yagi",
     "freq_ghz=1 directors=1 radius_cm=.1 reflector_length_cm=15.5 fed_length_cm=14.5 fed_spacing_cm=6 "
     "director1_length_cm=13.5 director1_spacing_cm=6",
     {{"zin_re_ohm", "19.5"}, {"zin_im_ohm", "33.3"}, {"forward_gain_db", "9.0"}, {"front_to_back_db", "10.1"}}},
    // wire_5_lpda_design
    {"lpda",
     "lower_freq_ghz=1 upper_freq_ghz=2 gain_db=8 radius_cm=.5",
     {{"sigma", "0.139"},
      {"tau", "0.782"},
      {"dipole_count", "4"},
      {"dipoles:1:spacing_cm", "0.000"},
      {"dipoles:1:length_cm", "13.50"},
      {"dipoles:1:radius_cm", "0.50"},
      {"dipoles:2:spacing_cm", "3.753"},
      {"dipoles:2:length_cm", "10.56"},
      {"dipoles:3:spacing_cm", "2.935"},
      {"dipoles:3:length_cm", "8.26"},
      {"dipoles:4:spacing_cm", "2.295"},
      {"dipoles:4:length_cm", "6.46"},
      {"dipoles:4:radius_cm", "0.22"}}},
    // array_1_linear_array; the directivity of the default uniform ten elements is the end-to-end tests'
    {"linear-array",
     "elements=5 spacing_cm=15 freq_ghz=1 amplitude=chebyshev sidelobe_db=20",
     {{"coefficients:1:amplitude", "0.518"},
      {"coefficients:1:level_db", "-5.72"},
      {"coefficients:1:phase_deg", "0.0"},
      {"coefficients:2:amplitude", "0.833"},
      {"coefficients:2:level_db", "-1.59"},
      {"coefficients:3:amplitude", "1.000"},
      {"coefficients:3:level_db", "0.00"},
      {"coefficients:4:amplitude", "0.833"},
      {"coefficients:5:level_db", "-5.72"}}},
    {"linear-array", "", {{"directivity_db", "10.00"}}},
    {"linear-array", "freq_ghz=1.5", {{"directivity_db", "11.62"}}},
    // array_2_planar_array; the 4 x 4 scanned directivity of the end-to-end tests
    {"planar-array",
     "elements_x=3 elements_y=2 spacing_x_cm=15 spacing_y_cm=15 freq_ghz=1 phase=scan scan_theta_deg=30 "
     "scan_phi_deg=0",
     {{"phase_shift_x_deg", "-90.0"},
      {"phase_shift_y_deg", "0.0"},
      {"coefficients:1:phase_deg", "0.0"},
      {"coefficients:2:phase_deg", "270.0"},
      {"coefficients:3:phase_deg", "180.0"},
      {"coefficients:4:phase_deg", "0.0"},
      {"coefficients:5:phase_deg", "270.0"},
      {"coefficients:6:amplitude", "1.000"},
      {"coefficients:6:phase_deg", "180.0"}}},
    {"planar-array",
     "elements_x=4 elements_y=4 phase=scan scan_theta_deg=30 scan_phi_deg=45",
     {{"phase_shift_x_deg", "-63.6"}, {"phase_shift_y_deg", "-63.6"}, {"directivity_db", "12.79"}}},
    // array_3_grating_lobe_diagram
    {"grating-lobe",
     "e_spacing_wl=.5 h_spacing_wl=.5 grid_angle_deg=90 surface_waves=given beta_over_k0=1.2 theta_deg=30 phi_deg=6",
     {{"beta_over_k0", "1.200000"}, {"u", "0.497"}, {"v", "0.052"}}},
    // array_4_finite_dipole_array
    {"finite-array",
     "freq_ghz=1 dipoles=2 length_cm=15 radius_cm=.01 dipole2_y_cm=15",
     {{"input_impedance:1:zin_re_ohm", "60.6"},
      {"input_impedance:1:zin_im_ohm", "12.5"},
      {"input_impedance:2:zin_re_ohm", "60.6"},
      {"input_impedance:2:zin_im_ohm", "12.5"}}},
    // array_5_infinite_dipole_array
    {"infinite-array",
     "e_spacing_cm=15 h_spacing_cm=15 length_cm=12 width_cm=.1 thickness_cm=2 eps_r=2.55 freq_ghz=1 phi_deg=0 "
     "step_deg=30",
     {{"scan_impedance:1:theta_deg", "0.0"},
      {"scan_impedance:1:zin_re_ohm", "20.8"},
      {"scan_impedance:1:zin_im_ohm", "101.9"},
      {"scan_impedance:2:zin_re_ohm", "17.3"},
      {"scan_impedance:2:zin_im_ohm", "101.1"},
      {"scan_impedance:3:theta_deg", "60.0"},
      {"scan_impedance:3:zin_re_ohm", "12.8"},
      {"scan_impedance:3:zin_im_ohm", "110.6"},
      {"scan_impedance:4:theta_deg", "90.0"}}},
    // aperture_1_e_plane_sectoral_horn .. aperture_6_parabolic_reflector
    {"e-sectoral-horn",
     "freq_ghz=10 e_plane_cm=10 h_plane_cm=2.286 length_cm=30 increment_deg=2",
     {{"phase_error_deg", "50.0"}, {"optimum_e_cm", "13.4"}, {"directivity_db", "13.8"}}},
    {"h-sectoral-horn",
     "freq_ghz=10 e_plane_cm=1.016 h_plane_cm=12 length_cm=30",
     {{"phase_error_deg", "72.0"}, {"optimum_h_cm", "16.4"}, {"directivity_db", "11.1"}}},
    {"pyramidal-horn",
     "freq_ghz=10 e_plane_cm=10 h_plane_cm=12 length_cm=30",
     {{"phase_error_e_deg", "50.0"},
      {"phase_error_h_deg", "72.0"},
      {"optimum_e_cm", "13.4"},
      {"optimum_h_cm", "16.4"},
      {"directivity_db", "20.7"},
      {"pattern:1:angle_deg", "-90.0"},
      {"pattern:46:angle_deg", "0.0"},
      {"pattern:46:e_plane_db", "0.00"},
      {"pattern:91:angle_deg", "90.0"}}},
    {"conical-horn",
     "freq_ghz=10 radius_cm=6 length_cm=16",
     {{"phase_error_deg", "135.0"}, {"optimum_radius_cm", "6.0"}, {"directivity_db", "19.1"}}},
    {"corrugated-horn",
     "freq_ghz=10 radius_cm=6 length_cm=16",
     {{"phase_error_deg", "135.0"}, {"optimum_radius_cm", "6.0"}, {"directivity_db", "18.5"}}},
    {"reflector",
     "freq_ghz=10 f_over_d=.25 diameter_cm=100 roughness_cm=0 feed=cos exponent_n=2",
     {{"spillover", "1.000"},
      {"taper", "0.565"},
      {"roughness", "1.000"},
      {"aperture", "0.565"},
      {"directivity_db", "37.9"},
      {"beamwidth_deg", "2.33"}}},
    // microstrip_1_rectangular_patch (the preset centre frequency is the resonance)
    {"rect-patch",
     "length_cm=3 width_cm=4 eps_r=2.2 height_cm=.158 probe_cm=0",
     {{"impedance:1:freq_ghz", "3.069"},
      {"impedance:1:zin_re_ohm", "30.1"},
      {"impedance:1:zin_im_ohm", "80.5"},
      {"impedance:2:zin_re_ohm", "55.0"},
      {"impedance:3:zin_im_ohm", "91.3"},
      {"impedance:4:freq_ghz", "3.187"},
      {"impedance:4:zin_re_ohm", "155.1"},
      {"impedance:4:zin_im_ohm", "19.7"},
      {"impedance:5:zin_im_ohm", "-51.6"},
      {"impedance:6:zin_re_ohm", "56.7"},
      {"impedance:7:freq_ghz", "3.304"},
      {"impedance:7:zin_im_ohm", "-42.5"},
      {"bandwidth_percent", "2.6"},
      {"directivity_db", "7.33"}}},
    // microstrip_2_circular_patch (probe at the centre)
    {"circ-patch",
     "radius_cm=2 eps_r=2.2 height_cm=.158 probe_cm=0",
     {{"impedance:1:freq_ghz", "2.742"},
      {"impedance:1:zin_re_ohm", "0.0"},
      {"impedance:1:zin_im_ohm", "17.8"},
      {"impedance:4:freq_ghz", "2.812"},
      {"impedance:4:zin_im_ohm", "18.1"},
      {"impedance:7:freq_ghz", "2.882"},
      {"impedance:7:zin_im_ohm", "18.4"},
      {"bandwidth_percent", "1.8"}}},
    // microstrip_3_aperture_coupled_patch
    {"aperture-patch",
     "eps_r=2.2 height_cm=.16 length_cm=4 width_cm=3 feed_eps_r=2.2 feed_height_cm=.16 slot_length_cm=1.2 "
     "slot_width_cm=.1 feed_width_cm=.5 stub_length_cm=.6",
     {{"centre_freq_ghz", "2.329624"},
      {"impedance:1:freq_ghz", "2.263"},
      {"impedance:1:zin_re_ohm", "1.4"},
      {"impedance:1:zin_im_ohm", "-100.0"},
      {"impedance:3:zin_re_ohm", "9.6"},
      {"impedance:4:zin_re_ohm", "48.6"},
      {"impedance:5:freq_ghz", "2.396"},
      {"impedance:5:zin_im_ohm", "-124.6"},
      {"bandwidth_percent", "1.1"},
      {"front_to_back_db", "21"},
      {"directivity_db", "6.88"}}},
    // lines_1_microstrip_line and the end-to-end tests of the line calculators
    {"microstrip", "eps_r=1 height_cm=1 width_cm=1", {{"eps_eff", "1.00"}, {"z0_ohm", "126.6"}}},
    {"microstrip-design",
     "eps_r=4.4 height_cm=.16 z0_ohm=50 attenuation=yes freq_ghz=10 tan_delta=.02 conductor=copper",
     {{"eps_eff", "3.38"},
      {"width_cm", "0.30590"},
      {"conductor_loss_db_per_cm", "0.0094"},
      {"dielectric_loss_db_per_cm", "0.3050"},
      {"total_loss_db_per_cm", "0.3144"}}},
    {"microstrip-full-wave",
     "eps_r=1 height_cm=.16 width_cm=.5 freq_ghz=10",
     {{"eps_eff", "1.00"}, {"z0_ohm", "68.4"}}},  // 68.8 before the full-wave tail's exact integrals
    // lines_2_stripline
    {"stripline", "eps_r=2.2 spacing_cm=.32 width_cm=.25 thickness_cm=0", {{"z0_ohm", "51.8"}, {"cutoff_ghz", "20.2"}}},
    // The board lines have no screen: their values are the conformal-mapping forms and the
    // coupled-microstrip fit as scipy evaluates them (tools/validation.py writes the same forms).
    {"cpw", "eps_r=9.8 height_cm=.0635 width_cm=.05 gap_cm=.025", {{"z0_ohm", "53.90"}, {"eps_eff", "4.996"}}},
    {"grounded-cpw", "eps_r=9.8 height_cm=.0635 width_cm=.05 gap_cm=.025", {{"z0_ohm", "45.67"}, {"eps_eff", "5.787"}}},
    {"coupled-stripline",
     "eps_r=2.2 spacing_cm=.2 width_cm=.1 gap_cm=.05",
     {{"z_even_ohm", "77.38"}, {"z_odd_ohm", "56.31"}, {"zdiff_ohm", "112.62"}}},
    {"coupled-microstrip",
     "eps_r=4.4 height_cm=.1 width_cm=.1 gap_cm=.02",
     {{"z_even_ohm", "93.28"}, {"z_odd_ohm", "45.06"}, {"eps_eff_even", "3.436"}, {"eps_eff_odd", "2.736"}}},
    {"stripline-design",
     "eps_r=2.2 spacing_cm=.32 thickness_cm=0 z0_ohm=50",
     {{"width_cm", "0.2636"}, {"cutoff_ghz", "19.6"}}},
    // lines_3_coaxial_line
    {"coaxial-line",
     "eps_r=2.25 inner_radius_cm=.05 outer_radius_cm=.175 attenuation=yes freq_ghz=1 tan_delta=.0002",
     {{"z0_ohm", "50.1"},
      {"cutoff_ghz", "28.3"},
      {"conductor_loss_db_per_cm", "0.0029"},
      {"dielectric_loss_db_per_cm", "0.0003"},
      {"total_loss_db_per_cm", "0.0032"}}},
    // lines_4_two_wire_line
    {"two-wire-line", "eps_r=1 diameter_cm=.2 separation_cm=1", {{"z0_ohm", "275.1"}}},
    // lines_5_rectangular_waveguide
    {"waveguide",
     "width_cm=2.286 height_cm=1.016 eps_r=1 freq_ghz=10",
     {{"modes:1:cutoff_ghz", "6.562"},
      {"modes:1:propagates", "1"},
      {"modes:1:beta_rad_per_m", "158.05"},
      {"modes:2:m", "2"},
      {"modes:2:cutoff_ghz", "13.123"},
      {"modes:2:propagates", "0"},
      {"modes:3:n", "1"},
      {"modes:3:cutoff_ghz", "14.764"},
      {"modes:4:cutoff_ghz", "16.156"},
      {"modes:5:cutoff_ghz", "29.528"},
      {"modes:5:propagates", "0"}}},
    // lines_6_surface_waveguide (TM2 holds five places in single precision: not compared)
    {"surface-wave",
     "eps_r=10 thickness_cm=1.1 freq_ghz=10",
     {{"mode_count", "5"},
      {"modes:1:te", "0"},
      {"modes:1:beta_over_k0", "1.021768"},
      {"modes:2:te", "1"},
      {"modes:2:beta_over_k0", "2.128015"},
      {"modes:4:beta_over_k0", "2.931024"},
      {"modes:5:te", "0"},
      {"modes:5:beta_over_k0", "3.090085"}}},
};

// Linear search by exact name, used for plain outputs and for table columns alike. The pointer
// refers into the list passed in, so it is valid as long as that list is, and it is null when no
// entry has the name.
const output_desc* find_output(const std::vector<output_desc>& list, const std::string& name) {
    for (const auto& o : list)
        if (o.name == name) return &o;
    return nullptr;
}

// The value and the picture of an expectation's key; false when the result lacks it.
bool look_up(const analysis_desc& a, const nlohmann::json& j, const std::string& key, double& value,
             std::string& picture) {
    // A key without a colon is a plain output, one with colons a table cell. For
    // dipoles:2:length_cm, c1 is 7 and c2 is 9, so the table is the first 7 characters, the row is
    // the single character at 8, and the column is everything from 10 on.
    const size_t c1 = key.find(':');
    if (c1 == std::string::npos) {
        const output_desc* o = find_output(a.outputs, key);
        // Both sides must know the name: the description supplies the picture and the JSON the
        // value. Testing contains first also matters because operator[] on a const json requires
        // the key to exist.
        if (!o || !j["outputs"].contains(key)) return false;
        value = j["outputs"][key].get<double>();
        picture = o->picture;
        return true;
    }
    const size_t c2 = key.find(':', c1 + 1);
    const std::string table = key.substr(0, c1), column = key.substr(c2 + 1);
    // stoul throws if the middle part of the key is not a number, so a mistyped key ends the test
    // with an exception rather than a false result.
    const size_t row = std::stoul(key.substr(c1 + 1, c2 - c1 - 1));
    // Searches the description rather than the JSON, because the picture of a column is found
    // there alone. An unknown table or column falls through to the final false.
    for (const auto& t : a.tables)
        if (t.name == table)
            if (const output_desc* o = find_output(t.columns, column)) {
                // Each column is an array of its own, indexed by row. Unlike the plain outputs
                // there is no contains test here, so a key may name a table only if this run
                // writes it.
                const auto& col = j["tables"][table][column];
                // Row 0 has to be turned away before the subtraction below, since row is unsigned
                // and 0 - 1 would wrap to a huge index.
                if (row < 1 || row > col.size()) return false;
                value = col[row - 1].get<double>();
                picture = o->picture;
                return true;
            }
    return false;
}

// Runs each example once as a command with JSON output, checks that the description and the result
// agree on names, then formats the listed values with their pictures and compares the text.
TEST(BatchWorkedExamples, EveryAnalysisPrintsTheScreensNumbers) {
    for (const auto& ex : examples) {
        // Attaches the example to any failure reported inside this iteration. Without it a failed
        // check in the shared loop would not tell which analysis was running.
        SCOPED_TRACE(ex.analysis + " " + ex.args);
        const analysis_desc* a = find_analysis(ex.analysis);
        // An ASSERT returns from the whole test, so the examples after a failing one are not run.
        // It is needed here because the pointer is dereferenced below.
        ASSERT_NE(a, nullptr);
        // --strict: a worked example lies inside its model's envelope, or the run exits 4.
        const auto r = batch_test::run(ex.analysis + " " + ex.args + " --format json --strict");
        // Checked before parsing, so that a failed run shows its error output instead of a JSON
        // parse exception.
        ASSERT_EQ(r.status, 0) << r.err;
        const auto j = nlohmann::json::parse(r.out);
        ASSERT_EQ(j["status"], "ok");
        EXPECT_TRUE(j["warnings"].empty()) << j["warnings"].dump();
        // Only the outputs the description names (those of an option not taken may be absent),
        // so --help and the rows cannot drift.
        for (const auto& [k, v] : j["outputs"].items())
            EXPECT_NE(find_output(a->outputs, k), nullptr) << k;
        // The opposite direction to the outputs above: there the result may hold nothing
        // undeclared, here each declared column must be present in the result.
        for (const auto& t : a->tables) {
            // The wire antennas' elevation cut exists over a ground only.
            if (t.name == "elevation" && !j["tables"].contains(t.name)) continue;
            for (const auto& c : t.columns)
                EXPECT_TRUE(j["tables"][t.name].contains(c.name)) << t.name << " " << c.name;
        }
        // The engine's value goes through the same picture the description gives for display. A
        // dipole resistance of about 73.13 ohm formatted this way must read 73.1. The raw value is
        // added to the message because the formatted one hides how far off it is.
        for (const auto& e : ex.values) {
            double v = 0;
            std::string picture;
            ASSERT_TRUE(look_up(*a, j, e.key, v, picture)) << e.key;
            EXPECT_EQ(picture_text(picture, v), e.printed) << e.key << " = " << v;
        }
    }
}

// Every real number of a JSON text as written, by where it stands ("outputs/gain_db",
// "tables/modes/beta_over_k0/0").
struct written_numbers final : nlohmann::json_sax<nlohmann::json> {
    // Filled by number_float alone, so integers, flags and strings have no entry and callers must
    // test count before reading. A SAX handler is used because a parsed json value keeps the
    // converted number and loses the digits as they were written.
    std::map<std::string, std::string> at;
    std::vector<std::string> path;  // the open containers
    std::vector<int> next;          // per open container: -1 an object, else the next array index
    // The latest object key. One string is enough despite nesting, because in JSON a key is
    // directly followed by its value, and place() uses it before another key can arrive.
    std::string key_seen;

    // Names the position of the value now arriving: the last key inside an object, the running
    // index inside an array, empty at the root. It advances the index as a side effect, so it must
    // be called exactly once per value.
    std::string place() {
        if (next.empty()) return "";
        return next.back() < 0 ? key_seen : std::to_string(next.back()++);
    }
    // Joins the open containers and the last name with slashes. The root container has an empty
    // name and is skipped, so paths start with outputs or tables and carry no leading slash.
    std::string full(const std::string& last) {
        std::string p;
        for (const auto& w : path)
            p += w.empty() ? "" : w + "/";
        return p + last;
    }
    // Values that are not recorded must still use up their place. In the array [null, 1.5] the
    // null takes index 0, so that 1.5 is recorded under index 1.
    bool scalar() {
        place();
        return true;
    }
    // place() has to run before next grows, since the container's own name or index belongs to its
    // parent. For the column beta_over_k0 of the table modes, path becomes empty, tables, modes,
    // beta_over_k0, and the first number inside then lands at tables/modes/beta_over_k0/0.
    bool open(int kind) {
        path.push_back(place());
        next.push_back(kind);
        return true;
    }
    // path and next are pushed and popped together, which keeps them the same length. After the
    // pop, the parent's array index is again on top and continues where it stood.
    bool close() {
        path.pop_back();
        next.pop_back();
        return true;
    }
    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number_integer(number_integer_t) override { return scalar(); }
    bool number_unsigned(number_unsigned_t) override { return scalar(); }
    // The parser passes the source text beside the converted number, and the text is what is kept.
    // place() is evaluated before full() runs, and it leaves path unchanged.
    bool number_float(number_float_t, const string_t& text) override {
        at[full(place())] = text;
        return true;
    }
    bool string(string_t&) override { return scalar(); }
    bool binary(binary_t&) override { return scalar(); }
    bool start_object(std::size_t) override { return open(-1); }
    // The key is copied, and place() reads it when the value that follows arrives.
    bool key(string_t& k) override {
        key_seen = k;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(0); }
    bool end_array() override { return close(); }
    // Returning false stops the parse and makes sax_parse return false, which the caller asserts
    // on. The default behaviour of throwing does not apply to a handler of one's own.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

// The number as written reads back as the engine's own value (a float's for single
// precision), in the shortest form that does.
void expect_reads_back(const std::string& written, double engine, bool single, const std::string& where) {
    // Shows the place and the digits in question for both comparisons below.
    SCOPED_TRACE(where + " written " + written);
    // Single-precision values are read with strtof directly. Reading as double and then narrowing
    // would round twice and could land on a neighbouring float. The comparisons are exact, without
    // tolerance.
    if (single)
        EXPECT_EQ(std::strtof(written.c_str(), nullptr), static_cast<float>(engine));
    else
        EXPECT_EQ(std::strtod(written.c_str(), nullptr), engine);
    std::string digits = written;
    // A whole value may be written with a trailing .0 to keep it a real number in JSON. It is cut
    // off here, so that 100.0 and 100 count as the same digits.
    if (digits.size() > 2 && digits.ends_with(".0")) digits.resize(digits.size() - 2);
    // Reading back correctly is not enough: 0.10000000000000001 reads back as the double 0.1 but
    // has needless digits, and this comparison of texts is what rejects it.
    EXPECT_EQ(digits, number_text(engine, single));
}

// Computes each example in the test process and compares the result with what the command writes
// as JSON and as CSV. The pictures play no part here: full precision is compared, so digits lost
// in a writer show up even where the rounded text would still match.
TEST(BatchWorkedExamples, EveryNumberReadsBackAsTheEnginesValue) {
    for (const auto& ex : examples) {
        SCOPED_TRACE(ex.analysis + " " + ex.args);
        const analysis_desc* a = find_analysis(ex.analysis);
        ASSERT_NE(a, nullptr);
        std::vector<std::string> words;
        // Empty words are dropped, so that an example with empty arguments gives an empty request
        // rather than one blank word.
        for (const auto& w : batch_test::split(ex.args, ' '))
            if (!w.empty()) words.push_back(w);
        request req;
        // The same arguments as the command gets, read into values for the direct call. If they
        // were read differently, the comparisons below would be between two different problems.
        ASSERT_TRUE(read_request(*a, words, {}, req).ok());
        const analysis_result engine = compute_point(*a, req.values, run_options{});
        ASSERT_TRUE(engine.status.ok());

        const auto json = batch_test::run(ex.analysis + " " + ex.args + " --format json");
        ASSERT_EQ(json.status, 0) << json.err;
        // Needed in addition to the exit status check: the handler collects the written digits
        // that json::parse would discard.
        written_numbers w;
        ASSERT_TRUE(nlohmann::json::sax_parse(json.out, &w));
        const auto csv = batch_test::run(ex.analysis + " " + ex.args + " --format csv");
        ASSERT_EQ(csv.status, 0) << csv.err;
        const auto rows = batch_test::lines_of(csv.out);
        // A single point gives one header row and one data row.
        ASSERT_EQ(rows.size(), 2u);
        const auto names = batch_test::split(rows[0]), cells = batch_test::split(rows[1]);
        // Cells are matched to names by index below, so both rows must have the same number of
        // fields.
        ASSERT_EQ(names.size(), cells.size());
        // An output missing from the JSON map is passed over, since it may be absent or written as
        // a whole number. The CSV comparison runs whenever a column has the output's name.
        for (const auto& v : engine.values) {
            if (w.at.count("outputs/" + v.name))
                expect_reads_back(w.at["outputs/" + v.name], v.value, v.single, v.name);
            for (size_t i = 0; i < names.size(); ++i)
                if (names[i] == v.name) expect_reads_back(cells[i], v.value, v.single, "csv " + v.name);
        }
        // Table cells are single precision; whole numbers (mode counts, flags) are written bare.
        for (const auto& t : engine.tables)
            for (const auto& td : a->tables)
                if (td.name == t.name)
                    for (size_t c = 0; c < td.columns.size(); ++c)
                        for (size_t row = 0; row < t.rows.size(); ++row) {
                            // Builds the same path as written_numbers::full does. Rows count from
                            // 0 here, unlike the keys of the expectations, which count from 1.
                            const std::string where =
                                "tables/" + t.name + "/" + td.columns[c].name + "/" + std::to_string(row);
                            // Whole numbers reach the handler as integers and so have no entry in
                            // the map. The count test skips them instead of letting operator[]
                            // insert an empty string.
                            if (w.at.count(where)) expect_reads_back(w.at[where], t.rows[row][c], true, where);
                        }
    }
}

// The other tests walk the list of examples, not the registry, so a newly registered analysis
// without an example would pass them unnoticed. This one fails until an example is added.
TEST(BatchWorkedExamples, EveryAnalysisHasOne) {
    for (const auto* a : all_analyses()) {
        bool found = false;
        for (const auto& ex : examples)
            found = found || ex.analysis == a->name;
        EXPECT_TRUE(found) << a->name;
    }
}

// Every input of every analysis driven, one at a time from its worked example, to the
// edges of what it may be and far beyond (each choice for a choice): whatever is refused
// is refused naming an input of that analysis, never an output or an inner quantity, and
// every name read on the way is declared.
// The horns also feed the reflector, whose refusals are the chain's.
TEST(BatchWorkedExamples, EveryRefusalNamesAnInputOfTheAnalysisRun) {
    // The pool for real inputs, with both signs, zero and magnitudes up to 3.4e38, just inside the
    // range of a single-precision float. The aim is to provoke refusals, so most of these are not
    // meant to be sensible dimensions.
    const std::vector<double> numbers = {-3.4e38, -1e30, -1e6, -1, -1e-38, 0,   1e-38, 1e-30, 1e-6,  0.01,
                                         0.5,     1,     2,    10, 180,    1e3, 1e6,   1e30,  3.4e38};
    // The pool for whole-number inputs, kept separate so that every draw is a whole number.
    const std::vector<double> counts = {-1e9, -1, 0, 1, 2, 3, 12, 31, 32, 36, 1000, 1025, 1e6, 1e9};
    // One run to be made. It has its own copy of the input values, so workers do not share any,
    // and it borrows the analysis description. The text in what is the label shown when the run is
    // at fault.
    struct job {
        const analysis_desc* a;
        input_values v;
        std::string what;
    };
    std::vector<job> jobs;
    for (const auto& ex : examples) {
        // The analysis itself comes first, followed by its chain with the reflector if there is
        // one. The comparison with runs[0] below relies on this order.
        std::vector<const analysis_desc*> runs = {find_analysis(ex.analysis)};
        if (const analysis_desc* chain = find_feed_reflector_chain(ex.analysis)) runs.push_back(chain);
        for (const analysis_desc* a : runs) {
            ASSERT_TRUE(a) << ex.analysis;
            std::vector<std::string> words;
            for (const auto& w : batch_test::split(ex.args, ' '))
                if (!w.empty()) words.push_back(w);
            // The chain is given two reflector inputs that the horn's own example does not
            // contain, so that its base request can be read.
            if (a != runs[0]) words.insert(words.end(), {"f_over_d=0.4", "diameter_cm=60"});
            request base;
            ASSERT_TRUE(read_request(*a, words, {}, base).ok()) << a->name;
            for (const auto& in : a->inputs) {
                // Starts from a fresh copy of the example each time, so exactly one input differs.
                // Values that the reader itself turns away produce no job, since the test is about
                // refusals made by the computation.
                auto add = [&](const std::string& text) {
                    input_values v = base.values;
                    if (read_input_value(in, text, v).ok())
                        jobs.push_back({a, std::move(v), a->name + " " + in.name + "=" + text});
                };
                if (in.kind == input_kind::number)
                    for (double x : numbers)
                        add(number_text(x, false));
                if (in.kind == input_kind::whole)
                    for (double x : counts)
                        add(number_text(x, false));
                if (in.kind == input_kind::choice)
                    for (const auto& c : in.choices)
                        add(c);
            }
            // And samples with every input drawn at once, half of them left as in the example.
            std::mt19937 random(7);
            // The generator is seeded with a constant and used without a distribution, because the
            // standard fixes the output of mt19937 but not that of the distributions. The same
            // samples therefore come up on every platform and a failure can be repeated.
            for (int n = 0; n < 300; ++n) {
                input_values v = base.values;
                std::string what = a->name;
                for (const auto& in : a->inputs) {
                    if (random() % 2) continue;
                    // Choices take the numbers pool here too, but do not use it: their text is
                    // drawn from the input's own list. Inputs of other kinds keep the value of the
                    // example.
                    const auto& pool = in.kind == input_kind::whole ? counts : numbers;
                    std::string text;
                    if (in.kind == input_kind::number || in.kind == input_kind::whole)
                        text = number_text(pool[random() % pool.size()], false);
                    else if (in.kind == input_kind::choice)
                        text = in.choices[random() % in.choices.size()];
                    else
                        continue;
                    // A text that cannot be read is left out of the label, and the sample goes on
                    // with the remaining inputs, so the label names just the changes that were
                    // accepted.
                    if (read_input_value(in, text, v).ok()) what += " " + in.name + "=" + text;
                }
                jobs.push_back({a, std::move(v), what});
            }
        }
    }
    // One slot per job, allocated before the threads start. Each worker writes only to the slot of
    // the index it holds, so no lock is needed as long as the vector is not resized.
    std::vector<std::string> faults(jobs.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    // hardware_concurrency may return 0 when the number is unknown, so at least two workers are
    // started.
    for (unsigned t = 0; t < std::max(2u, std::thread::hardware_concurrency()); ++t)
        workers.emplace_back([&] {
            // The atomic increment hands each index to one worker. With 3 jobs and 2 workers, the
            // indices 0, 1 and 2 are worked on, and the draws of 3 and 4 end the two loops.
            for (size_t i; (i = next++) < jobs.size();) {
                run_options one;
                // The jobs already run in parallel, so each computation is kept to one thread.
                // Otherwise the thread counts would multiply.
                one.threads = 1;
                // Every branch these inputs reach reads only declared names.
                std::vector<std::string> undeclared;
                // Points to a vector that lives for this iteration only, so it must be set anew
                // for each job and not be followed after the computation.
                jobs[i].v.undeclared = &undeclared;
                const analysis_result r = compute_point(*jobs[i].a, jobs[i].v, one);
                // Other outcomes are accepted here, whatever they are: the check is on the name a
                // refusal gives. This assignment comes before the appends below, so that one job
                // can report both kinds of fault.
                if (r.status.kind == outcome::refused && !jobs[i].a->input(r.status.input))
                    faults[i] = jobs[i].what + ": refused naming " + r.status.input + ": " + r.status.reason;
                for (const auto& name : undeclared)
                    faults[i] += jobs[i].what + ": reads " + name + ", which it does not declare; ";
            }
        });
    // All workers must have finished before the faults are read. The expectations are then made on
    // the main thread, one per job, so one fault does not hide the others.
    for (auto& w : workers)
        w.join();
    for (const auto& f : faults)
        EXPECT_TRUE(f.empty()) << f;
}

// Follows one analysis through all three output forms, including the exact CSV header. A column
// added, renamed or moved for the dipole must be changed here as well.
TEST(BatchWorkedExamples, DipoleGivesTheSameNumbersInJsonCsvAndText) {
    const std::string args = "dipole freq_ghz=1 length_cm=15 radius_cm=0.01 modes=1";
    const auto json = batch_test::run(args + " --format json");
    const auto csv = batch_test::run(args + " --format csv");
    const auto text = batch_test::run(args);
    ASSERT_EQ(json.status, 0);
    ASSERT_EQ(csv.status, 0);
    ASSERT_EQ(text.status, 0);
    const auto j = nlohmann::json::parse(json.out)["outputs"];
    // A tolerance of 0.005 fixes the second decimal, one place finer than the screen's 73.1 and
    // 42.4.
    EXPECT_NEAR(j["zin_re_ohm"].get<double>(), 73.13, 0.005);
    EXPECT_NEAR(j["zin_im_ohm"].get<double>(), 42.41, 0.005);
    const auto rows = batch_test::lines_of(csv.out);
    ASSERT_EQ(rows.size(), 2u);
    // Without a ground the take-off columns stay empty.
    // Nor the convergence estimate's, not asked for; no warning is due.
    EXPECT_EQ(rows[0],
              "zin_re_ohm,zin_im_ohm,gain_db,efficiency_percent,takeoff_deg,peak_gain_dbi,modes_used,compared_modes,"
              "zin_change_ohm,zin_change_percent,gain_change_db,s11_re,s11_im,s11_db,return_loss_db,vswr,warnings");
    // The moment method works in double: its results keep their double digits.
    std::string expected;
    // Must stay in the order of the header above. Four names, seven empty cells and five names
    // make the 16 columns before warnings. An empty name stands for an empty cell, and the first
    // name has to give a non-empty one, since the comma is added once expected has text.
    for (const char* name : {"zin_re_ohm", "zin_im_ohm", "gain_db", "efficiency_percent", "", "", "", "", "", "", "",
                             "s11_re", "s11_im", "s11_db", "return_loss_db", "vswr"})
        expected += (expected.empty() ? "" : ",") + (*name ? number_text(j[name].get<double>(), false) : "");
    // The final comma opens the warnings cell, which is empty.
    EXPECT_EQ(rows[1], expected + ",");
    EXPECT_NE(text.out.find("zin_re_ohm"), std::string::npos);
    // The leading space and the unit are part of the search, so that 173.1 ohm, or the same digits
    // with another unit, would not count as a match.
    EXPECT_NE(text.out.find(" 73.1 ohm"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(" 42.4 ohm"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(" 2.2 dB"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(" 100 %"), std::string::npos) << text.out;
}

}  // namespace
