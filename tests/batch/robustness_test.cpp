// The batch mode against a careless user or a hostile input: file inputs that are
// huge, endless or no files at all, standard output and files that cannot be
// written, a file-size limit, and options given an empty value.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "batch/registry.h"
#include "batch_run.h"

using namespace miran::numeric;
using namespace miran::batch;

namespace {

namespace fs = std::filesystem;

// The sanitizers reserve terabytes of shadow memory: no address-space limit for them.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Asked in a nested #if, because a preprocessor without __has_feature could not parse the call
// even behind a defined() test on the same line.
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// A scratch folder with one of each kind of unreadable path, removed again when the test ends. The
// process id in its name keeps test processes running at the same time apart.
struct hostile_files {
    fs::path dir = fs::temp_directory_path() / ("miran-hostile-" + std::to_string(::getpid()));
    hostile_files() {
        // Leftovers under a reused process id go first, since the symbolic link cannot be created
        // over an existing one.
        fs::remove_all(dir);
        fs::create_directories(dir / "folder");
        { std::ofstream sparse(dir / "sparse.dat"); }
        // 3 GiB in length but with next to nothing on disk, as no data is written. The unsigned
        // long long literal matters: 3 << 30 does not fit a 32-bit int.
        fs::resize_file(dir / "sparse.dat", 3ull << 30);
        ::mkfifo((dir / "fifo").c_str(), 0600);
        // The target is relative to the link's own folder, so the link points to itself and
        // following it fails.
        fs::create_symlink("loop", dir / "loop");
    }
    ~hostile_files() { fs::remove_all(dir); }
};

// Inputs that let each analysis with a file input compute.
const std::map<std::string, std::string> file_analyses = {
    {"linear-array", ""},
    {"planar-array", ""},
    {"reflector", "freq_ghz=10 f_over_d=.5 diameter_cm=100 exponent_n=2"},
};

TEST(BatchHostileInput, EveryFileInputRefusesWhatIsNoFileItCanRead) {
    const hostile_files files;
    struct hostile {
        std::string path;
        std::string says;
    };
    const std::vector<hostile> cases = {
        {(files.dir / "sparse.dat").string(), "over 4 MB, the most a coefficient file may hold"},
        {"/dev/zero", "a device, not a regular file"},
        {(files.dir / "fifo").string(), "a FIFO, not a regular file"},
        {(files.dir / "folder").string(), "a folder, not a regular file"},
        {(files.dir / "loop").string(), "Too many levels of symbolic links"},
    };
    // An endless or huge read would outgrow 1 GB of address space or hang (the guard: 10 s).
    const std::string limits = sanitized ? "timeout 10" : "ulimit -v 1048576; timeout 10";
    size_t file_inputs = 0;
    // Walks the registry instead of a fixed list, so a new analysis with a file input fails here
    // until file_analyses gives it inputs to compute with.
    for (const analysis_desc* a : all_analyses())
        for (const input_desc& in : a->inputs) {
            if (in.kind != input_kind::file) continue;
            ++file_inputs;
            ASSERT_TRUE(file_analyses.count(a->name)) << a->name << " has a file input the table does not cover";
            ASSERT_FALSE(in.file.choice_input.empty());
            const std::string base = a->name + " " + file_analyses.at(a->name) + " ";
            // A file input is read only under one choice of another input, so that choice has to
            // be set for the refusal to be reached.
            const std::string chosen = in.file.choice_input + "=" + in.file.choice + " ";
            for (const auto& c : cases) {
                SCOPED_TRACE(a->name + " " + in.name + "=" + c.path);
                const auto r = batch_test::run(base + chosen + in.name + "='" + c.path + "'", limits);
                EXPECT_EQ(r.status, 2) << r.err;
                EXPECT_TRUE(r.out.empty());
                // The table holds the wording for coefficient files. Other formats have a 1 MB
                // limit and their own name in the message; the remaining refusals do not depend on
                // the format.
                std::string says = c.says;
                if (in.file.format != "a coefficient file" && says.rfind("over ", 0) == 0)
                    says = "over 1 MB, the most " + in.file.format + " may hold";
                EXPECT_NE(r.err.find(in.name + ": cannot read \"" + c.path + "\": " + says), std::string::npos)
                    << r.err;
            }
            // With another choice the file is never opened: the FIFO does not block.
            const input_desc& choice = *a->input(in.file.choice_input);
            // Any choice but the one that reads the file: the last if that one is listed first,
            // otherwise the first.
            const std::string another =
                choice.choices.front() == in.file.choice ? choice.choices.back() : choice.choices.front();
            const auto r = batch_test::run(base + in.name + "='" + (files.dir / "fifo").string() + "' " +
                                               in.file.choice_input + "=" + another + " --format json",
                                           limits);
            // Success is required, not just a return in time: the path is given but plays no part
            // in this run.
            EXPECT_EQ(r.status, 0) << in.name << " read with " << in.file.choice_input << "=" << another << ": "
                                   << r.err;
        }
    // Shows that the loops above did find inputs to test, and asks for a deliberate change when
    // one is added or removed.
    EXPECT_EQ(file_inputs, 6u);
    // The parameter file of --config, the same.
    for (const auto& c : cases) {
        SCOPED_TRACE("--config " + c.path);
        const auto r = batch_test::run("--config '" + c.path + "'", limits);
        EXPECT_EQ(r.status, 2) << r.err;
        // Only the size message differs from the coefficient files: the limit is 4 MB again, but
        // the file is called a parameter file.
        const std::string says =
            c.says.rfind("over ", 0) == 0 ? "over 4 MB, the most a parameter file may hold" : c.says;
        EXPECT_NE(r.err.find("--config: cannot read \"" + c.path + "\": " + says), std::string::npos) << r.err;
    }
}

TEST(BatchFailedWrites, StandardOutputThatCannotBeWrittenIsExitOneWithAMessage) {
    // Computed results, single and swept, as well as lists, help and version: each kind of output
    // has to notice a failed write.
    for (const std::string args :
         {"dipole freq_ghz=1 length_cm=15 radius_cm=.01", "dipole length_cm=15 radius_cm=.01 --sweep freq_ghz=1:2:0.01",
          "--list", "--list --format json", "--help", "dipole --help", "--version"}) {
        SCOPED_TRACE(args);
        // /dev/full opens normally and fails each write with "No space left on device", so the
        // error shows only once output is really written out.
        const auto full = batch_test::run(args + " > /dev/full");
        EXPECT_EQ(full.status, 1);
        EXPECT_NE(full.err.find("miran run: cannot write standard output: No space left on device"), std::string::npos)
            << full.err;
        // Here the shell starts the program with standard output closed. Only the start of the
        // message is compared, not the system's reason.
        const auto closed = batch_test::run(args + " >&-");
        EXPECT_EQ(closed.status, 1);
        EXPECT_NE(closed.err.find("miran run: cannot write standard output"), std::string::npos) << closed.err;
    }
    // The program's own answers before any window, the same.
    for (const std::string args : {"--help", "--version", "completion bash"}) {
        SCOPED_TRACE(args);
        const std::string cmd = std::string("'") + MIRAN_BINARY + "' " + args + " > /dev/full 2> /dev/null";
        const int st = std::system(cmd.c_str());
        // std::system returns a wait status, not the exit code. WIFEXITED comes first so that a
        // run ended by a signal does not count as an exit with 1.
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 1) << st;
    }
}

