#pragma once
// Entry points of the lines analyses, called by the main menu.
#include <string>

namespace miran::lines {

// The line calculators; choice 1..6 is the menu item, item_text its text.
void tlawg(int& choice, std::string& item_text);

}  // namespace miran::lines
