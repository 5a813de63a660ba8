#pragma once
// Entry points of the utilities analyses, called by the main menu.
#include <string>

namespace miran::utilities {

void run_text_editor();
void run_directory_listing();

}  // namespace miran::utilities
