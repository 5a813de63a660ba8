// Key scripts come from the user's command line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"

using namespace miran::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<script_item> items;
    std::string error;
    if (parse_key_script(text, items, error)) {
        for (const auto& it : items)
            if (!it.snap && !it.close && (it.key.empty() || it.key.size() > 2)) __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();  // a refusal must say why
    }
    return 0;
}
