// The band through `miran run`: the reflection outputs of every analysis with an input
// impedance, the Touchstone file read back by a reader written from the format's text,
// and the plots (each file type as its readers take it, one curve per swept value).
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <sstream>

#include "batch/band.h"
#include "batch/point_runner.h"
#include "batch/registry.h"
#include "batch/writers.h"
#include "batch_run.h"
#include "touchstone_reader.h"

using namespace miran::numeric;
using namespace miran::figures;
using namespace miran::batch;

namespace {

using cd = std::complex<double>;

// Splits on runs of whitespace, the way a shell would split the same arguments, so one
// "name=value" is one word and a value cannot contain a space. Empty text gives an empty list.
std::vector<std::string> words_of(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// Builds a request in process, through the same registry lookup and parser that take typed
// arguments, so that a test can call the engine and inspect figures as structs instead of reading
// files. The checks are EXPECT and not ASSERT because a fatal GoogleTest assertion is only allowed
// in a function returning void.
request request_of(const std::string& analysis, const std::string& args, const std::vector<std::string>& sweeps = {}) {
    request r;
    const analysis_desc* a = find_analysis(analysis);
    EXPECT_NE(a, nullptr) << analysis;
    const engine_status s = read_request(*a, words_of(args), sweeps, r);
    EXPECT_TRUE(s.ok()) << s.input << ": " << s.reason;
    return r;
}

using batch_test::split;

// The CSV rows of a run as maps from column name to the printed text.
std::vector<std::map<std::string, std::string>> csv_rows(const std::string& text) {
    // The first line is the header and supplies the keys; the rows keep their printed order, so
    // index i of the result is line i + 1 of the text.
    const auto lines = batch_test::lines_of(text);
    std::vector<std::map<std::string, std::string>> rows;
    if (lines.empty()) return rows;
    const auto names = split(lines[0]);
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto cells = split(lines[i]);
        std::map<std::string, std::string> row;
        // Stops at the shorter of header and row. A column the row lacks stays out of the map, and
        // a later at() then throws and fails the test instead of reading an empty cell.
        for (size_t c = 0; c < names.size() && c < cells.size(); ++c)
            row[names[c]] = cells[c];
        rows.push_back(row);
    }
    return rows;
}

// Gives the double nearest to the printed decimal, so equal printed digits compare exactly equal.
// Text that does not begin with a number gives 0.
double num(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// The worked example of every analysis with an input impedance.
const std::vector<std::pair<std::string, std::string>> impedance_examples = {
    {"dipole", "freq_ghz=1 length_cm=15 radius_cm=.01"},
    {"folded-dipole", "freq_ghz=1 length_cm=15 radius1_cm=.1 radius2_cm=.1 separation_cm=1"},
    {"yagi", "freq_ghz=1 directors=1 radius_cm=.1 reflector_length_cm=15.5 fed_length_cm=14.5 fed_spacing_cm=6 "
             "director1_length_cm=13.5 director1_spacing_cm=6"},
    {"finite-array", "freq_ghz=1 dipoles=2 length_cm=15 radius_cm=.01 dipole2_y_cm=15 dipole2_feed_im_v=1"},
    {"infinite-array",
     "e_spacing_cm=15 h_spacing_cm=15 length_cm=12 width_cm=.1 thickness_cm=2 eps_r=2.55 freq_ghz=1 step_deg=30"},
    {"rect-patch", "length_cm=3 width_cm=4 eps_r=2.2 height_cm=.158 probe_cm=0.5"},
    {"circ-patch", "radius_cm=2 eps_r=2.2 height_cm=.158 probe_cm=1"},
    {"aperture-patch",
     "eps_r=2.2 height_cm=.16 length_cm=4 width_cm=3 feed_eps_r=2.2 feed_height_cm=.16 slot_length_cm=1.2 "
     "slot_width_cm=.1 feed_width_cm=.5 stub_length_cm=.6"},
    {"lpda", "lower_freq_ghz=1 upper_freq_ghz=2 gain_db=8 radius_cm=.5 analyse=yes freq_ghz=1.5"},
};

// S11 = (Z - Z0) / (Z + Z0), 20 log10 |S11|, its negative the return loss, VSWR from |S11|
// (held at 1E6 for a reflection of 1 or more, where it has no finite value).
void expect_reflection(cd z, double z0, const double* got, const std::string& where) {
    // The expected values are worked out here independently of the engine. For example Z = 100 on
    // Z0 = 50 gives S11 = 50 / 150 = 0.333, which is -9.54 dB, a return loss of 9.54 dB and a VSWR
    // of 1.333 / 0.667 = 2.
    const cd s = (z - z0) / (z + z0);
    const double m = std::abs(s);
    EXPECT_NEAR(got[0], s.real(), 1e-12) << where;
    EXPECT_NEAR(got[1], s.imag(), 1e-12) << where;
    EXPECT_NEAR(got[2], 20 * std::log10(m), 1e-9) << where;
    EXPECT_NEAR(got[3], -20 * std::log10(m), 1e-9) << where;
    // The test on m comes first because at m = 1 the quotient divides by zero and above 1 it turns
    // negative. Just below 1 the quotient can itself pass 1E6, so the minimum holds that side to
    // the same ceiling.
    const double vswr = m < 1 ? std::min((1 + m) / (1 - m), 1e6) : 1e6;
    // The tolerance is relative because VSWR runs from 1 to 1E6 over these references; a fixed
    // 1e-9 would ask for more digits than a double holds at the top end.
    EXPECT_NEAR(got[4], vswr, 1e-9 * vswr) << where;
}

// Goes through the engine directly, without the command line, and recomputes the reflection from
// the impedance that the same run reports. It checks that the outputs agree with each other, not
// that the impedance itself is right.
TEST(BatchReflection, EveryInputImpedanceHasItsReflectionOnTheReferenceGiven) {
    // The registry is counted against the example list, so an analysis that gains an input
    // impedance fails here until an example for it is added above.
    size_t with_impedance = 0;
    for (const auto* a : all_analyses())
        with_impedance += a->impedance.has_value();
    EXPECT_EQ(with_impedance, impedance_examples.size());
    for (const auto& [name, args] : impedance_examples) {
        // 50 and 75 are ordinary references. 1e-3 ohm is nearly a short beside these antennas, so
        // |S11| comes close to 1 and VSWR becomes very large: a purely resistive 73 ohm would give
        // 73 / 0.001 = 73000.
        for (double z0 : {50.0, 75.0, 1e-3}) {
            const std::string where = name + " z0_ohm=" + std::to_string(z0);
            request r = request_of(name, args + " z0_ohm=" + number_text(z0, false));
            const analysis_result res = compute_point(*r.analysis, r.values, {});
            ASSERT_TRUE(res.status.ok()) << where << ": " << res.status.reason;
            const impedance_desc& z = *r.analysis->impedance;
            // Checks each row of one table. The column positions are looked up in the table's
            // description, because result rows are bare numbers without names. An ASSERT that
            // fails in here leaves only the lambda; the loop outside goes on.
            auto check_table = [&](const std::string& table) {
                const table_desc* d = nullptr;
                for (const auto& t : r.analysis->tables)
                    if (t.name == table) d = &t;
                ASSERT_NE(d, nullptr);
                size_t re = 0, s11 = 0;
                for (size_t i = 0; i < d->columns.size(); ++i) {
                    if (d->columns[i].name == "zin_re_ohm") re = i;
                    if (d->columns[i].name == "s11_re") s11 = i;
                }
                // The five reflection columns must close the table, in the order expect_reflection
                // reads them: real part, imaginary part, dB, return loss, VSWR. The size check
                // also keeps the pointer to row[s11] from being read past the row's end. The
                // imaginary part of the impedance is taken from the column right after the real
                // one.
                ASSERT_EQ(d->columns.size(), s11 + 5) << table;
                for (const auto& t : res.tables)
                    if (t.name == table)
                        for (const auto& row : t.rows)
                            expect_reflection({row[re], row[re + 1]}, z0, &row[s11], where + " " + table);
            };
            // An empty table name means that the impedance is among the single-valued outputs.
            // Otherwise it varies along a table, and each row carries its own reflection.
            if (z.table.empty()) {
                // Looked up by name so that the order of the outputs does not matter. An output
                // that is absent reads as 0, since operator[] creates the entry.
                std::map<std::string, double> v;
                for (const auto& x : res.values)
                    v[x.name] = x.value;
                const double got[] = {v["s11_re"], v["s11_im"], v["s11_db"], v["return_loss_db"], v["vswr"]};
                expect_reflection({v["zin_re_ohm"], v["zin_im_ohm"]}, z0, got, where);
            } else {
                check_table(z.table);
            }
            // The finite array has both forms: single values for the chosen dipole, and a table
            // with one row per dipole, so the table is checked as well.
            if (name == "finite-array") check_table("input_impedance");
        }
        // A reference of zero or below must be refused under the name the user typed, z0_ohm. The
        // negative one is tried on each analysis, including those where 0 is accepted.
        for (const char* bad : {"0", "-50"}) {
            // 0 is the stand-in of a reference that follows another input (the LPDA's feeder).
            if (std::string(bad) == "0" && !find_analysis(name)->impedance->z0_follows.empty()) continue;
            request r = request_of(name, args + " z0_ohm=" + bad);
            const analysis_result res = compute_point(*r.analysis, r.values, {});
            EXPECT_EQ(res.status.kind, outcome::refused) << name;
            EXPECT_EQ(res.status.input, "z0_ohm") << name;
        }
    }
}

// The same outputs again, this time through the command line and its printed CSV, against figures
// worked by hand.
TEST(BatchReflection, TheDipoleExampleAndTheChosenArrayElement) {
    // 73.13 + j42.41 on 50 ohm: S11 = (23.13 + j42.41) / (123.13 + j42.41)
    // = (23.13 * 123.13 + 42.41^2 + j 42.41 * 100) / (123.13^2 + 42.41^2) = 0.2740 + j0.2501,
    // |S11| = 0.3710, VSWR = 1.371 / 0.629 = 2.179, 20 log10 |S11| = -8.613 dB.
    const auto r = batch_test::run("dipole freq_ghz=1 length_cm=15 radius_cm=.01 --format csv");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto row = csv_rows(r.out).at(0);
    // The tolerances are half a unit in the last digit of the hand-worked figures, so 0.2740 to
    // four decimals allows 5e-5.
    EXPECT_NEAR(num(row.at("s11_re")), 0.2740, 5e-5);
    EXPECT_NEAR(num(row.at("s11_im")), 0.2501, 5e-5);
    EXPECT_NEAR(num(row.at("vswr")), 2.179, 5e-4);
    EXPECT_NEAR(num(row.at("s11_db")), -8.613, 5e-4);
    EXPECT_NEAR(num(row.at("return_loss_db")), 8.613, 5e-4);

    // Dipole 2 driven in quadrature: its active impedance differs from dipole 1's, and
    // `element` chooses which one the outputs are.
    const std::string array = "finite-array freq_ghz=1 dipoles=2 length_cm=15 radius_cm=.01 dipole2_y_cm=15 "
                              "dipole2_feed_im_v=1 --format csv";
    const auto table = csv_rows(batch_test::run(array + " --table input_impedance").out);
    ASSERT_EQ(table.size(), 2u);
    // If both dipoles had the same impedance, the loop below would pass even if `element` were
    // ignored.
    EXPECT_NE(table[0].at("zin_re_ohm"), table[1].at("zin_re_ohm"));
    for (int element : {1, 2}) {
        const auto out = csv_rows(batch_test::run(array + " element=" + std::to_string(element)).out).at(0);
        // `element` counts from 1 and the table rows from 0. The tolerances leave room for the
        // rounding of the printed digits.
        EXPECT_NEAR(num(out.at("zin_re_ohm")), num(table[element - 1].at("zin_re_ohm")), 1e-4);
        EXPECT_NEAR(num(out.at("s11_im")), num(table[element - 1].at("s11_im")), 1e-6);
    }
    // There are only two dipoles, so element 3 is refused with status 2 and a message that starts
    // from the input's name.
    const auto refused = batch_test::run(array + " element=3");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("element:"), std::string::npos) << refused.err;
}

// The sweep has (1.2 - 0.8) / 0.01 + 1 = 41 points. It leaves z0_ohm unset, so that a test can
// append its own reference or rely on the default.
const std::string dipole_band = "dipole length_cm=15 radius_cm=0.01 --sweep freq_ghz=0.8:1.2:0.01";

// The CSV run serves as the reference for the Touchstone run: both are made from the same
// arguments, and only the format differs.
TEST(BatchTouchstone, ADipoleSweepReadsBackAsTheCsvSweepToThePrintedDigit) {
    for (const std::string z0 : {"50", "75"}) {
        SCOPED_TRACE(z0);
        const auto csv = batch_test::run(dipole_band + " z0_ohm=" + z0);
        const auto s1p = batch_test::run(dipole_band + " z0_ohm=" + z0 + " --format s1p");
        ASSERT_EQ(csv.status, 0) << csv.err;
        ASSERT_EQ(s1p.status, 0) << s1p.err;
        const touchstone_data d = read_touchstone_s1p(s1p.out);
        ASSERT_EQ(d.error, "");
        EXPECT_EQ(d.z0_ohm, num(z0));
        const auto rows = csv_rows(csv.out);
        ASSERT_EQ(rows.size(), 41u);
        ASSERT_EQ(d.s11.size(), 41u);
        size_t best = 0;
        for (size_t i = 0; i < 41; ++i) {
            // These comparisons are exact on purpose. The two files must print the same digits, so
            // a writer that rounds one format differently fails even when the difference is tiny.
            EXPECT_EQ(d.freq_hz[i], num(rows[i].at("freq_ghz")) * 1e9) << i;
            EXPECT_EQ(d.s11[i].real(), num(rows[i].at("s11_re"))) << i;
            EXPECT_EQ(d.s11[i].imag(), num(rows[i].at("s11_im"))) << i;
            // Keeps the index of the smallest reflection seen so far. The strict comparison leaves
            // the lower frequency in place on a tie.
            if (std::abs(d.s11[i]) < std::abs(d.s11[best])) best = i;
        }
        // The dipole is about matched to 50 ohm where its reactance changes sign.
        if (z0 == "50") {
            // This is index 16 of the sweep, 0.8 + 16 * 0.01 GHz. On 75 ohm the best match may lie
            // elsewhere, so only the 50 ohm run is held to it.
            EXPECT_EQ(d.freq_hz[best], 0.96e9);
        }
        // The comments name the analysis and its inputs.
        std::string comments;
        for (const auto& c : d.comments)
            comments += c + "\n";
        for (const std::string& named :
             std::vector<std::string>{"Dipole Antenna (dipole)", "length_cm = 15 cm", "radius_cm = 0.01 cm",
                                      "freq_ghz = 0.8:1.2:0.01 GHz (swept, 41 points)", "z0_ohm = " + z0 + " ohm"})
            EXPECT_NE(comments.find(named), std::string::npos) << named << "\n" << comments;
    }
    // Swept downwards, the same lines in increasing frequency.
    const auto up = batch_test::run(dipole_band + " --format s1p");
    const auto down = batch_test::run("dipole length_cm=15 radius_cm=0.01 --sweep freq_ghz=1.2:0.8:-0.01 --format s1p");
    ASSERT_EQ(down.status, 0) << down.err;
    // Compared from the option line on, because the comments above it quote the sweep as it was
    // typed and therefore differ between the two runs.
    EXPECT_EQ(up.out.substr(up.out.find("# GHZ")), down.out.substr(down.out.find("# GHZ")));
}

// Covers an analysis that tabulates impedance over frequency by itself, so a Touchstone file needs
// no --sweep. It then covers how the tables of several runs merge, and what happens to rows that
// have no impedance.
TEST(BatchTouchstone, APatchTableIsItsOwnBandAndRowsWithoutImpedanceAreNamed) {
    const std::string patch = "rect-patch length_cm=3 width_cm=4 eps_r=2.2 height_cm=.158 probe_cm=0.5";
    const auto table = csv_rows(batch_test::run(patch + " --table impedance --format csv").out);
    const auto one = batch_test::run(patch + " --format s1p");
    ASSERT_EQ(one.status, 0) << one.err;
    const touchstone_data d = read_touchstone_s1p(one.out);
    ASSERT_EQ(d.error, "");
    // One run gives seven frequencies, and the file must hold the same seven in the same order.
    ASSERT_EQ(table.size(), 7u);
    ASSERT_EQ(d.s11.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(d.freq_hz[i], num(table[i].at("freq_ghz")) * 1e9);
        EXPECT_EQ(d.s11[i].real(), num(table[i].at("s11_re")));
    }
    // A swept centre frequency: every table's rows, once each, increasing.
    const auto swept =
        read_touchstone_s1p(batch_test::run(patch + " --sweep centre_freq_ghz=3:3.4:0.1 --format s1p").out);
    ASSERT_EQ(swept.error, "");
    // Five centres, 3 to 3.4 GHz, with seven rows each give at most 35 points. Fewer are allowed
    // because neighbouring tables may share a frequency, which is then written once.
    EXPECT_GT(swept.s11.size(), 7u);
    EXPECT_LE(swept.s11.size(), 35u);
    // The strict comparison rejects a repeated frequency as well as one out of order.
    for (size_t i = 1; i < swept.freq_hz.size(); ++i)
        EXPECT_LT(swept.freq_hz[i - 1], swept.freq_hz[i]);

    // Centred at 6.8 GHz the aperture-coupled patch's model holds for the two lower rows only.
    const auto ac = batch_test::run(
        "aperture-patch eps_r=2.2 height_cm=.16 length_cm=4 width_cm=3 feed_eps_r=2.2 feed_height_cm=.16 "
        "slot_length_cm=1.2 slot_width_cm=.1 feed_width_cm=.5 stub_length_cm=.6 centre_freq_ghz=6.8 --format s1p");
    ASSERT_EQ(ac.status, 0) << ac.err;
    const touchstone_data acd = read_touchstone_s1p(ac.out);
    EXPECT_EQ(acd.s11.size(), 2u);
    size_t named = 0;
    // Adds 1 for each comment line that reports a frequency without an impedance. Such rows are
    // left out of the data, so the comments are the only trace of them in the file.
    for (const auto& c : acd.comments)
        named += c.find("no impedance at") != std::string::npos;
    EXPECT_EQ(named, 3u);
}

// A one-port file has frequency as its only axis, so sweeping any other input, even the reference
// impedance, would leave two values for one frequency. The third case sweeps nothing but z0_ohm,
// and the fourth has a table that runs over theta_deg.
TEST(BatchTouchstone, RefusedUnlessTheFrequencyOfAnImpedanceIsAllThatIsSwept) {
    const struct {
        std::string args, named;
    } cases[] = {
        {"dipole freq_ghz=1 radius_cm=0.01 --sweep length_cm=14:16:0.5", "length_cm: is swept"},
        {"dipole radius_cm=0.01 --sweep freq_ghz=0.8:1.2:0.1 --sweep length_cm=14:16:1", "length_cm: is swept"},
        {"dipole length_cm=15 radius_cm=0.01 freq_ghz=1 --sweep z0_ohm=50:75:25", "z0_ohm: is swept"},
        {"infinite-array e_spacing_cm=15 h_spacing_cm=15 length_cm=12 width_cm=.1 thickness_cm=2 eps_r=2.55 "
         "freq_ghz=1 step_deg=30",
         "theta_deg, not the frequency"},
        {"microstrip eps_r=2.2 height_cm=.158 width_cm=.5", "microstrip has no input impedance"},
        {"rect-patch length_cm=3 width_cm=4 eps_r=2.2 height_cm=.158 --table pattern", "--table:"},
        {dipole_band + " --shard 1/2", "--shard:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const auto r = batch_test::run(c.args + " --format s1p --out d.s1p");
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        // --out was given in these runs, so this also shows that a refused run does not leave an
        // empty or partial file behind.
        EXPECT_TRUE(r.files().empty());
    }
}

// Only the size is kept; the tests never look at the pixels.
struct image {
    int width = 0, height = 0;
};

// Uses libpng's simplified interface, which fixes the order of steps: set the version, read the
// header, choose the output format, then size the buffer from it. RGBA takes 4 bytes a pixel, so
// 640 by 400 needs 1,024,000 bytes. The pixels are decoded although nobody uses them, because a
// file with a sound header and damaged image data fails only in the last call. Returns false on
// failure.
bool decode_png(const std::string& bytes, image& out) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return false;
    img.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(img));
    out.width = static_cast<int>(img.width);
    out.height = static_cast<int>(img.height);
    return png_image_finish_read(&img, nullptr, pixels.data(), 0, nullptr) != 0;
}

