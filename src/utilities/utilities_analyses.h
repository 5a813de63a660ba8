#pragma once
// Entry points of the utilities analyses, called by the main menu.
#include <string>

void run_text_editor();
void run_directory_listing();
