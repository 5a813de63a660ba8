// The command line as a user meets it: refusals that name the input and write
// nothing, the help of every analysis, and the files of --out and --out-dir.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>

#include "batch/registry.h"
#include "batch/writers.h"
#include "batch_run.h"

using namespace miran::batch;

namespace {

// Each case goes through the real command line with --out and --out-dir both asked for, so a run
// that opened its outputs before it had checked its input would show up in the list of files.
// Status 2 stands for input that cannot be used as given; input that reads well but has no
// solution is status 3, tested further down.
TEST(BatchCommandLine, BadInputIsRefusedWithStatus2NamingTheInputAndWritingNothing) {
    struct bad {
        std::string args;
        std::string named;  // what the one line on stderr must say
    };
    // A complete set of inputs for dipole, so what a case appends is the one thing wrong with it.
    // Cases about freq_ghz or radius_cm spell the set out again, because naming an input a second
    // time is refused in its own right ("is given twice") and would hide the message under test.
    const std::string ok = "freq_ghz=1 length_cm=15 radius_cm=.01";
    // Several cases sit right on a limit: elements=1001 is one past 1000, modes=32 one past 31,
    // and a strip .32 thick in a spacing of .32 is refused because equal is not less. The sweep
    // 1:1e9:1e-9 asks for about 1e18 points, so it has to be refused by its count and not by
    // listing them. The '' case relies on the shell to pass on an empty argument.
    const std::vector<bad> cases = {
        {"dipol " + ok, "\"dipol\" is no analysis"},
        {"dipole " + ok + " lenght_cm=15", "lenght_cm: is no input of dipole"},
        {"dipole freq_ghz=abc length_cm=15 radius_cm=.01", "freq_ghz: \"abc\" does not read as a number"},
        {"dipole freq_ghz=0-20 length_cm=15 radius_cm=.01", "freq_ghz: \"0-20\" does not read as a number"},
        {"dipole freq_ghz=1 length_cm=15 radius_cm=0", "radius_cm: must be positive"},
        {"dipole " + ok + " modes=2.5", "modes: \"2.5\" is not a whole number"},
        {"dipole " + ok + " modes=32", "modes: must be a whole number from 1 to 31"},
        {"dipole length_cm=15 radius_cm=.01", "freq_ghz: is required"},
        {"dipole " + ok + " freq_ghz=2", "freq_ghz: is given twice"},
        {"dipole freq_ghz=1D length_cm=15 radius_cm=.01", "freq_ghz: \"1D\" does not read as a number"},
        {"dipole freq_ghz=1E+-1 length_cm=15 radius_cm=.01", "freq_ghz: \"1E+-1\" does not read as a number"},
        {"dipole freq_ghz=1+1 length_cm=15 radius_cm=.01", "freq_ghz: \"1+1\" does not read as a number"},
        {"dipole " + ok + " loads=1:0", "loads: \"1:0\" is not MODE:RE,IM"},
        {"dipole " + ok + " loads=nonesuch", "loads: \"nonesuch\" is not MODE:RE,IM"},
        {"dipole " + ok + " loads=2:0,-42.4", "loads: mode 2 is not one of the 1 modes"},
        {"dipole length_cm=15 radius_cm=.01 --sweep freq_ghz=0.8:1.2:0", "freq_ghz: sweep step must not be 0"},
        {"dipole length_cm=15 radius_cm=.01 --sweep freq_ghz=0.8:1.2:-0.01", "freq_ghz: sweep step runs away"},
        {"dipole length_cm=15 radius_cm=.01 --sweep freq_ghz=1.2:0.8:0.01", "freq_ghz: sweep step runs away"},
        {"dipole length_cm=15 radius_cm=.01 --sweep freq_ghz=0.8:1.2", "freq_ghz: sweep \"0.8:1.2\" is not"},
        {"dipole " + ok + " --sweep freq_ghz=1:2:1", "freq_ghz: is given twice"},
        {"dipole " + ok + " --sweep modes=1:2:0.5", "modes: \"0.5\" is not a whole number"},
        {"dipole length_cm=15 radius_cm=.01 --sweep freq_ghz=1:1e9:1e-9", "freq_ghz: sweep has more than"},
        {"coaxial-line eps_r=1 inner_radius_cm=.1 outer_radius_cm=.2 attenuation=yes", "freq_ghz: must be positive"},
        {"coaxial-line eps_r=1 inner_radius_cm=.1 outer_radius_cm=.2 attenuation=yes freq_ghz=1 conductor=other",
         "conductivity_s_per_m: must be positive"},
        {"coaxial-line eps_r=1 inner_radius_cm=.1 outer_radius_cm=.2 conductor=tin",
         "conductor: \"tin\" is not one of"},
        {"stripline eps_r=2.2 spacing_cm=.32 width_cm=.25 thickness_cm=.32", "thickness_cm: must be less than"},
        {"linear-array amplitude=file amplitude_file=missing.txt", "amplitude_file: cannot read \"missing.txt\""},
        {"linear-array elements=1001", "elements: must be a whole number from 1 to 1000"},
        {"dipole " + ok + " ''", "\"\": is not NAME=VALUE"},
        {"dipole " + ok + " radius_cm", "\"radius_cm\": is not NAME=VALUE"},
        {"dipole " + ok + " --format xml", "--format: \"xml\" is not text, json, csv, s1p, snp or nec"},
        {"dipole " + ok + " --table pattern", "--table: \"pattern\" is no table of dipole"},
        {"dipole length_cm=15 radius_cm=.01 --sweep freq_ghz=1:2:1 --shard 4/3", "--shard: \"4/3\" is not K/N"},
    };
    // The trace puts the arguments of the failing case in the report, since all cases share the
    // same five checks.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const auto r = batch_test::run(c.args + " --out out.csv --out-dir files");
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.empty()) << r.out;
        // One line exactly: a second line, such as a usage text or a follow-on error, fails here
        // even if the right message is among them.
        EXPECT_EQ(batch_test::lines_of(r.err).size(), 1u) << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        // The text after << is evaluated when the check has failed, so front() is not reached on
        // an empty list.
        EXPECT_TRUE(r.files().empty()) << r.files().front();
    }
}

