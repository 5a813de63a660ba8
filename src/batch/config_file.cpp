/*
 * Reads a parameter file, JSON or TOML, into one flat list of entries, each with a section, a name
 * and its values as text. read_config_file loads the file under a size cap and picks the reader by
 * its first character that is not blank. JSON goes through read_json, which turns values to text
 * with scalar_text; the rest goes to CLI11's reader. On failure the list may already hold entries
 * read before the error, so it is to be used only after true.
 */
#include "batch/config_file.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <sstream>

#include "batch/request.h"
#include "batch/writers.h"
#include "files/files.h"

namespace miran::batch {

using files::file_default_cap;

namespace {

// Null, objects and arrays return false and leave out as it was.
bool scalar_text(const nlohmann::ordered_json& v, std::string& out) {
    if (v.is_string()) {
        out = v.get<std::string>();
    } else if (v.is_boolean()) {
        out = v.get<bool>() ? "true" : "false";
    } else if (v.is_number_integer()) {
        // Tested before is_number, which is true for integers too, so that 3 does not take the way
        // through a double.
        out = std::to_string(v.get<long long>());
    } else if (v.is_number()) {
        out = number_text(v.get<double>(), false);
    } else {
        return false;
    }
    return true;
}

bool read_json(const std::string& text, std::vector<config_entry>& entries, std::string& error) {
    // With exceptions turned off, a syntax error comes back as a discarded value.
    const auto j = nlohmann::ordered_json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "is not a JSON object";
        return false;
    }
    auto add = [&](const std::string& section, const std::string& key, const nlohmann::ordered_json& v) {
        // The entry is stored only once all its values are converted; an empty list gives an entry
        // without values.
        config_entry e{section, key, {}};
        std::string t;
        if (v.is_array()) {
            for (const auto& x : v) {
                if (!scalar_text(x, t)) return false;
                e.values.push_back(t);
            }
        } else if (scalar_text(v, t)) {
            e.values.push_back(t);
        } else {
            return false;
        }
        entries.push_back(std::move(e));
        return true;
    };
    for (const auto& [key, v] : j.items()) {
        // {"a": {"b": [1, 2]}} gives section "a", name "b" and values "1" and "2". After a first
        // failure the rest of that object is skipped, while entries already added stay.
        bool ok = true;
        if (v.is_object()) {
            for (const auto& [inner, w] : v.items())
                ok = ok && add(key, inner, w);
        } else {
            ok = add("", key, v);
        }
        // A result's tables (and warnings) hold objects two deep: the caller passes over them.
        if (!ok && key != "outputs" && key != "tables" && key != "warnings") {
            error = "\"" + key + "\" holds a value that is no text, number, true/false or list of them";
            return false;
        }
    }
    return true;
}

}  // namespace

bool read_config_file(const std::string& path, std::vector<config_entry>& entries, std::string& error) {
    entries.clear();
    std::string t;
    if (!read_capped_file(path, "a parameter file", file_default_cap, t, error)) return false;
    // A blank or empty file has no first character and goes to the TOML reader.
    const size_t first = t.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && t[first] == '{') {
        if (read_json(t, entries, error)) return true;
        error = path + ": " + error;
        return false;
    }
    try {
        std::istringstream in(t);
        for (auto& item : CLI::ConfigTOML().from_config(in)) {
            // CLI11 marks where a section opens and closes with these names.
            if (item.name == "++" || item.name == "--") continue;
            std::string section;
            for (const auto& p : item.parents)
                section += (section.empty() ? "" : ".") + p;
            // Nested sections are joined by dots: parents a and b give "a.b".
            entries.push_back({section, item.name, item.inputs});
        }
    } catch (const CLI::Error& e) {
        error = path + ": " + e.what();
        return false;
    }
    return true;
}

}  // namespace miran::batch
