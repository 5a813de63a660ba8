#pragma once
// "Did you mean": the known name nearest a misspelt one. Pure.
#include <string>
#include <string_view>
#include <vector>

namespace miran::batch {

// Edits (insert, delete, replace, swap two neighbours) from one text to the other.
size_t edit_distance(std::string_view a, std::string_view b);
// The candidate nearest `word` when it is near enough to be a slip (at most a third
// of its letters, and at least one, changed; or `word` a start of only that one),
// else empty. Ties go to the first candidate.
std::string closest_name(std::string_view word, const std::vector<std::string>& candidates);
// " (did you mean \"dipole\"?)", or empty when nothing is near.
std::string did_you_mean(std::string_view word, const std::vector<std::string>& candidates);

}  // namespace miran::batch