TEST(BatchCommandLine, NumbersReadAsTheScreensReadThem) {
    // Each form gives the outputs of its plain form: the exponent by D as on the
    // screens, a signed exponent as the screens show their defaults, "none" loads as
    // the help gives them.
    const std::string coax = "coaxial-line eps_r=1 inner_radius_cm=.05 ";
    // The two bases differ in form: coax ends in a space because an input is glued on directly,
    // while wire has none and the cases add their own.
    const std::string wire = "freq_ghz=1 length_cm=15 radius_cm=.01";
    // Each pair must mean the same numbers: 1.5D-1 is .15, +1.5D+1 is 15, and 2:-2D1,1d0 is a load
    // of -20 and 1 on mode 2. That pair also sets modes=3, because a load on mode 2 is refused
    // when the wire has a single mode.
    const struct {
        std::string plain, other;
    } cases[] = {
        {coax + "outer_radius_cm=.15", coax + "outer_radius_cm=1.5D-1"},
        {coax + "outer_radius_cm=.15", coax + "outer_radius_cm=1.5d-1"},
        {coax + "outer_radius_cm=15", coax + "outer_radius_cm=1.5E+01"},
        {coax + "outer_radius_cm=15", coax + "outer_radius_cm=+1.5D+1"},
        {"dipole " + wire, "dipole " + wire + " loads=none"},
        {"dipole " + wire + " modes=3 loads=2:-20,1", "dipole " + wire + " modes=3 loads=2:-2D1,1d0"},
        {"dipole-rcs " + wire, "dipole-rcs " + wire + " loads=none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.other);
        const auto want = batch_test::run(c.plain + " --format json");
        const auto got = batch_test::run(c.other + " --format json");
        // Both runs must succeed before their output is parsed, since the parser throws on empty
        // text. The plain form is checked first, so a failure there is not blamed on the unusual
        // spelling.
        ASSERT_EQ(want.status, 0) << want.err;
        ASSERT_EQ(got.status, 0) << got.err;
        // The comparison is confined to the outputs, so a difference in how a run records the
        // inputs it was given does not matter here. The numbers must agree exactly, with no
        // tolerance.
        EXPECT_EQ(nlohmann::json::parse(got.out)["outputs"], nlohmann::json::parse(want.out)["outputs"]);
    }
}

// The input here is complete and within range, which is why the status is 3 and not 2. As with
// refused input, stdout stays empty and neither the table nor the folder of --out-dir may appear.
TEST(BatchCommandLine, UnsolvableIsStatus3AndWritesNothing) {
    // No dipole fed: nothing flows, no impedance to give.
    const auto r = batch_test::run("finite-array freq_ghz=1 dipoles=2 length_cm=15 radius_cm=.01 dipole2_y_cm=15 "
                                   "dipole1_feed_re_v=0 dipole2_feed_re_v=0 --out out.csv --out-dir files");
    EXPECT_EQ(r.status, 3) << r.out;
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(batch_test::lines_of(r.err).size(), 1u) << r.err;
    // No single input is at fault, so the message is led by the name of the analysis where a
    // refusal is led by the name of an input.
    EXPECT_NE(r.err.find("finite-array:"), std::string::npos) << r.err;
    EXPECT_TRUE(r.files().empty());
}

// The help is checked from two sides. The lists below are written by hand, so an input dropped
// from the registry is still missed here; the registry then supplies the unit, default and range
// that each line has to show. An analysis added to the registry needs an entry in these lists, or
// the test fails for it.
TEST(BatchCommandLine, HelpOfEveryAnalysisListsEveryInputWithUnitDefaultAndRange) {
    // The inputs each screen asks for, in the order it asks them.
    const std::vector<std::pair<std::string, std::vector<std::string>>> screens = {
        {"dipole", {"freq_ghz", "length_cm", "radius_cm", "modes", "generator", "loads"}},
        {"dipole-rcs", {"freq_ghz", "length_cm", "radius_cm", "modes", "loads", "incidence_deg", "scattering_deg"}},
        {"folded-dipole", {"freq_ghz", "length_cm", "radius1_cm", "radius2_cm", "separation_cm", "modes"}},
        {"yagi",
         {"freq_ghz", "directors", "radius_cm", "modes", "reflector_length_cm", "fed_length_cm", "fed_spacing_cm",
          "director1_length_cm", "director1_spacing_cm", "director10_length_cm", "director10_spacing_cm"}},
        {"lpda", {"lower_freq_ghz", "upper_freq_ghz", "gain_db", "radius_cm"}},
        {"finite-array",
         {"freq_ghz", "dipoles", "length_cm", "radius_cm", "modes", "generator_ohm", "dipole1_x_cm", "dipole1_y_cm",
          "dipole1_feed_re_v", "dipole1_feed_im_v", "dipole12_feed_im_v"}},
        {"infinite-array",
         {"e_spacing_cm", "h_spacing_cm", "length_cm", "width_cm", "thickness_cm", "eps_r", "freq_ghz", "phi_deg",
          "step_deg"}},
        {"e-sectoral-horn", {"freq_ghz", "e_plane_cm", "h_plane_cm", "length_cm", "increment_deg"}},
        {"h-sectoral-horn", {"freq_ghz", "e_plane_cm", "h_plane_cm", "length_cm", "increment_deg"}},
        {"pyramidal-horn", {"freq_ghz", "e_plane_cm", "h_plane_cm", "length_cm", "increment_deg"}},
        {"conical-horn", {"freq_ghz", "radius_cm", "length_cm", "increment_deg"}},
        {"corrugated-horn", {"freq_ghz", "radius_cm", "length_cm", "increment_deg"}},
        {"reflector",
         {"freq_ghz", "f_over_d", "diameter_cm", "roughness_cm", "feed", "exponent_n", "feed_beamwidth_deg"}},
        {"rect-patch", {"length_cm", "width_cm", "eps_r", "height_cm", "probe_cm", "centre_freq_ghz"}},
        {"circ-patch", {"radius_cm", "eps_r", "height_cm", "probe_cm", "centre_freq_ghz"}},
        {"aperture-patch",
         {"eps_r", "height_cm", "length_cm", "width_cm", "feed_eps_r", "feed_height_cm", "slot_length_cm",
          "slot_width_cm", "feed_width_cm", "stub_length_cm", "centre_freq_ghz"}},
        {"linear-array", {"elements",         "spacing_cm",        "freq_ghz",
                          "amplitude",        "sidelobe_db",       "nbar",
                          "pedestal_db",      "amplitude_file",    "phase",
                          "scan_theta_deg",   "phase_shift_x_deg", "phase_file",
                          "element",          "polarization",      "element_length_cm",
                          "element_width_cm", "ground_cm",         "element_radius_cm",
                          "cut_deg",          "increment_deg"}},
        {"planar-array",
         {"elements_x", "elements_y", "spacing_x_cm", "spacing_y_cm", "freq_ghz", "amplitude", "phase",
          "scan_theta_deg", "scan_phi_deg", "phase_shift_x_deg", "phase_shift_y_deg", "element", "cut_deg",
          "increment_deg"}},
        {"grating-lobe",
         {"e_spacing_wl", "h_spacing_wl", "grid_angle_deg", "surface_waves", "beta_over_k0", "eps_r", "thickness_cm",
          "freq_ghz", "theta_deg", "phi_deg"}},
        {"microstrip",
         {"eps_r", "height_cm", "width_cm", "attenuation", "freq_ghz", "tan_delta", "conductor",
          "conductivity_s_per_m"}},
        {"microstrip-design", {"eps_r", "height_cm", "z0_ohm", "attenuation", "freq_ghz", "tan_delta", "conductor"}},
        {"microstrip-full-wave", {"eps_r", "height_cm", "width_cm", "freq_ghz"}},
        {"stripline", {"eps_r", "spacing_cm", "width_cm", "thickness_cm", "attenuation", "freq_ghz", "tan_delta"}},
        {"stripline-design", {"eps_r", "spacing_cm", "thickness_cm", "z0_ohm", "attenuation", "freq_ghz"}},
        {"coaxial-line", {"eps_r", "inner_radius_cm", "outer_radius_cm", "attenuation", "freq_ghz", "tan_delta"}},
        {"two-wire-line", {"eps_r", "diameter_cm", "separation_cm", "attenuation", "freq_ghz", "tan_delta"}},
        {"waveguide", {"width_cm", "height_cm", "eps_r", "freq_ghz", "attenuation", "tan_delta", "conductor"}},
        {"surface-wave", {"eps_r", "thickness_cm", "freq_ghz"}},
        // No screen: the inputs the board lines ask.
        {"cpw", {"eps_r", "height_cm", "width_cm", "gap_cm", "thickness_cm", "check"}},
        {"grounded-cpw", {"eps_r", "height_cm", "width_cm", "gap_cm", "thickness_cm", "check"}},
        {"coupled-microstrip", {"eps_r", "height_cm", "width_cm", "gap_cm", "thickness_cm", "check"}},
        {"coupled-stripline", {"eps_r", "spacing_cm", "width_cm", "gap_cm", "thickness_cm", "check"}},
    };
    for (const auto* a : all_analyses()) {
        SCOPED_TRACE(a->name);
        const auto r = batch_test::run(a->name + " --help");
        ASSERT_EQ(r.status, 0);
        const auto lines = batch_test::lines_of(r.out);
        // Finds the help line of an input by its start: two spaces, the name, one space. The
        // closing space matters where one name begins another, as element does element_length_cm
        // in linear-array. With no such line the result is empty, which the callers treat as a
        // failure.
        auto line_of = [&](const std::string& name) -> std::string {
            for (const auto& l : lines)
                if (l.rfind("  " + name + " ", 0) == 0) return l;
            return "";
        };
        bool listed = false;
        // A list may name a part of the inputs: yagi gives director1 and director10 and leaves out
        // those between. So each listed name must be present in the help, while extra inputs and
        // their order are not checked.
        for (const auto& [name, inputs] : screens) {
            if (name != a->name) continue;
            listed = true;
            for (const auto& in : inputs)
                EXPECT_FALSE(line_of(in).empty()) << in << "\n" << r.out;
        }
        EXPECT_TRUE(listed) << "no list of the screen's inputs for " << a->name;
        // From here on the registry is the reference, so an input that no list above names is
        // covered too. The assert stops at a missing line, as the checks after it would all fail
        // on empty text.
        for (const auto& in : a->inputs) {
            const std::string l = line_of(in.name);
            ASSERT_FALSE(l.empty()) << in.name;
            // An input without a unit is let through; looking for "[]" would fail for counts and
            // choices that have none.
            if (!in.unit.empty()) {
                EXPECT_NE(l.find("[" + in.unit + "]"), std::string::npos) << l;
            }
            // A line must say one of the two, according to the registry: "required", or "default "
            // with the space that leads on to the value.
            EXPECT_NE(l.find(in.required ? "required" : "default "), std::string::npos) << l;
            if (!in.default_note.empty()) {
                EXPECT_NE(l.find(in.default_note), std::string::npos) << l;
            }
            EXPECT_NE(l.find(in.range), std::string::npos) << l;
        }
        for (const auto& o : a->outputs)
            EXPECT_NE(r.out.find("  " + o.name), std::string::npos) << o.name;
    }
    const auto list = batch_test::run("--list");
    ASSERT_EQ(list.status, 0);
    // The plain list has one line for each analysis and nothing else, so a heading or a closing
    // note would break the count. The JSON form below must hold as many entries.
    EXPECT_EQ(batch_test::lines_of(list.out).size(), all_analyses().size());
    const auto catalog = nlohmann::json::parse(batch_test::run("--list --format json").out);
    EXPECT_EQ(catalog.size(), all_analyses().size());
}

TEST(BatchCommandLine, OutAndOutDirWriteTheScreensFilesAndNoTemporaryOnes) {
    // Relative names in --out and --out-dir land in the folder the run was started in, which is
    // r.dir. With --out given, the JSON goes to z.json and stdout has to stay empty.
    const auto r = batch_test::run(
        "finite-array freq_ghz=1 dipoles=2 length_cm=15 radius_cm=.01 dipole2_y_cm=15 --out-dir files --out z.json "
        "--format json");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.empty());
    const auto j = nlohmann::json::parse(batch_test::slurp(r.dir / "z.json"));
    EXPECT_EQ(j["status"], "ok");
    // The pattern files as the screen's File Patterns writes them: 181 lines "angle,level" with CR LF.
    const std::string epat = batch_test::slurp(r.dir / "files" / "EPAT.DAT");
    const auto lines = batch_test::lines_of(epat);
    // One line for each whole degree from -90 to 90 makes 181, so index 90 is angle 0. The split
    // is at LF alone, which leaves the CR at the end of each line and lets the check below see it.
    // The assert guards the indexing.
    ASSERT_EQ(lines.size(), 181u);
    EXPECT_EQ(lines[90], "0,0\r");
    EXPECT_EQ(lines[0].substr(0, 4), "-90,");
    EXPECT_EQ(batch_test::lines_of(batch_test::slurp(r.dir / "files" / "zmatrix.dat")).size(), 3u);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(r.dir / "files"))
        names.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    // Comparing the whole list, and not looking up single names, is what makes a leftover
    // temporary file fail the test.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"EPAT.DAT", "HPAT.DAT", "zmatrix.dat"}));
    // The run left only what was asked for in its folder.
    auto top = r.files();
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{"files", "z.json"}));
}

