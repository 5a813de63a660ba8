#include "batch/command_line.h"
#include "figures/figures.h"
#include "platform/app_main.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
    // --version, --help and the batch commands are answered before the platform starts:
    // no window, no display, no SDL video driver.
    bool handled = false;
    const int status = miran::batch::command_line_main(
        argc, argv, handled,
        {&miran::figures::render_pattern_figure, &miran::figures::render_impedance_figure,
         &miran::figures::render_chart_figure, &miran::figures::render_sphere_figure});
    if (handled) return status;
    return miran::platform::platform_main(argc, argv, miran::shell::run_miran);
}
