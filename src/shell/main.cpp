#include <cstring>

#include "batch/batch_main.h"
#include "platform/app_main.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
    // The batch mode runs before the platform starts: no window, no display, no SDL video driver.
    if (argc >= 2 && std::strcmp(argv[1], "run") == 0) return batch_main(argc - 1, argv + 1);
    return platform_main(argc, argv, run_miran);
}