// Checks that each file type is well formed and that the run leaves exactly one file. What the
// curves hold is tested further down on the figure structs.
TEST(BatchPlot, EachKindIsAFileItsReadersTake) {
    const std::string horn = "pyramidal-horn freq_ghz=10 e_plane_cm=10 h_plane_cm=12 length_cm=30 ";
    const struct {
        std::string args, file;
    } cases[] = {
        {dipole_band + " --plot-size 640x400", "d.png"},
        {dipole_band, "d.svg"},
        {dipole_band, "d.pdf"},
        {horn + "--plot-size 300x320", "h.png"},
        {horn, "h.svg"},
        {horn + "--plot-style rect", "h.pdf"},
        {"rect-patch length_cm=3 width_cm=4 eps_r=2.2 height_cm=.158 probe_cm=0.5 --plot-size 500x300", "p.png"},
        {"rect-patch length_cm=3 width_cm=4 eps_r=2.2 height_cm=.158 --table pattern --plot-range 30", "p.svg"},
        {"infinite-array e_spacing_cm=15 h_spacing_cm=15 length_cm=12 width_cm=.1 thickness_cm=2 eps_r=2.55 "
         "freq_ghz=1 step_deg=10",
         "i.pdf"},
        // The far field of one computation: a surface or a theta/phi map, on any grid.
        {horn + "--plot-style 3d --plot-size 400x360", "h.png"},
        {"rect-patch length_cm=3 width_cm=4 eps_r=2.2 height_cm=.158 probe_cm=0.5 --plot-style map", "p.svg"},
        {"dipole freq_ghz=1 length_cm=15 radius_cm=0.01 --plot-style 3d --far-field-step 5:10", "d.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args + " --plot " + c.file);
        const auto r = batch_test::run(c.args + " --plot " + c.file);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(r.out.empty());                             // the rows still go to standard output
        ASSERT_EQ(r.files(), std::vector<std::string>{c.file});  // and no temporary file stays
        const std::string bytes = batch_test::slurp(r.dir / c.file);
        const std::string ext = c.file.substr(c.file.size() - 3);
        if (ext == "png") {
            image img;
            ASSERT_TRUE(decode_png(bytes, img));
            // Each PNG case above names its size in pixels; without the option the search would
            // return npos. The 12 skips the option and its trailing space, and stoi ignores
            // anything after the height's digits.
            const size_t at = c.args.find("--plot-size ");
            const auto size = split(c.args.substr(at + 12), 'x');
            EXPECT_EQ(img.width, std::stoi(size[0]));
            EXPECT_EQ(img.height, std::stoi(size[1]));
        } else if (ext == "svg") {
            // xmllint must be on the PATH. With --noout it only parses, and it exits with 0 when
            // the XML is well formed.
            EXPECT_EQ(std::system(("xmllint --noout '" + (r.dir / c.file).string() + "'").c_str()), 0);
        } else {
            ASSERT_EQ(bytes.rfind("%PDF-", 0), 0u);
            size_t pages = 0;
            // The search text also matches the page tree's "/Type /Pages", so a match counts only
            // when its 12 characters differ from that. A file with one tree node and one page
            // gives 1.
            for (size_t p = bytes.find("/Type /Page"); p != std::string::npos; p = bytes.find("/Type /Page", p + 1))
                pages += bytes.compare(p, 12, "/Type /Pages") != 0;
            EXPECT_EQ(pages, 1u);
        }
    }
    // A folder that does not exist: status 1, nothing written.
    const auto r = batch_test::run(dipole_band + " --plot no/such/d.png");
    // Status 1 is a failure to write the output, unlike the status 2 of a refused request.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.files().empty());
}

// A PDF is an A4 landscape page unless --plot-size says otherwise; W:H is in centimetres
// (72 points, or 96 PNG pixels, to the inch).
TEST(BatchPlot, PageSizes) {
    // A4 is 29.7 by 21 cm, and 29.7 / 2.54 * 72 = 841.9, hence 842 by 595 points. 20:10 gives
    // 566.9 by 283.5, printed as 567 by 283. For the PNG, 10 / 2.54 * 96 = 377.95 gives 378
    // pixels. A size typed as WxH is used as it stands, in points for a PDF.
    const struct {
        std::string args, file;
        int width, height;
    } cases[] = {
        {dipole_band, "d.pdf", 842, 595},
        {"pyramidal-horn freq_ghz=10 e_plane_cm=10 h_plane_cm=12 length_cm=30", "h.pdf", 842, 595},
        {dipole_band + " --plot-size 20:10", "d.pdf", 567, 283},
        {dipole_band + " --plot-size 600x400", "d.pdf", 600, 400},
        {dipole_band + " --plot-size 10:5", "d.png", 378, 189},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args + " --plot " + c.file);
        const auto r = batch_test::run(c.args + " --plot " + c.file);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string bytes = batch_test::slurp(r.dir / c.file);
        if (c.file.ends_with(".png")) {
            image img;
            ASSERT_TRUE(decode_png(bytes, img));
            EXPECT_EQ(img.width, c.width);
            EXPECT_EQ(img.height, c.height);
        } else {
            // Matched as plain text, so the spacing inside the brackets and the rounding to whole
            // points are part of what is checked.
            const std::string box =
                "/MediaBox [ 0 0 " + std::to_string(c.width) + " " + std::to_string(c.height) + " ]";
            EXPECT_NE(bytes.find(box), std::string::npos) << box;
        }
    }
}

