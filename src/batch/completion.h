#pragma once
// Shell completion for `miran`, written from the catalogue: every analysis, its inputs
// (NAME=), their choices, its tables, and the options. Pure.
#include <string>
#include <string_view>

namespace miran::batch {

// The script for "bash" or "zsh"; empty for another shell.
std::string completion_script(std::string_view shell);

}  // namespace miran::batch
