// The command line's conventions: version, help, "did you mean", short errors,
// parameter files, list and log sweeps, shell completion, --quiet.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "batch/registry.h"
#include "batch_run.h"

using namespace miran::batch;

namespace {

namespace fs = std::filesystem;

// Writes a file for a test and returns its full path, which stays valid whatever folder a run is
// started in. All tests of one process share the folder, and a name used twice is overwritten, so
// files needed at the same time need different names. The stream closes at the end of its
// statement, so the text is complete when the path is handed out.
fs::path write_temp(const std::string& name, const std::string& text) {
    const fs::path dir = fs::temp_directory_path() / ("miran-conventions-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
}

// run_miran takes the whole argument line, here with and without the run command, while
// batch_test::run takes what follows run. The entire output is compared, so not a word may be
// added around the version.
TEST(BatchConventions, VersionIsTheProjects) {
    for (const char* args : {"--version", "-V", "run --version", "run -V"}) {
        const auto r = batch_test::run_miran(args);
        EXPECT_EQ(r.status, 0) << args;
        EXPECT_EQ(r.out, std::string("miran ") + MIRAN_VERSION + "\n") << args;
    }
}

TEST(BatchConventions, HelpNamesEveryWayToRun) {
    for (const char* args : {"--help", "-h"}) {
        const auto r = batch_test::run_miran(args);
        ASSERT_EQ(r.status, 0) << args;
        // The first entry is the bare command, so it is looked up with the spaces around it;
        // "miran" alone would be found in every other line of the help.
        for (const char* way : {"  miran  ", "miran --headless [--keys FILE] [--snap-dir DIR]", "miran run ANALYSIS",
                                "miran completion bash|zsh", "miran --version"})
            EXPECT_NE(r.out.find(way), std::string::npos) << way << "\n" << r.out;
    }
    const auto run_help = batch_test::run("--help");
    for (const char* option : {"--config FILE", "--quiet", "NAME=V1,V2,...", "NAME=log:A:B:N", "--version"})
        EXPECT_NE(run_help.out.find(option), std::string::npos) << option;
}

// A slip gets the nearest name, and an unknown option one line and the usage line, not every option.
TEST(BatchConventions, MisspellingsAreAnsweredWithTheNearestName) {
    struct slip {
        std::string args;
        std::string said;
    };
    // The slips cover each place a name can stand: input, analysis, option, the value of an
    // option, a choice of an input, a table, the command itself and a shell. freq for freq_ghz is
    // a cut-off name and not a typing error, and has to find its match as well.
    const std::vector<slip> slips = {
        {"run dipole lenght_cm=15", "lenght_cm: is no input of dipole (did you mean \"length_cm\"?)"},
        {"run dipole freq=1", "freq: is no input of dipole (did you mean \"freq_ghz\"?)"},
        {"run dipol", "\"dipol\" is no analysis (did you mean \"dipole\"?)"},
        {"run pyramidal-horm", "(did you mean \"pyramidal-horn\"?)"},
        {"run dipole --formt json", "unknown option --formt (did you mean \"--format\"?)"},
        {"run dipole --sweeep freq_ghz=1:2:1", "unknown option --sweeep (did you mean \"--sweep\"?)"},
        {"run linear-array --format jsno", "\"jsno\" is not text, json, csv, s1p, snp or nec (did you mean \"json\"?)"},
        {"run linear-array amplitude=chebychev", "(did you mean \"chebyshev\"?)"},
        {"run linear-array --table coeficients", "(did you mean \"coefficients\"?)"},
        {"rn dipole", "unknown command rn (did you mean \"run\"?)"},
        {"--headles", "unknown option --headles (did you mean \"--headless\"?)"},
        {"completion bsh", "(did you mean \"bash\"?)"},
    };
    for (const auto& s : slips) {
        const auto r = batch_test::run_miran(s.args);
        EXPECT_EQ(r.status, 2) << s.args;
        EXPECT_NE(r.err.find(s.said), std::string::npos) << s.args << ":\n" << r.err;
        // Two lines at most: the error, and the usage line where there is one.
        EXPECT_LE(batch_test::lines_of(r.err).size(), 2u) << s.args << ":\n" << r.err;
    }
    // Nothing near: no guess, the way to the list instead.
    const auto far = batch_test::run("dipole zzzzzz=1");
    EXPECT_EQ(far.status, 2);
    EXPECT_EQ(far.err.find("did you mean"), std::string::npos) << far.err;
    EXPECT_NE(far.err.find("(miran run dipole --help)"), std::string::npos) << far.err;
    const auto bad = batch_test::run("dipole --formt json");
    EXPECT_NE(bad.err.find("Usage: miran run ANALYSIS NAME=VALUE ... [options]"), std::string::npos) << bad.err;
}

// Every input of a worked example from a file gives what the command line gives.
TEST(BatchConventions, ConfigFileEqualsTheCommandLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"dipole", "freq_ghz=1 length_cm=15 radius_cm=.01 loads=1:10,-5"},
        {"linear-array", "elements=5 spacing_cm=15 freq_ghz=1 amplitude=chebyshev sidelobe_db=20"},
        {"microstrip-full-wave", "eps_r=2.2 height_cm=0.1 width_cm=0.3 freq_ghz=0.1"},
    };
    for (const auto& [analysis, args] : cases) {
        SCOPED_TRACE(analysis);
        const auto direct = batch_test::run(analysis + " " + args + " --format json");
        ASSERT_EQ(direct.status, 0) << direct.err;
        const auto result = nlohmann::ordered_json::parse(direct.out);
        // Every input, as the run lists them, in TOML and in JSON.
        std::string toml = "analysis = \"" + analysis + "\"\nformat = \"json\"\n[inputs]\n";
        nlohmann::ordered_json json = {{"analysis", analysis}, {"format", "json"}, {"inputs", result["inputs"]}};
        for (const auto& [name, v] : result["inputs"].items())
            toml += name + " = " + v.dump() + "\n";
        const fs::path t = write_temp(analysis + ".toml", toml), j = write_temp(analysis + ".json", json.dump(2));
        for (const auto& file : {t, j}) {
            const auto r = batch_test::run("--config " + file.string());
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out, direct.out) << file;
        }
        // The result a run writes reads back as that run.
        const fs::path again = write_temp(analysis + "-result.json", direct.out);
        // A result file holds the outputs as well as the inputs, so the reader has to put up with
        // entries that are not settings. The format is given again so that the text can be
        // compared with the first run.
        EXPECT_EQ(batch_test::run("--config " + again.string() + " --format json").out, direct.out);
    }
    // The command line overrides the file: an input, an option and the analysis's sweep.
    const fs::path f =
        write_temp("override.toml", "analysis = \"dipole\"\nformat = \"json\"\n[inputs]\nfreq_ghz = 1\nlength_cm = 15\n"
                                    "radius_cm = 0.01\n[sweep]\nmodes = [1, 3]\n");
    // Three sources meet in this run: freq_ghz 1.1 replaces the file's 1, csv replaces its json,
    // and the file's sweep of modes 1 and 3 stays in force because nothing on the command line
    // touches it.
    const auto over = batch_test::run("--config " + f.string() + " freq_ghz=1.1 --format csv");
    const auto same = batch_test::run("dipole freq_ghz=1.1 length_cm=15 radius_cm=0.01 --sweep modes=1,3 --format csv");
    EXPECT_EQ(over.status, 0) << over.err;
    EXPECT_EQ(over.out, same.out);
    // Sweeping the same input on the command line replaces the file's values: the rows are for
    // modes 5 and 7, not for 1, 3, 5 and 7, and the clash is not refused as an input given twice.
    const auto swept = batch_test::run("--config " + f.string() + " --sweep modes=5,7 --format csv");
    EXPECT_EQ(swept.out,
              batch_test::run("dipole freq_ghz=1 length_cm=15 radius_cm=0.01 --sweep modes=5,7 --format csv").out);
}

