#pragma once

namespace miran::batch {
// `miran run ...`: every analysis from the command line. Called by main() before
// anything of the display is touched; argv[0] is "run".
int batch_main(int argc, char** argv);

}  // namespace miran::batch
