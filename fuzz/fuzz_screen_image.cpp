// BAR.SCR and XHAIR.SCR: integers in free format, then the get/put layout.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "numeric/format.h"
#include "platform/display.h"

using namespace miran::numeric;
using namespace miran::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    free_format_reader reader(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<int16_t> words;
    float v = 0;
    // Reading stops at the first failed number or at 4096 words, which bounds the work for long
    // inputs.
    while (words.size() < 4096 && reader.next_number(v)) {
        // The range test comes before the cast, because converting a float that does not fit is
        // undefined. 12.7 becomes 12, while 40000 and NaN become 0.
        long w = (v > 32767.f || v < -32768.f || v != v) ? 0 : static_cast<long>(v);
        words.push_back(static_cast<int16_t>(w));
    }
    display_image image;
    if (display_image_from_words(words, image)) {
        // Negative sizes are ruled out first, since the casts would turn them into huge ones.
        if (image.width < 0 || image.height < 0 ||
            image.attrs.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
            __builtin_trap();
        display_graphics_mode();
        display_put(0, 0, image, put_mode::xor_);
        display_put(630, 340, image, put_mode::pset);
    }
    return 0;
}
