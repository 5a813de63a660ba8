#pragma once
// The directory listing's text, laid out without a screen.
#include <cstdint>
#include <string>
#include <vector>

namespace miran::utilities {

constexpr int listing_column_width = 18;
constexpr int listing_columns = 4;

struct listing_entry {
    std::string name;
    bool is_dir = false;
};
// The lines of the listing: the directory's path, the names in columns of 18
// characters (directories first, each sorted without regard to case; a name
// too long for one column takes as many as it needs), the counts and the free
// space followed by " Bytes free". No line is longer than 80 characters.
std::vector<std::string> directory_listing_lines(const std::string& path, std::vector<listing_entry> entries,
                                                 uint64_t free_bytes);

// First listing line shown when `rows` lines fit on the screen: Up and Down
// scroll by one, PgUp and PgDn by a screenful, within the listing.
int listing_scroll_step(int first, int total, int rows, const std::string& key);

// The rules over (row 2) and under (row 24) the listing: 80 double lines, with
// a marker near the right end when more of the listing lies beyond the rule.
std::string listing_rule(bool more, bool below);
// The status row: "Esc to backup or quit" where it always stands, and, when the
// listing is longer than the rows between the rules, the keys that scroll it.
std::string listing_status_row(bool scrolls);

}  // namespace miran::utilities