TEST(BatchCommandLine, AnInterruptedRunLeavesNoTemporaryFile) {
    // A sweep of some seconds on one core, interrupted while it writes its rows.
    const auto r = batch_test::run(
        "yagi freq_ghz=1 directors=2 radius_cm=.1 modes=8 reflector_length_cm=15.5 fed_length_cm=14.5 "
        "fed_spacing_cm=6 director1_spacing_cm=6 director2_spacing_cm=6 --sweep director1_length_cm=12:14:0.02 "
        "--sweep director2_length_cm=12:14:0.02 --jobs 1 --out rows.csv & pid=$!; sleep 1; kill -TERM $pid; wait $pid");
    // The table itself may be there or not, depending on how far the run got; any other name
    // fails.
    for (const auto& name : r.files())
        EXPECT_EQ(name, "rows.csv") << "left behind: " << name;
}

TEST(BatchCommandLine, WritesOnlyTheFilesNamedKeepingLinksAndModes) {
    // epat.dat is another file than EPAT.DAT and stays as it was; HPAT.DAT is a link to
    // a private file, which gets the new pattern through the link and keeps its mode.
    namespace fs = std::filesystem;
    // The folder is made here and not by the run, because the old files and the link have to exist
    // before the run starts. The process number in its name keeps test programs running side by
    // side apart, and clearing it first removes what an earlier process with the same number left.
    const auto dir = fs::temp_directory_path() / ("miran-batch-case-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Each stream is a temporary that closes at the end of its statement, so the old text is on
    // disk before the run begins.
    std::ofstream(dir / "epat.dat") << "old\r\n";
    std::ofstream(dir / "kept.dat") << "old\r\n";
    fs::permissions(dir / "kept.dat", fs::perms::owner_read | fs::perms::owner_write);
    // The target is a relative name, which is resolved from the folder the link is in and not from
    // the one the test runs in.
    fs::create_symlink("kept.dat", dir / "HPAT.DAT");
    const auto r = batch_test::run("pyramidal-horn freq_ghz=10 e_plane_cm=10 h_plane_cm=12 length_cm=30 --out-dir '" +
                                   dir.string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(batch_test::slurp(dir / "epat.dat"), "old\r\n");
    // The test needs a file system that tells upper from lower case; otherwise epat.dat and
    // EPAT.DAT would be one file and the old text would be gone.
    EXPECT_EQ(batch_test::slurp(dir / "EPAT.DAT").substr(0, 10), "-90,-27.07");
    // Writing a new file and renaming it onto HPAT.DAT would replace the link itself. The check
    // fails then, and so does the next one, as kept.dat would still hold its old text.
    EXPECT_TRUE(fs::is_symlink(dir / "HPAT.DAT"));
    EXPECT_EQ(batch_test::slurp(dir / "kept.dat").substr(0, 4), "-90,");
    EXPECT_EQ(fs::status(dir / "kept.dat").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++entries;
    // The four are epat.dat, kept.dat and the link made above, and EPAT.DAT written by the run.
    EXPECT_EQ(entries, 4u) << "nothing else is left in the folder, no temporary file either";
    fs::remove_all(dir);
}

TEST(BatchCommandLine, PatternFileIsTheOneTheScreenWrites) {
    // aperture_3_pyramidal_horn: the E-plane pattern written by File Options.
    const auto screen_dir = std::filesystem::temp_directory_path() / ("miran-batch-horn-" + std::to_string(getpid()));
    std::filesystem::remove_all(screen_dir);
    std::filesystem::create_directories(screen_dir / "snaps");
    // The keys walk the menus and type 10, 10, 12 and 30, the same frequency, E-plane, H-plane and
    // length that the command line gets below. The two sets must be changed together. The keys
    // depend on the order of the menu entries, so a new entry ahead of these can send them
    // elsewhere.
    std::ofstream(screen_dir / "keys.txt")
        << "<Down><Down><Enter><Down><Down><Enter>10<Enter>10<Enter>12<Enter>30<Enter>"
           "<Enter><Down><Enter><Enter><Enter><Esc><Esc><Esc><Esc><Esc>";
    // The program runs inside screen_dir, since keys.txt, snaps and the EPAT.DAT it writes are all
    // relative names. What it prints goes to out.txt, out of the test's own output.
    ASSERT_EQ(std::system(("cd '" + screen_dir.string() + "' && '" + MIRAN_BINARY +
                           "' --headless --keys keys.txt --snap-dir snaps > out.txt 2>&1")
                              .c_str()),
              0);
    const std::string from_screen = batch_test::slurp(screen_dir / "EPAT.DAT");
    // Without this, two empty texts would compare equal and the test would pass with no pattern
    // written at all.
    ASSERT_FALSE(from_screen.empty());
    const auto r = batch_test::run("pyramidal-horn freq_ghz=10 e_plane_cm=10 h_plane_cm=12 length_cm=30 --out-dir .");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(batch_test::slurp(r.dir / "EPAT.DAT"), from_screen);
}

TEST(BatchCommandLine, WritersQuoteAndRoundTrip) {
    EXPECT_EQ(csv_field("ok"), "ok");
    // The comma in RE,IM would split the field in two, so the whole is quoted, and each quote
    // inside is doubled.
    EXPECT_EQ(csv_field("refused: loads: \"1:0\" is not MODE:RE,IM"),
              "\"refused: loads: \"\"1:0\"\" is not MODE:RE,IM\"");
    // With true, the text must read back as the very same float, bit for bit for these values,
    // from 1e-30 up to 3.4e38, close to the largest float there is.
    for (float v : {73.13281f, -0.0012345f, 1e-30f, 3.4e38f, 0.1f})
        EXPECT_EQ(std::strtof(number_text(v, true).c_str(), nullptr), v) << number_text(v, true);
    EXPECT_EQ(number_text(0.83, false), "0.83");
    EXPECT_EQ(picture_text("####.#", 73.13281), "73.1");
    // JSON as nlohmann lays it out, its reals in the shortest form (its dump gives 1.8745309000000001).
    const nlohmann::ordered_json j = {{"name", "a \"b\"\n"},
                                      {"empty", nlohmann::ordered_json::object()},
                                      {"list", {1, -2, true, nullptr, nlohmann::ordered_json::array(), {{"k", "v"}}}}};
    EXPECT_EQ(json_text(j, 2), j.dump(2));
    EXPECT_EQ(json_text(j), j.dump());
    // Shortest means the fewest digits that read back as the same double: 0.1 + 0.2 is not the
    // double 0.3, so it needs all its 17 digits. 100.0 keeps its ".0", which marks it as a real
    // and not an integer.
    const nlohmann::ordered_json reals = {1.8745309, 100.0, -0.0012345, 1e21, 0.1 + 0.2};
    EXPECT_EQ(json_text(reals), "[1.8745309,100.0,-0.0012345,1e+21,0.30000000000000004]");
    // Too wide for the picture: the field widens, with no "%" mark.
    EXPECT_EQ(picture_text("##.#", 123.4), "123.4");
}

}  // namespace
