// Layout of the directory listing: names in columns, directories first.
#include "utilities/directory_layout.h"

#include <algorithm>
#include <cctype>

#include "numeric/key_codes.h"

namespace miran::utilities {

namespace key = numeric::key;

namespace {
// Builds the directory listing as plain strings, so that the screen code only has to print them.
// directory_listing_lines sorts the entries, packs them into columns and adds heading and totals;
// listing_scroll_step, listing_rule and listing_status_row serve the scrolling of the result.
// Nothing is kept between calls: the caller holds the scroll position and passes it in.
constexpr int line_width = 80;

std::string lower(const std::string& s) {
    std::string r = s;
    for (char& c : r)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

std::string cell_text(const listing_entry& e) { return e.is_dir ? e.name + " <DIR>" : e.name; }
}  // namespace

std::vector<std::string> directory_listing_lines(const std::string& path, std::vector<listing_entry> entries,
                                                 uint64_t free_bytes) {
    std::stable_sort(entries.begin(), entries.end(), [](const listing_entry& a, const listing_entry& b) {
        if (a.is_dir != b.is_dir) return a.is_dir;
        std::string la = lower(a.name), lb = lower(b.name);
        // Names equal but for case fall back to the exact comparison, so their order does not
        // depend on the order of reading.
        return la != lb ? la < lb : a.name < b.name;
    });
    std::vector<std::string> out;
    out.push_back((" Directory of " + path).substr(0, line_width));
    out.push_back("");
    std::string row;
    int used_columns = 0;
    int files = 0, dirs = 0;
    for (const listing_entry& e : entries) {
        (e.is_dir ? dirs : files) += 1;
        std::string text = cell_text(e).substr(0, line_width - 1);
        // Rounds up with at least one blank after the name: 17 characters take one column, 18 take
        // two.
        int span = (static_cast<int>(text.size()) + listing_column_width) / listing_column_width;
        // The first test keeps a name wider than all the columns from pushing out an empty row
        // before it.
        if (used_columns > 0 && used_columns + span > listing_columns) {
            out.push_back(row);
            row.clear();
            used_columns = 0;
        }
        // A text of 79 characters spans 5 columns, which would be 90 characters; the cap holds it
        // to 80.
        text.resize(static_cast<size_t>(std::min(span * listing_column_width, line_width)), ' ');
        row += text;
        used_columns += span;
    }
    if (used_columns > 0) out.push_back(row);
    for (std::string& line : out) {
        size_t end = line.find_last_not_of(' ');
        line.resize(end == std::string::npos ? 0 : end + 1);
    }
    out.push_back("");
    out.push_back("  " + std::to_string(files) + " File(s)   " + std::to_string(dirs) + " Dir(s)   " +
                  std::to_string(free_bytes) + " Bytes free");
    return out;
}

int listing_scroll_step(int first, int total, int rows, const std::string& key) {
    // The last position that still fills the screen: 30 lines on 21 rows give 10. A listing
    // shorter than the screen gives 1.
    int last_first = std::max(1, total - rows + 1);
    // Extended keys arrive as a zero character followed by their code; other keys leave the
    // position alone apart from the clamp.
    if (key.size() == 2 && key[0] == '\0') {
        switch (static_cast<unsigned char>(key[1])) {
            case key::up: first -= 1; break;
            case key::down: first += 1; break;
            case key::pgup: first -= rows; break;
            case key::pgdn: first += rows; break;
            default: break;
        }
    }
    return std::max(1, std::min(first, last_first));
}

std::string listing_rule(bool more, bool below) {
    const std::string rule(line_width, '\xCD');
    if (!more) return rule;
    const std::string mark = below ? " \x19 more below " : " \x18 more above ";
    // The marker replaces part of the rule, leaving two characters at the right: 64 + 14 + 2 = 80.
    return rule.substr(0, line_width - 2 - mark.size()) + mark + rule.substr(0, 2);
}

std::string listing_status_row(bool scrolls) {
    std::string row = scrolls ? "  \x18\x19 PgUp PgDn to scroll" : "";
    // The fixed width keeps the Esc text at column 30 with or without the scroll keys: 29 + 21 +
    // 30 = 80.
    row.resize(29, ' ');
    return row + "Esc to backup or quit" + std::string(30, ' ');
}

}  // namespace miran::utilities
