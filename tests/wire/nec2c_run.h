#pragma once
// Runs nec2c (Debian's NEC-2 in C, installed by scripts/setup.sh for the test build)
// on a deck and reads what the wire tests compare: the first source's impedance, the
// patterns' total gain and the power budget's efficiency.
#include <unistd.h>

#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

inline bool have_nec2c() { return std::system("command -v nec2c >/dev/null 2>&1") == 0; }

struct nec_result {
    std::complex<double> z;
    std::vector<double> elevation_deg, gain_dbi;  // the first RP card's cut
    std::vector<double> back_gain_dbi;            // the second's, where given
    double efficiency_percent = 0;
};

// Runs a deck (wires and cards after GE); the first source, the patterns' total gain.
inline nec_result run_nec2c(const std::string& deck) {
    const auto dir = std::filesystem::temp_directory_path() / ("miran-nec2c-run-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto in_path = dir / "deck.nec", out_path = dir / "deck.out";
    std::ofstream(in_path) << deck;
    const std::string cmd = "nec2c -i " + in_path.string() + " -o " + out_path.string() + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "nec2c is missing: scripts/setup.sh installs it for the test build";
    std::ifstream in(out_path);
    nec_result r;
    int patterns = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.find("ANTENNA INPUT PARAMETERS") != std::string::npos) {
            for (int skip = 0; skip < 3 && std::getline(in, line); ++skip) {}
            std::istringstream f(line);
            double tag = 0, seg = 0, v_re = 0, v_im = 0, i_re = 0, i_im = 0, z_re = 0, z_im = 0;
            f >> tag >> seg >> v_re >> v_im >> i_re >> i_im >> z_re >> z_im;
            r.z = {z_re, z_im};
        }
        if (line.find("EFFICIENCY") != std::string::npos && line.find('=') != std::string::npos)
            std::istringstream(line.substr(line.find('=') + 1)) >> r.efficiency_percent;
        if (line.find("RADIATION PATTERNS") != std::string::npos) {
            ++patterns;
            for (int skip = 0; skip < 5 && std::getline(in, line); ++skip) {}
            for (; !line.empty() && line.find_first_not_of(' ') != std::string::npos; std::getline(in, line)) {
                double theta = 0, phi = 0, vert = 0, hor = 0, total = 0;
                if (!(std::istringstream(line) >> theta >> phi >> vert >> hor >> total)) break;
                if (patterns == 1) {
                    r.elevation_deg.push_back(90 - theta);
                    r.gain_dbi.push_back(total);
                } else {
                    r.back_gain_dbi.push_back(total);
                }
            }
        }
    }
    std::filesystem::remove_all(dir);
    return r;
}
