#pragma once
// Small helpers the fuzz programs share: a private scratch folder as the current
// directory (the readers take file names), and writing the input there.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzz {

// Moves into a fresh folder under /tmp once per process.
inline void enter_scratch_dir() {
    static bool done = false;
    if (done) return;
    done = true;
    static char tmpl[] = "/tmp/miran-fuzz-XXXXXX";
    if (!::mkdtemp(tmpl) || ::chdir(tmpl) != 0) std::abort();
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(tmpl, ec);
    });
}

inline void write_file(const std::string& name, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

inline std::string join_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines)
        text += l + "\r\n";
    return text;
}

}  // namespace fuzz

// A broken property: say which, then abort so libFuzzer keeps the input.
#define FUZZ_REQUIRE(cond)                                                                                             \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond);                           \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)
