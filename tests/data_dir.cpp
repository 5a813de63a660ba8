// Test programs find the data files of the source tree, as the program finds
// those beside it.
#include "files/files.h"

using namespace miran::files;

namespace {
const bool data_dir_set = (files_set_data_dir(MIRAN_DATA_DIR), true);
}  // namespace