// strict = true in a file is --strict: a warned result (a wire too thick for its kernel) exits 4,
// in TOML and JSON alike; the command line's --strict holds over the file's false.
TEST(BatchConventions, StrictFromTheFileAsFromTheCommandLine) {
    // A radius of 10 cm on a wire 15 cm long is what draws the warning. The text starts with a
    // section header, so the strict line has to be put in front of it, or it would be read as an
    // input.
    const std::string inputs = "[inputs]\nfreq_ghz = 1\nlength_cm = 15\nradius_cm = 10\n";
    const fs::path on = write_temp("strict.toml", "analysis = \"dipole\"\nstrict = true\n" + inputs);
    const fs::path off = write_temp("lenient.toml", "analysis = \"dipole\"\nstrict = false\n" + inputs);
    const fs::path json = write_temp("strict.json", R"({"analysis": "dipole", "strict": true,
                                                        "inputs": {"freq_ghz": 1, "length_cm": 15, "radius_cm": 10}})");
    const auto strict = batch_test::run("--config " + on.string() + " --format csv");
    EXPECT_EQ(strict.status, 4) << strict.err;
    // Strictness changes the exit status and not the result: the rows are those of the run without
    // it.
    EXPECT_EQ(strict.out, batch_test::run("dipole freq_ghz=1 length_cm=15 radius_cm=10 --format csv").out);
    EXPECT_EQ(batch_test::run("--config " + json.string()).status, 4);
    EXPECT_EQ(batch_test::run("--config " + off.string()).status, 0);
    EXPECT_EQ(batch_test::run("--config " + off.string() + " --strict").status, 4);
    // Nothing warned: strict or not, exit 0.
    EXPECT_EQ(batch_test::run("--config " + on.string() + " radius_cm=0.01").status, 0);
}