// Each case must fail on its options alone. The messages are matched in part, mostly from the
// option's name, so that the user learns which argument to change.
TEST(BatchPlot, RefusedBeforeAnythingIsComputed) {
    const struct {
        std::string args, named;
    } cases[] = {
        {dipole_band + " --plot d.jpg", "--plot: \"d.jpg\" does not end in .png, .svg or .pdf"},
        {"microstrip eps_r=2.2 height_cm=.158 width_cm=.5 --plot m.png", "--plot: microstrip has no pattern"},
        {"dipole radius_cm=.01 --sweep length_cm=10:20:1 --sweep freq_ghz=0.8:1.2:0.1 --plot d.png",
         "--plot: 11 curves to overlay"},
        {"pyramidal-horn e_plane_cm=10 h_plane_cm=12 length_cm=30 --sweep freq_ghz=1:12:1 --plot h.png",
         "--plot: 12 curves"},
        {dipole_band + " --plot-style rect", "--plot-style: needs --plot FILE"},
        {dipole_band + " --plot d.png --plot-style spiral", "--plot-style: \"spiral\" is not polar, rect, 3d or map"},
        {dipole_band + " --plot d.png --plot-style 3D", "(did you mean \"3d\"?)"},
        {"microstrip eps_r=2.2 height_cm=.158 width_cm=.5 --plot m.png --plot-style 3d",
         "--plot-style: 3d draws the far field, and microstrip has none"},
        {dipole_band + " --plot d.png --plot-style map", "map draws the far field of one computation"},
        {"dipole freq_ghz=1 length_cm=15 radius_cm=0.01 --plot d.png --plot-style 3d --far-field-step 7:5",
         "--far-field-step: theta step \"7\" must divide 90"},
        {"dipole freq_ghz=1 length_cm=15 radius_cm=0.01 --plot d.png --plot-style 3d --cut phi=0",
         "--cut: draws pattern cuts, not --plot-style 3d"},
        {dipole_band + " --plot d.png --plot-size 10x10", "--plot-size:"},
        {dipole_band + " --plot d.png --plot-size 640", "--plot-size:"},
        {dipole_band + " --plot d.png --plot-range 0", "--plot-range:"},
        {dipole_band + " --plot d.png --shard 1/2", "--shard: a plot needs the whole sweep"},
        {dipole_band + " --plot d.png --sweep z0_ohm=50:75:25", "z0_ohm: is swept"},
        {dipole_band + " --plot d.png --table pattern", "--table:"},
        {dipole_band + " --plot d.pdf --plot-size 1:10", "--plot-size: \"1:10\" is not W:H in centimetres, each"},
        // One impedance is a lone dot: refused, naming the sweep that would make a band.
        {"folded-dipole freq_ghz=1 length_cm=15 radius1_cm=.1 radius2_cm=.1 separation_cm=1 --plot f.png",
         "--plot: an impedance plot needs a band, and this run gives one point"},
        {"dipole length_cm=15 radius_cm=.01 --sweep freq_ghz=1:1:1 --plot d.png", "sweep freq_ghz (--sweep freq_ghz="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const auto r = batch_test::run(c.args);
        EXPECT_EQ(r.status, 2);
        // A run that is accepted prints its rows even when it plots, so empty output shows that
        // the refusal came before any row was printed.
        EXPECT_TRUE(r.out.empty());
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        EXPECT_TRUE(r.files().empty());
    }
}

// Computes each point of the sweep grid in order and keeps only what the figure needs: the
// impedance when the first member of needs is true, or the rows of the table it points to. A
// request without sweeps gives a single sample, which the elevation test relies on.
std::vector<band_sample> samples_of(const request& r, const band_needs& needs) {
    std::vector<band_sample> samples;
    for (size_t p = 0; p < grid_size(r.sweeps); ++p)
        samples.push_back(take_sample(r, needs, p, compute_point(*r.analysis, point_values(r, p), {})));
    return samples;
}

// Inspects the figure before it is drawn: which input becomes the x axis, how the remaining one
// splits the points into curves, and how the curves are labelled.
TEST(BatchPlot, OneCurvePerValueOfTheOtherInput) {
    // Frequency and length swept, in either order: the frequency is the x axis.
    for (const auto& sweeps : {std::vector<std::string>{"length_cm=14:16:1", "freq_ghz=0.8:1.2:0.1"},
                               std::vector<std::string>{"freq_ghz=0.8:1.2:0.1", "length_cm=14:16:1"}}) {
        const request r = request_of("dipole", "radius_cm=0.01", sweeps);
        const impedance_figure fig = impedance_plot(r, samples_of(r, {true, nullptr}));
        EXPECT_EQ(fig.x_label, "Frequency (GHz)");
        ASSERT_EQ(fig.traces.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(fig.traces[i].label, "length_cm=" + std::to_string(14 + i));
            // Exact doubles again: sweep points must equal their decimal literals. Adding 0.1
            // repeatedly would drift away from them in the last bits.
            EXPECT_EQ(fig.traces[i].x, (std::vector<double>{0.8, 0.9, 1, 1.1, 1.2}));
        }
        // The curve for 15 cm is the single sweep's impedance.
        const request one = request_of("dipole", "radius_cm=0.01 length_cm=15 freq_ghz=0.9");
        const analysis_result res = compute_point(*one.analysis, one.values, {});
        // Trace 1 is 15 cm and point 1 is 0.9 GHz. The comparison takes the resistance to be the
        // dipole's first output, so reordering the outputs would break it.
        EXPECT_EQ(fig.traces[1].z_ohm[1].real(), res.values[0].value);
    }
    // The length alone: it is the x axis of one curve.
    const request by_length = request_of("dipole", "radius_cm=0.01 freq_ghz=1", {"length_cm=14:16:0.5"});
    const impedance_figure fl = impedance_plot(by_length, samples_of(by_length, {true, nullptr}));
    EXPECT_EQ(fl.x_label, "Dipole length (cm)");
    EXPECT_EQ(fl.x_unit, "cm");
    ASSERT_EQ(fl.traces.size(), 1u);
    // A lone curve has nothing to be told apart from, so its label stays empty.
    EXPECT_EQ(fl.traces[0].label, "");
    EXPECT_EQ(fl.traces[0].x.size(), 5u);

    // A patch's centre swept: one curve of every table frequency, increasing.
    const request patch =
        request_of("rect-patch", "length_cm=3 width_cm=4 eps_r=2.2 height_cm=.158", {"centre_freq_ghz=3:3.2:0.1"});
    const impedance_figure fp = impedance_plot(patch, samples_of(patch, {true, nullptr}));
    // The swept centre only decides which frequencies are tabulated, so the three tables join into
    // one curve and do not become one curve per centre.
    ASSERT_EQ(fp.traces.size(), 1u);
    EXPECT_GT(fp.traces[0].x.size(), 7u);
    EXPECT_TRUE(std::is_sorted(fp.traces[0].x.begin(), fp.traces[0].x.end()));

    // Horn patterns at three frequencies: a colour per frequency, a line per plane.
    const request horn = request_of("pyramidal-horn", "e_plane_cm=10 h_plane_cm=12 length_cm=30", {"freq_ghz=8:12:2"});
    const table_desc* pattern = nullptr;
    for (const auto& t : horn.analysis->tables)
        if (t.name == "pattern") pattern = &t;
    ASSERT_NE(pattern, nullptr);
    const pattern_figure fh =
        pattern_plot(horn, *pattern, samples_of(horn, {false, pattern}), pattern_style::polar, 40);
    // Three frequencies times two planes, with the two planes of a frequency next to each other.
    ASSERT_EQ(fh.cuts.size(), 6u);
    const char* labels[] = {"E-plane, freq_ghz=8",  "H-plane, freq_ghz=8",  "E-plane, freq_ghz=10",
                            "H-plane, freq_ghz=10", "E-plane, freq_ghz=12", "H-plane, freq_ghz=12"};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(fh.cuts[i].label, labels[i]);
        // Cut 3, for example, is the H-plane at 10 GHz: colour 3 / 2 = 1 and dash 3 % 2 = 1.
        EXPECT_EQ(fh.cuts[i].colour, static_cast<int>(i / 2));
        EXPECT_EQ(fh.cuts[i].dash, static_cast<int>(i % 2));
        EXPECT_EQ(fh.cuts[i].angle_deg.size(), 91u);
    }
    EXPECT_NE(fh.title.find("sweep freq_ghz=8:12:2"), std::string::npos) << fh.title;
}

