/*
 * Splits catalogue names at '_' and '-' and rebuilds them: an output with the word "re" is paired
 * with its "im" twin under a name without that word, and a name can become a capitalised type
 * name. Pairs hold indices into the caller's list, so they are valid only while its order stands.
 */
#include "python/python_names.h"

#include <algorithm>
#include <cctype>

namespace miran::python {

using numeric::output_desc;

namespace {

std::vector<std::string> words_of(std::string_view name) {
    std::vector<std::string> words(1);
    for (char c : name) {
        if (c == '_' || c == '-')
            words.emplace_back();
        else
            words.back() += c;
    }
    return words;
}

// Joins with '_' whatever the separator was, so a twin spelt with '-' is not found.
std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words)
        out += (out.empty() ? "" : "_") + w;
    return out;
}

}  // namespace

std::vector<complex_pair> complex_pairs(const std::vector<output_desc>& outputs) {
    std::vector<complex_pair> pairs;
    auto position = [&outputs](const std::string& name) {
        for (size_t i = 0; i < outputs.size(); ++i)
            if (outputs[i].name == name) return i;
        return outputs.size();
    };
    for (size_t re = 0; re < outputs.size(); ++re) {
        std::vector<std::string> words = words_of(outputs[re].name);
        // Whole words are compared, so "freq" does not match, and only the first "re" is swapped.
        const auto at = std::find(words.begin(), words.end(), "re");
        if (at == words.end()) continue;
        *at = "im";
        const size_t im = position(joined(words));
        if (im == outputs.size() || outputs[im].unit != outputs[re].unit) continue;
        // An output called just "re" has no words left after this and gets no pair.
        words.erase(at);
        std::string name = joined(words);
        // A name the catalogue already uses keeps its meaning.
        if (words.empty() || position(name) != outputs.size()) continue;
        pairs.push_back({re, im, std::move(name)});
    }
    return pairs;
}

std::string camel_name(std::string_view name) {
    std::string out;
    for (auto w : words_of(name)) {
        if (w.empty()) continue;
        w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
        out += w;
    }
    return out;
}

}  // namespace miran::python
