// Placeholder entry points until the screens are built: each returns at once.
#include "utilities/utilities_analyses.h"

void run_text_editor() {}
void run_directory_listing() {}
