#include "e2e_util.h"

namespace e2e {

namespace {
// Byte offset of character column `col` (1-based) in a UTF-8 line.
size_t byte_of_column(const std::string& s, int col) {
    size_t i = 0;
    for (int c = 1; c < col && i < s.size(); ++c) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            ++i;
    }
    return i;
}
}  // namespace

bool has_text_at(const std::vector<std::string>& snap, int row, int col, const std::string& text) {
    if (row < 1 || row > static_cast<int>(snap.size())) return false;
    const std::string& line = snap[row - 1];
    if (col == 0) return line.find(text) != std::string::npos;
    return line.compare(byte_of_column(line, col), text.size(), text) == 0;
}

}  // namespace e2e
