/*
 * Finds the known name a mistyped word most likely meant. did_you_mean wraps the pick of
 * closest_name, which ranks candidates by edit_distance and falls back to a unique prefix.
 */
#include "batch/suggest.h"

#include <algorithm>

namespace miran::batch {

size_t edit_distance(std::string_view a, std::string_view b) {
    // Optimal string alignment: a transposition counts as one edit (lenght -> length).
    const size_t n = a.size(), m = b.size();
    // d[i][j] is the cost of turning the first i letters of a into the first j of b.
    std::vector<std::vector<size_t>> d(n + 1, std::vector<size_t>(m + 1));
    for (size_t i = 0; i <= n; ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= m; ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= n; ++i)
        for (size_t j = 1; j <= m; ++j) {
            const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // The last two letters are swapped, so the cost builds on the state before both.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[n][m];
}

std::string closest_name(std::string_view word, const std::vector<std::string>& candidates) {
    if (word.empty()) return "";
    std::string best;
    // One above the allowed distance, because the test below is strict: nine letters allow 3
    // edits.
    size_t best_distance = std::max<size_t>(1, word.size() / 3) + 1;
    for (const auto& c : candidates) {
        const size_t d = edit_distance(word, c);
        if (d < best_distance) {
            best = c;
            best_distance = d;
        }
    }
    if (!best.empty()) return best;
    // A start of one name alone ("freq" for freq_ghz) points at it.
    std::string only;
    for (const auto& c : candidates)
        if (word.size() >= 3 && c.starts_with(word)) {
            // A second match makes the prefix ambiguous, so nothing is suggested.
            if (!only.empty()) return "";
            only = c;
        }
    return only;
}

std::string did_you_mean(std::string_view word, const std::vector<std::string>& candidates) {
    const std::string c = closest_name(word, candidates);
    return c.empty() ? "" : " (did you mean \"" + c + "\"?)";
}

}  // namespace miran::batch
