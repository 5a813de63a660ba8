#pragma once

namespace miran::platform {
// The command line: `--headless --keys FILE --snap-dir DIR` runs on a key script,
// no arguments opens the window. Installs the backend and runs the program.
// The program's own exit status is returned.
int platform_main(int argc, char** argv, int (*program)());

}  // namespace miran::platform
