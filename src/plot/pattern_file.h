#pragma once
// The pattern every analysis hands to the plots, and the pattern data file:
// one "angle,level" line per point in the general number form, CR LF line ends
// (added by file_write_lines), read back in free format. Pure: the caller does
// the file I/O through files/files.h.
#include <cstddef>
#include <string>
#include <vector>

#include "numeric/status.h"

namespace miran::plot {

constexpr int max_pattern_points = 3600;
// What a reader takes of a pattern file: its first 3,600 points with room for
// blanks; the rest of a longer file is not read.
constexpr size_t pattern_file_read_bytes = 1u << 20;

// Angles in degrees and levels in dB, both indexed from 1 (element 0 unused);
// the plots show the first 7 characters of the title.
struct pattern {
    std::vector<float> angles_deg;
    std::vector<float> levels_db;
    int count = 0;
    std::string title;
};

// A pattern with room for `count` points (arrays of count + 1), all zero.
pattern make_pattern(int count, std::string title = "");

// Lines of a pattern data file, without line ends: "45,-3.2".
std::vector<std::string> pattern_file_lines(const pattern& p);
std::vector<std::string> pattern_file_lines(const std::vector<float>& angles_deg, const std::vector<float>& levels_db,
                                            int count);

// Reads angle/level pairs until the end of the text (any text: a number beyond
// single precision reads as the largest float, so every value is finite). Keeps
// the first max_pattern_points; a lone angle at the end is ignored. `pairs` is
// the number of complete pairs in the text (which may exceed p.count); a text
// without one is refused (pattern_file).
struct pattern_read {
    numeric::engine_status status;
    pattern p;
    int pairs = 0;
};
pattern_read read_pattern_text(const std::string& text);

// The plot utility's step: adds each file's constant to its levels, then moves
// the highest level of all files to 0 dB (unless every level is below -98 dB),
// in double, so that no sum overflows; a level lower than single precision holds
// is kept at the lowest float. Domain: finite constants (constant_db) and levels.
numeric::engine_status shift_and_normalise(std::vector<pattern*> files, const std::vector<float>& constants_db);

}  // namespace miran::plot
