#pragma once
// A parameter file for `miran run --config FILE`: TOML (CLI11's reader) or JSON, by
// the file's first character. Pure apart from reading the file.
//
//   analysis = "dipole"          # options by their long names: format = "csv", jobs = 4 ...
//   [inputs]                     # NAME = VALUE; an array is a list sweep
//   freq_ghz = 1
//   [sweep]                      # NAME = "START:STOP:STEP", "log:A:B:N" or an array
//   length_cm = "14:16:0.5"
//
// JSON holds the same as objects ({"analysis": ..., "inputs": {...}}), so the result
// of a `--format json` run reads back as the run that made it.
#include <string>
#include <vector>

namespace miran::batch {

struct config_entry {
    std::string section;  // "", "inputs" or "sweep"
    std::string key;
    std::vector<std::string> values;  // one, or an array's
};

// The entries in file order; false with `error` set when the file cannot be read or parsed.
bool read_config_file(const std::string& path, std::vector<config_entry>& entries, std::string& error);

}  // namespace miran::batch
