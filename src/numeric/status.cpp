/*
 * Tests values against a model's limits and words the results: check_limit keeps at most one new
 * entry per code in the caller's list, which warning_text later turns into a line.
 */
#include "numeric/status.h"

#include <algorithm>
#include <cstdio>

namespace miran::numeric {

namespace {

std::string short_number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", v);
    return buf;
}

}  // namespace

bool check_limit(std::vector<model_warning>& out, const envelope_limit& limit, double value,
                 const std::vector<std::string>& inputs) {
    const bool beyond = limit.upper ? value > limit.limit : value < limit.limit;
    if (!beyond) return false;
    const std::vector<std::string>& names = inputs.empty() ? limit.inputs : inputs;
    for (auto& w : out) {
        if (w.code != limit.code) continue;
        for (const auto& n : names)
            if (std::find(w.inputs.begin(), w.inputs.end(), n) == w.inputs.end()) w.inputs.push_back(n);
        // With an upper limit of 0.01, breaches of 0.02 and then 0.33 leave 0.33; for a lower
        // limit the smaller value stays.
        if (limit.upper ? value > w.value : value < w.value) w.value = value;
        return true;
    }
    // Filled by position: limit and value are both doubles, so swapping them would still compile
    // and reverse the warning's text.
    out.push_back({limit.code, names, limit.limit, value, limit.message});
    return true;
}

std::string warning_text(const model_warning& w) {
    std::string names;
    for (const auto& n : w.inputs)
        names += (names.empty() ? "" : ", ") + n;
    return w.code + " (" + names + "): " + short_number(w.value) + " against " + short_number(w.limit) + ". " +
           w.message;
}

std::string limit_text(const envelope_limit& l) {
    return l.code + ": " + l.quantity + (l.upper ? " <= " : " >= ") + short_number(l.limit) + ". " + l.source;
}

}  // namespace miran::numeric