TEST(BatchConventions, ConfigFileFaultsAreNamed) {
    // Each pair is the text of a file and a part of the message it must draw. The JSON one lacks
    // its closing brace. The file without an analysis is at fault because the command line names
    // none either.
    const std::vector<std::pair<std::string, std::string>> faults = {
        {"analysis = \"dipole\"\nformatt = \"csv\"\n", "formatt is no option (did you mean \"format\"?)"},
        {"analysis = \"dipole\"\n[input]\nfreq_ghz = 1\n", "[input] is no section (inputs or sweep)"},
        {"[inputs]\nfreq_ghz = 1\n", "names no analysis"},
        {"analysis = \"dipole\"\njobs = \"many\"\n", "not a whole number of cores"},
        {"analysis = \"dipole\"\nstrict = 1\n", "strict is \"1\", not true or false"},
        {"{\"analysis\": \"dipole\", \"inputs\": [1, 2]", "is not a JSON object"},
        {"analysis = \"dipole\"\n[inputs]\nlenght_cm = 15\n", "did you mean \"length_cm\""},
    };
    for (size_t i = 0; i < faults.size(); ++i) {
        // All of them end in .cfg, so the name does not tell TOML from JSON and the reader has to
        // go by the text. The index keeps the files apart.
        const fs::path f = write_temp("fault" + std::to_string(i) + ".cfg", faults[i].first);
        const auto r = batch_test::run("--config " + f.string());
        EXPECT_EQ(r.status, 2) << faults[i].first;
        EXPECT_NE(r.err.find(faults[i].second), std::string::npos) << faults[i].first << "\n" << r.err;
    }
    const auto missing = batch_test::run("--config /nonexistent/miran.toml");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos) << missing.err;
}

// Returns the second column of the CSV, where the swept value stands, for each row after the
// header. The values stay text, so the tests see how a number is written and not just its size. A
// refused run prints no rows and gives an empty list, which then fails the comparison.
std::vector<std::string> swept_column(const std::string& args) {
    // Three modes: one mode of a 15 cm wire is half a wavelength long at every even GHz.
    const auto r = batch_test::run("dipole length_cm=15 radius_cm=0.01 modes=3 " + args + " --format csv");
    std::vector<std::string> values;
    const auto lines = batch_test::lines_of(r.out);
    for (size_t i = 1; i < lines.size(); ++i)
        values.push_back(batch_test::split(lines[i])[1]);
    return values;
}

TEST(BatchConventions, ListAndLogSweepsGiveExactlyTheirPoints) {
    using v = std::vector<std::string>;
    // The values are written in their shortest form, so 1.0 on the command line comes back as 1.
    EXPECT_EQ(swept_column("--sweep freq_ghz=0.9,1.0,1.1"), (v{"0.9", "1", "1.1"}));
    EXPECT_EQ(swept_column("--sweep freq_ghz=1.2,0.8"), (v{"1.2", "0.8"}));  // as listed, not sorted
    // Four points make three equal steps in ratio: 10 / 0.01 is 1000, whose cube root is 10. The
    // next sweep runs downward, which a log sweep allows without a sign or step to say so.
    EXPECT_EQ(swept_column("--sweep freq_ghz=log:0.01:10:4"), (v{"0.01", "0.1", "1", "10"}));
    EXPECT_EQ(swept_column("--sweep freq_ghz=log:10:1:2"), (v{"10", "1"}));
    // 10^(k/4): the ends as typed, the inner points to twelve digits of the closed form.
    const auto quarter = swept_column("--sweep freq_ghz=log:1:10:5");
    // The size is asserted first because front, back and the index below need the elements to be
    // there.
    ASSERT_EQ(quarter.size(), 5u);
    EXPECT_EQ(quarter.front(), "1");
    EXPECT_EQ(quarter.back(), "10");
    for (size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(std::stod(quarter[k]), std::pow(10.0, k / 4.0), 1e-11 * std::pow(10.0, k / 4.0)) << k;

    // One point leaves no step between A and B, hence at least 2. A log sweep of modes from 1 to
    // 10 in three points would need 3.16 in the middle, which is no whole number.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"freq_ghz=log:0:1:3", "needs A and B above 0"},
        {"freq_ghz=log:1:10:1", "needs a whole count N of at least 2"},
        {"freq_ghz=log:1:10:2.5", "needs a whole count N of at least 2"},
        {"freq_ghz=0.9,,1.1", "sweep \"\" does not read as a number"},
        {"freq_ghz=1:2", "is not START:STOP:STEP, V1,V2,... or log:A:B:N"},
        {"modes=log:1:10:3", "is a whole number"},
    };
    for (const auto& [sweep, said] : refused) {
        const auto r = batch_test::run("dipole length_cm=15 radius_cm=0.01 --sweep " + sweep);
        EXPECT_EQ(r.status, 2) << sweep;
        EXPECT_NE(r.err.find(said), std::string::npos) << sweep << ": " << r.err;
    }
}

