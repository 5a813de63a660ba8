#pragma once
#include "batch/batch_main.h"

namespace miran::batch {
// The program's own words before the workbench starts: --version, --help, the
// commands beside the windowed and headless workbench (run, completion), and a
// misspelt command or option caught with a suggestion.

// The program's exit status when the command line is one of those (`handled` set);
// otherwise the workbench starts on the same arguments. `figures` as batch_main takes them
// (batch_needs_figures comes back from a plot asked of a program without them).
int command_line_main(int argc, char** argv, bool& handled, const figure_writers& figures);

}  // namespace miran::batch