TEST(BatchFailedWrites, AFileSizeLimitLeavesNoTemporaryFile) {
    // Rows of some 40 KB against a 1 KB limit: SIGXFSZ ends the run mid-write.
    const auto r = batch_test::run(
        "dipole length_cm=15 radius_cm=.01 --sweep freq_ghz=1:2:0.001 --jobs 1 --out rows.csv", "ulimit -f 1;");
    // Only a nonzero status is asked for, because a run ended by a signal has no exit code of its
    // own.
    EXPECT_NE(r.status, 0);
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(r.files().empty()) << "left behind: " << r.files().front();
}

TEST(BatchCommandLine, AnEmptyOptionValueIsRefused) {
    // Complete and valid by itself, so a refusal below can come only from the option added to it.
    const std::string ok = "dipole length_cm=15 radius_cm=.01 freq_ghz=1 ";
    for (const std::string option :
         {"--shard", "--jobs", "--out", "--out-dir", "--format", "--table", "--plot", "--plot-style", "--sweep"}) {
        SCOPED_TRACE(option);
        // The quotes pass a real empty argument through the shell; without them the option would
        // just be the last word, with no value at all.
        const auto r = batch_test::run(ok + option + " ''");
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.empty());
        EXPECT_NE(r.err.find("miran run: " + option + ": needs a value"), std::string::npos) << r.err;
    }
}

}  // namespace