TEST(BatchConventions, CompletionNamesEveryAnalysisAndInput) {
    for (const char* shell : {"bash", "zsh"}) {
        const auto r = batch_test::run_miran(std::string("completion ") + shell);
        ASSERT_EQ(r.status, 0) << shell;
        // The names come from the registry, so an analysis or input added there must turn up in
        // both scripts. The space before an analysis and the "= " after an input make sure that a
        // name is seen as a word of its own and not as part of a longer one.
        for (const auto* a : all_analyses()) {
            EXPECT_NE(r.out.find(" " + a->name), std::string::npos) << shell << " " << a->name;
            for (const auto& in : a->inputs)
                EXPECT_NE(r.out.find(in.name + "= "), std::string::npos) << shell << " " << a->name << " " << in.name;
        }
    }
    if (std::system("command -v zsh > /dev/null") == 0) {
        const fs::path z = write_temp("_miran", batch_test::run_miran("completion zsh").out);
        // With -n zsh reads the script and checks its syntax without running it. Where zsh is not
        // installed this step is passed over.
        EXPECT_EQ(std::system(("zsh -n '" + z.string() + "'").c_str()), 0);
    }
}

// What bash offers at the end of a line, through the script itself.
TEST(BatchConventions, BashCompletesAnalysesInputsChoicesAndTables) {
    const fs::path script = write_temp("miran.bash", batch_test::run_miran("completion bash").out);
    // The expected tables are joined from the registry with single spaces, the way bash prints its
    // offers below, so the test does not have to follow changes in the tables.
    std::string tables;
    for (const auto& t : find_analysis("finite-array")->tables)
        tables += (tables.empty() ? "" : " ") + t.name;
    // A line that ends in a space asks for the next word with nothing typed yet, so everything
    // that fits there is expected. Options between the command and the analysis must not keep the
    // analysis from being found, as in the line with --format json before dipole.
    const std::vector<std::pair<std::string, std::string>> lines = {
        {"miran r", "run"},
        {"miran run dip", "dipole dipole-rcs"},
        {"miran run dipole len", "length_cm="},
        {"miran run --format json dipole mo", "modes="},
        {"miran run dipole --format j", "json"},
        {"miran run finite-array --table ", tables},
        {"miran run dipole --sweep fr", "freq_ghz="},
        {"miran run linear-array amplitude=ch", "chebyshev"},  // bash splits the word at '='
        {"miran completion ", "bash zsh"},
        // The commands that join run name an analysis too, with their own options.
        {"miran optimize dip", "dipole dipole-rcs"},
        {"miran optimize dipole --vary len", "length_cm="},
        {"miran tolerance --seed 3 dipole --scatter fr", "freq_ghz="},
        {"miran tolerance dipole --sam", "--samples"},
    };
    std::string test = "source '" + script.string() + "'\n";
    // Pressing Tab is imitated: the line and the cursor position at its end go into the variables
    // bash would set, and the completion function is called directly. Each echo prints one line
    // even when nothing is offered, which keeps answers and questions in step.
    for (const auto& [line, _] : lines)
        test += "COMP_LINE='" + line + "'; COMP_POINT=${#COMP_LINE}; _miran; echo \"${COMPREPLY[*]}\"\n";
    const fs::path t = write_temp("complete.sh", test);
    // The arguments reach a shell, so a harmless --version is followed by the script, run in the
    // folder of this run. That is why stdout.txt is found under r.dir.
    const auto r = batch_test::run_miran("--version > /dev/null; bash '" + t.string() + "' > stdout.txt; true");
    const auto offered = batch_test::lines_of(batch_test::slurp(r.dir / "stdout.txt"));
    ASSERT_EQ(offered.size(), lines.size()) << r.err;
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(offered[i], lines[i].second) << lines[i].first;
}