// At 0.3 GHz the wavelength is 1 m, so the height of 50 cm is half a wavelength, and the first
// lobe over a perfect ground peaks where sin(elevation) = 1 / (4 * 0.5), at 30 degrees.
TEST(BatchPlot, AnElevationCutRisesFromTheHorizonToTheZenith) {
    const request r = request_of("dipole", "freq_ghz=0.3 length_cm=48 radius_cm=0.1 ground=perfect height_cm=50");
    // Starts at the other kind and with no table, so the checks below show that choose_plot has
    // set both.
    plot_kind kind = plot_kind::impedance;
    const table_desc* table = nullptr;
    ASSERT_TRUE(choose_plot(r, "elevation", 1, kind, table).ok());
    ASSERT_EQ(kind, plot_kind::pattern);
    ASSERT_EQ(table->name, "elevation");
    const pattern_figure polar = pattern_plot(r, *table, samples_of(r, {false, table}), pattern_style::polar, 40);
    // The level alone (the gain column repeats it in dBi), drawn at 90 - elevation.
    ASSERT_EQ(polar.cuts.size(), 1u);
    EXPECT_EQ(polar.cuts[0].label, "Elevation");
    ASSERT_EQ(polar.cuts[0].angle_deg.size(), 91u);
    // Row i is the elevation of i degrees, and the polar plot measures its angle from the top, so
    // row i is drawn at 90 - i.
    EXPECT_EQ(polar.cuts[0].angle_deg[0], 90);         // the horizon at the right
    EXPECT_EQ(polar.cuts[0].angle_deg[90], 0);         // the zenith at the top
    EXPECT_NEAR(polar.cuts[0].level_db[30], 0, 1e-4);  // asin(1/4h) = 30 deg for h = lambda / 2
    // The printed labels have to count from the horizon, so that the readings are still elevations
    // although the curve was turned.
    EXPECT_EQ(polar.polar_label_zero_deg, 90);
    const pattern_figure rect = pattern_plot(r, *table, samples_of(r, {false, table}), pattern_style::rectangular, 40);
    // The rectangular plot keeps the elevation as its x value, so the same row that the polar plot
    // draws at 60 stays at 30 here.
    EXPECT_EQ(rect.cuts[0].angle_deg[30], 30);
}

}  // namespace
