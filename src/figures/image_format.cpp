// Apart from the drawing, so that a program that draws nothing links no cairo for it.
#include <cctype>
#include <string>

#include "figures/figures.h"

namespace miran::figures {

bool image_format_for(const std::string& path, image_format& format) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = path.substr(dot + 1);
    for (char& ch : ext)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (ext == "png")
        format = image_format::png;
    else if (ext == "svg")
        format = image_format::svg;
    else if (ext == "pdf")
        format = image_format::pdf;
    else
        return false;
    return true;
}

}  // namespace miran::figures