// What zsh offers, through the script's own function with zsh's builtins standing in
// (compadd prints what it would offer; zsh itself then matches it to the word typed).
TEST(BatchConventions, ZshCompletesAnalysesInputsChoicesAndTables) {
    if (std::system("command -v zsh > /dev/null") != 0) GTEST_SKIP() << "no zsh";
    const fs::path script = write_temp("_miran", batch_test::run_miran("completion zsh").out);
    const std::vector<std::pair<std::string, std::string>> lines = {
        {"miran r", "run optimize tolerance completion --headless --keys --snap-dir --help --version"},
        {"miran completion ", "bash zsh"},
        {"miran run dipole --table ", "elevation"},
        {"miran run dipole --format ", "text json csv s1p snp nec"},
        {"miran run linear-array amplitude=ch", "uniform chebyshev taylor pedestal file"},
        {"miran run dipole --out ", "files"},
    };
    std::string test = "compadd() { if [[ $1 == -a ]]; then print -r -- \"${(P)2}\"; else "
                       "while [[ $1 != -- ]]; do shift; done; shift; print -r -- \"$*\"; fi }\n"
                       "_files() { print files }\ncompset() { : }\nsource '" +
                       script.string() + "' 2>/dev/null\n";
    for (const auto& [line, _] : lines)
        test += "words=(\"${(@s: :)$(print -r -- '" + line + "')}\"); CURRENT=${#words}; _miran_complete\n";
    const fs::path t = write_temp("complete.zsh", test);
    const auto r = batch_test::run_miran("--version > /dev/null; zsh '" + t.string() + "' > stdout.txt; true");
    auto offered = batch_test::lines_of(batch_test::slurp(r.dir / "stdout.txt"));
    offered.erase(offered.begin());  // the script's own run at its end, with no line
    ASSERT_EQ(offered.size(), lines.size()) << r.err;
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(offered[i], lines[i].second) << lines[i].first;
    // NAME= completes with no space after it: the inputs are offered with -S ''.
    const fs::path u = write_temp("inputs.zsh", "compadd() { print -r -- \"$*\" }\nsource '" + script.string() +
                                                    "' 2>/dev/null\nwords=(miran run dipole len); CURRENT=4; "
                                                    "_miran_complete\n");
    const auto inputs = batch_test::run_miran("--version > /dev/null; zsh '" + u.string() + "' > stdout.txt; true");
    EXPECT_NE(batch_test::slurp(inputs.dir / "stdout.txt").find("-S  -- freq_ghz= length_cm= "), std::string::npos);
}

// The bar shows on a terminal, and --quiet (or quiet = true in a file) keeps it off.
TEST(BatchConventions, QuietKeepsTheProgressBarOff) {
    if (std::system("command -v script > /dev/null") != 0) GTEST_SKIP() << "no script(1) for a terminal";
    const fs::path cfg = write_temp("quiet.toml", "quiet = true\n");
    // The program is run under script(1), which gives it a terminal of its own, as its output
    // would otherwise go to a file and no bar would be due. Its record goes to /dev/null, and what
    // the terminal showed is caught in tty.txt. The rows go to rows.csv, so they do not mix with
    // the bar.
    auto on_terminal = [](const std::string& args) {
        const auto r = batch_test::run_miran("--version > /dev/null; script -qec \"'" + std::string(MIRAN_BINARY) +
                                             "' run dipole length_cm=15 radius_cm=0.01 --sweep freq_ghz=0.8:1.2:0.1 "
                                             "--out rows.csv " +
                                             args + "\" /dev/null > tty.txt");
        return batch_test::slurp(r.dir / "tty.txt");
    };
    // From 0.8 to 1.2 in steps of 0.1 there are 5 points, so the finished bar reads 5/5. This
    // check has to hold for the two after it to mean anything: they expect an empty terminal,
    // which a run that never shows a bar would also give.
    EXPECT_NE(on_terminal("").find("5/5 points"), std::string::npos) << on_terminal("");
    EXPECT_EQ(on_terminal("--quiet"), "");
    // The file holds the quiet setting alone; analysis, inputs and sweep come from the command
    // line, so a file need not name an analysis when the arguments do.
    EXPECT_EQ(on_terminal("--config " + cfg.string()), "");
}

}  // namespace
