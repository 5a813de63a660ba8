#pragma once
// A Touchstone 1.x one-port reader written from the format's own description, for
// reading back what the batch mode writes: "!" starts a comment anywhere on a line;
// the option line "# [unit] [parameter] [format] [R n]" may give its words in any order
// and case, each defaulting (GHZ, S, MA, R 50); data lines hold the frequency and one
// pair per port in that format (RI real/imaginary, MA magnitude/angle in degrees,
// DB dB magnitude/angle).
#include <cctype>
#include <cmath>
#include <complex>
#include <sstream>
#include <string>
#include <vector>

struct touchstone_data {
    double z0_ohm = 50;
    std::vector<double> freq_hz;
    std::vector<std::complex<double>> s11;
    std::vector<std::string> comments;
    std::string error;  // empty when the text read as a one-port file
};

inline touchstone_data read_touchstone_s1p(const std::string& text) {
    touchstone_data d;
    double unit = 1e9;
    std::string format = "MA";
    bool option_seen = false;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t bang = line.find('!');
        if (bang != std::string::npos) {
            d.comments.push_back(line.substr(bang + 1));
            line.erase(bang);
        }
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        if (first[0] == '#') {
            if (option_seen) continue;  // only the first option line counts
            option_seen = true;
            std::string w = first.substr(1);
            do {
                for (char& c : w)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                if (w == "HZ")
                    unit = 1;
                else if (w == "KHZ")
                    unit = 1e3;
                else if (w == "MHZ")
                    unit = 1e6;
                else if (w == "GHZ")
                    unit = 1e9;
                else if (w == "RI" || w == "MA" || w == "DB")
                    format = w;
                else if (w == "R") {
                    if (!(words >> d.z0_ohm)) d.error = "R without a value";
                } else if (w == "S") {
                } else if (!w.empty())
                    d.error = "not a one-port S file: " + w;
            } while (words >> w);
            continue;
        }
        double f = 0, a = 0, b = 0;
        std::istringstream nums(line);
        if (!(nums >> f >> a >> b)) {
            d.error = "a data line without three numbers: " + line;
            continue;
        }
        double extra;
        if (nums >> extra) d.error = "more than one port on a line: " + line;
        std::complex<double> s;
        if (format == "RI")
            s = {a, b};
        else if (format == "MA")
            s = std::polar(a, b * M_PI / 180);
        else
            s = std::polar(std::pow(10.0, a / 20), b * M_PI / 180);
        d.freq_hz.push_back(f * unit);
        d.s11.push_back(s);
    }
    return d;
}
