// Placeholder entry points until the screens are built: each returns at once.
#include "lines/lines_analyses.h"

void tlawg(int&, std::string&) {}
