/*
 * Decides from argv whether a command line is answered here or belongs to the workbench.
 * command_line_main looks at the first word: a command goes to its own main function with argv
 * moved on by one, and a version or help word prints its text through print. Otherwise a scan lets
 * the workbench's own options pass and stops at the first stranger, which misspelt reports with a
 * suggestion. The caller must read handled before the returned status, since 0 comes back both for
 * a printed text and for a line left to the workbench.
 */
#include "batch/command_line.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_main.h"
#include "batch/completion.h"
#include "batch/design_main.h"
#include "batch/output_file.h"
#include "batch/suggest.h"

namespace miran::batch {

namespace {

// Equal to exit_refused (2), so a misspelt word and a refused value end with the same status.
constexpr int exit_usage = exit_refused;

const char* usage_line = "Usage: miran [--headless [--keys FILE] [--snap-dir DIR]] | miran run ANALYSIS ... | "
                         "miran --help\n";

// MIRAN_VERSION is joined to its neighbours as adjacent string literals, so the macro has to
// expand to a quoted string.
const char* help_text =
    "MIRAN " MIRAN_VERSION ": a workbench for antennas, transmission lines and waveguides\n"
    "\n"
    "Usage:\n"
    "  miran                     the workbench in a window (640 x 350, 16 colours; SDL2)\n"
    "  miran --headless [--keys FILE] [--snap-dir DIR]\n"
    "                            the workbench without a display, its keys from FILE (one\n"
    "                            character a key, <Enter>, <F1>, ...; <Snap> writes\n"
    "                            DIR/snap-NNN.png and .txt); ends with status 0 after the last key\n"
    "  miran run ANALYSIS NAME=VALUE ... [options]\n"
    "                            one analysis on the command line, as text, CSV, JSON or a\n"
    "                            Touchstone file; sweeps, plots, --config FILE\n"
    "                            (miran run --list: the analyses; miran run ANALYSIS --help:\n"
    "                            its inputs and outputs; miran run --help: the options)\n"
    "  miran optimize ANALYSIS NAME=VALUE ... --vary NAME=LO:HI --goal GOAL ...\n"
    "                            the inputs that best meet goals on the outputs (miran optimize --help)\n"
    "  miran tolerance ANALYSIS NAME=VALUE ... --scatter NAME=+-D ...\n"
    "                            Monte Carlo of scattered inputs: spreads and yield (miran tolerance --help)\n"
    "  miran completion bash|zsh the shell completion script (installed with the program)\n"
    "  miran --help, -h          this text\n"
    "  miran --version, -V       the version\n"
    "\n"
    "The guide: man miran, /usr/share/doc/miran/guide.md.\n";

// Standard output that cannot take the text (a full disk, a closed pipe) is a failed run.
int print(const std::string& text) {
    std::string error;
    if (write_standard_output(text, error)) return exit_ok;
    std::fprintf(stderr, "miran: %s\n", error.c_str());
    // The same value as exit_io.
    return 1;
}

int completion_main(int argc, char** argv) {
    const std::string shell = argc >= 2 ? argv[1] : "";
    const std::string script = completion_script(shell);
    // An extra word after the shell is refused as well. A refusal writes to standard error only,
    // so a redirected script file never receives the usage text.
    if (argc != 2 || script.empty()) {
        std::fprintf(stderr, "miran completion: name the shell: bash or zsh%s\nUsage: miran completion bash|zsh\n",
                     did_you_mean(shell, {"bash", "zsh"}).c_str());
        return exit_usage;
    }
    return print(script);
}

int misspelt(const std::string& what, std::string_view word, const std::vector<std::string>& known) {
    std::fprintf(stderr, "miran: unknown %s %s%s\n%s", what.c_str(), std::string(word).c_str(),
                 did_you_mean(word, known).c_str(), usage_line);
    return exit_usage;
}

}  // namespace

int command_line_main(int argc, char** argv, bool& handled, const figure_writers& figures) {
    // Set before the first return, so each return below counts as answered; only a scan that
    // reaches its end takes it back.
    handled = true;
    if (argc >= 2) {
        const std::string_view first = argv[1];
        // Dropping the program's name makes the command argv[0]: for `miran run X a=1`, argc 4
        // becomes 3 and argv[0] is "run".
        if (first == "run") return batch_main(argc - 1, argv + 1, figures);
        if (first == "completion") return completion_main(argc - 1, argv + 1);
        if (first == "optimize") return optimize_main(argc - 1, argv + 1, figures);
        if (first == "tolerance") return tolerance_main(argc - 1, argv + 1, figures);
        if (first == "--version" || first == "-V") return print(std::string("miran ") + MIRAN_VERSION + "\n");
        if (first == "--help" || first == "-h") return print(help_text);
    }
    // The workbench's own options; anything else is a slip, answered here with the nearest word.
    const std::vector<std::string> commands = {"run", "optimize", "tolerance", "completion"};
    const std::vector<std::string> options = {"--headless", "--keys", "--snap-dir", "--help", "--version"};
    // With no arguments the loop does not run and the workbench starts. For `--headless --kyes f`
    // the first word passes and --kyes is reported as an unknown option.
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--keys" || a == "--snap-dir") {
            // If the value is missing, i moves past argc, the loop ends and the workbench receives
            // the line as typed.
            ++i;  // its value, whatever it looks like
            continue;
        }
        if (a == "--headless") continue;
        if (!a.starts_with("-")) return misspelt("command", a, commands);
        return misspelt("option", a, options);
    }
    handled = false;
    return exit_ok;
}

}  // namespace miran::batch
