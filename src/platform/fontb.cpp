// The bitmap-font toolkit over FreeType's Windows font driver: each font of a
// .FON file is one face; glyphs are rendered once and drawn as attributes.
#include "platform/fontb.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/display.h"
#include "files/files.h"
#include "platform/platform_internal.h"

namespace miran::platform {

using files::file_find_data;

namespace {

// One character rendered to a byte-per-pixel bitmap. `left` and `top` place it relative to the pen
// and the baseline, while `advance` is how far the pen moves afterwards. A slot whose `ready` is
// still false has no picture in this font.
struct glyph {
    bool ready = false;
    bool from_cell_font = false;
    int width = 0, rows = 0, left = 0, top = 0, advance = 0;
    std::vector<uint8_t> bits;  // one byte a pixel
};

// One face of a font file, with glyphs indexed by ANSI code. Text bytes are code page 437 and must
// pass through ansi_code before they index this array.
struct font {
    int height = 0;
    int ascent = 0;
    std::array<glyph, 256> glyphs;
};

struct toolkit {
    FT_Library library = nullptr;
    int max_registered = 4;
    int max_loaded = 3;
    std::vector<font> registered;
    // Indices rather than pointers, so they stay valid when registering more fonts makes
    // `registered` reallocate.
    std::vector<size_t> loaded;  // indices into registered
    int current = 0;             // index into loaded
    int colour = 15;
    int error = 0;
    // While this is false, to_pixel leaves the mapping to the display's own coordinates and the
    // window and view fields below are not used.
    bool has_window = false;
    float wx1 = 0, wy1 = 0, wx2 = 1, wy2 = 1;
    bool y_down = true;
    int vx1 = 0, vy1 = 0, vx2 = screen_width - 1, vy2 = screen_height - 1;
};

toolkit& tk() {
    static toolkit t;
    return t;
}

// Code page 437 to the ANSI code the fonts are indexed by; 0 when there is none.
unsigned char ansi_code(unsigned char c) {
    // Printable ASCII maps to itself. Accented letters go through Unicode: byte 0x81 is U+00FC,
    // which gives slot 0xFC. Box-drawing characters lie above U+00FF, so they return 0 and
    // glyph_for takes the cell font.
    char32_t u = cp437_to_unicode(c);
    if (c >= 32 && c < 127) return c;
    if (u >= 0xA0 && u <= 0xFF) return static_cast<unsigned char>(u);
    return 0;
}

// Renders every glyph of the face now, so a font needs FreeType only while it registers.
bool read_face(FT_Face face, font& f) {
    if (face->num_fixed_sizes < 1 || FT_Select_Size(face, 0) != 0) return false;
    // Character codes are looked up through the face's first charmap, not the one FreeType
    // selected on opening.
    if (face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);
    // FreeType metrics are in 1/64 pixel, so the shift by 6 gives whole pixels: 704 becomes 11.
    f.ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    f.height = face->available_sizes[0].height;
    if (f.height <= 0 || f.height > 200) return false;
    int found = 0;
    for (int code = 32; code < 256; ++code) {
        FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
        // Index 0 is FreeType's missing glyph. The slot stays not ready, which makes glyph_for
        // fall back to the cell font instead of drawing a placeholder box.
        if (index == 0) continue;
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO) != 0) continue;
        // The slot belongs to the face and is overwritten by the next FT_Load_Glyph, so the bitmap
        // has to be copied out here.
        FT_GlyphSlot slot = face->glyph;
        glyph& g = f.glyphs[static_cast<size_t>(code)];
        g.width = static_cast<int>(slot->bitmap.width);
        g.rows = static_cast<int>(slot->bitmap.rows);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.advance = static_cast<int>(slot->advance.x >> 6);
        g.bits.assign(static_cast<size_t>(g.width * g.rows), 0);
        for (int r = 0; r < g.rows; ++r) {
            // Rows are stepped by `pitch`, the byte length of a stored row, because rows can be
            // padded beyond the glyph's width. In a mono bitmap the leftmost pixel is the top bit:
            // x = 10 reads byte 1, bit 5.
            const unsigned char* row = slot->bitmap.buffer + r * slot->bitmap.pitch;
            for (int x = 0; x < g.width; ++x)
                g.bits[static_cast<size_t>(r * g.width + x)] =
                    slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x] > 127;
        }
        g.ready = true;
        ++found;
    }
    return found > 0;
}

// Characters the font lacks are drawn with the cell font.
const glyph& glyph_for(font& f, unsigned char c) {
    unsigned char a = ansi_code(c);
    if (a != 0 && f.glyphs[a].ready) return f.glyphs[a];
    // The fallback glyphs are built on first use and shared by all fonts, since they depend on
    // none. They are indexed by the code page 437 byte `c`, not by the ANSI code.
    static std::array<glyph, 256> cell;
    glyph& g = cell[c];
    if (!g.ready) {
        g.ready = true;
        g.from_cell_font = true;
        g.width = cell_width;
        g.rows = cell_height;
        g.advance = cell_width;
        g.bits.assign(static_cast<size_t>(cell_width * cell_height), 0);
        for (int r = 0; r < cell_height; ++r)
            for (int x = 0; x < cell_width; ++x)
                g.bits[static_cast<size_t>(r * cell_width + x)] = (cell_font_8x14[c][r] >> (7 - x)) & 1;
    }
    return g;
}

// Null until font_load has succeeded. The pointer goes into `registered`, so it must not be kept
// across a call that registers fonts.
font* current_font() {
    toolkit& t = tk();
    if (t.loaded.empty()) return nullptr;
    return &t.registered[t.loaded[static_cast<size_t>(t.current)]];
}

void to_pixel(float x, float y, int& px, int& py) {
    const toolkit& t = tk();
    if (!t.has_window) {
        display_to_pixel(x, y, px, py);
        return;
    }
    // Pixels per window unit. A window from 0 to 1 over a view from 0 to 639 gives 639, so x = 0.5
    // becomes 319.5 and rounds to pixel 320. font_set_window refuses equal corners, which keeps
    // the divisors from being zero.
    double sx = (t.vx2 - t.vx1) / (static_cast<double>(t.wx2) - t.wx1);
    double sy = (t.vy2 - t.vy1) / (static_cast<double>(t.wy2) - t.wy1);
    // Clamping comes before the cast because converting a double outside the range of int is
    // undefined. Infinite or NaN results are sent to -100000, far off the screen.
    auto whole = [](double v) { return static_cast<int>(std::clamp(std::floor(v + 0.5), -100000.0, 100000.0)); };
    double fx = (x - t.wx1) * sx, fy = (y - t.wy1) * sy;
    px = t.vx1 + (std::isfinite(fx) ? whole(fx) : -100000);
    int dy = std::isfinite(fy) ? whole(fy) : -100000;
    // With y growing upward the offset is taken from the bottom edge of the view, so the window's
    // lowest y lands on vy2.
    py = t.y_down ? t.vy1 + dy : t.vy2 - dy;
}
}  // namespace

// Both limits are at least 1. Lowering one drops nothing already held; it only counts at the next
// registration or load.
void font_set_limits(int max_registered, int max_loaded) {
    toolkit& t = tk();
    t.max_registered = std::max(1, max_registered);
    t.max_loaded = std::max(1, max_loaded);
}

int font_register_file(const std::string& file_name) {
    toolkit& t = tk();
    t.error = 0;
    auto path = file_find_data(file_name);
    // FreeType is started by the first registration that finds its file, and the library handle is
    // kept for later calls.
    if (!path || (!t.library && FT_Init_FreeType(&t.library) != 0)) {
        if (t.registered.empty()) t.error = 8;
        return 0;
    }
    // A face index of -1 opens the file just to learn how many faces it holds.
    FT_Face probe = nullptr;
    if (FT_New_Face(t.library, path->c_str(), -1, &probe) != 0) {
        if (t.registered.empty()) t.error = 8;
        return 0;
    }
    long faces = probe->num_faces;
    FT_Done_Face(probe);
    // A damaged file is refused whole: a font set with holes would shift the
    // numbers the program loads its fonts by.
    std::vector<font> found;
    // Every face is read, also those beyond the limit, so that damage anywhere refuses the file.
    for (long i = 0; i < faces; ++i) {
        FT_Face face = nullptr;
        if (FT_New_Face(t.library, path->c_str(), i, &face) != 0) {
            found.clear();
            break;
        }
        font f;
        bool ok = read_face(face, f);
        FT_Done_Face(face);
        if (!ok) {
            found.clear();
            break;
        }
        found.push_back(std::move(f));
    }
    int count = 0;
    // Fonts are appended in file order until the limit. With a limit of 4 and 3 already
    // registered, a file of two faces adds one and returns 1.
    for (font& f : found) {
        if (static_cast<int>(t.registered.size()) >= t.max_registered) break;
        t.registered.push_back(std::move(f));
        ++count;
    }
    if (t.registered.empty()) t.error = 8;
    return count;
}

int font_load(const std::string& list) {
    toolkit& t = tk();
    // The old selection goes first, so a failed load leaves no font loaded and the drawing calls
    // return 0.
    t.loaded.clear();
    t.current = 0;
    if (t.registered.empty()) {
        t.error = 8;
        return 0;
    }
    size_t i = 0;
    while (i < list.size() && static_cast<int>(t.loaded.size()) < t.max_loaded) {
        // Characters other than `n` are skipped, so separators are free. With 3 fonts registered,
        // "n2/n9/n3" loads indices 1 and 2, as n9 is out of range.
        if (list[i] == 'n' || list[i] == 'N') {
            size_t j = i + 1;
            int n = 0;
            bool digits = false;
            while (j < list.size() && list[j] >= '0' && list[j] <= '9') {
                n = n * 10 + (list[j] - '0');
                digits = true;
                ++j;
                // Stops before a long run of digits can overflow `n`; the digits left over are
                // skipped by the outer loop.
                if (n > 1000) break;
            }
            if (digits && n >= 1 && n <= static_cast<int>(t.registered.size()))
                t.loaded.push_back(static_cast<size_t>(n - 1));
            i = j;
        } else {
            ++i;
        }
    }
    t.error = t.loaded.empty() ? 8 : 0;
    return static_cast<int>(t.loaded.size());
}

int font_error() { return tk().error; }

void font_select(int n) {
    toolkit& t = tk();
    if (t.loaded.empty()) return;
    int count = static_cast<int>(t.loaded.size());
    // `n` counts from 1 in the order of the font_load list, not by registration number. With three
    // loaded, 0 selects the first and 7 the third.
    t.current = std::clamp(n, 1, count) - 1;
}

void font_set_colour(int c) { tk().colour = std::abs(c) & 15; }

void font_set_window(float x1, float y1, float x2, float y2, int screen_flag) {
    toolkit& t = tk();
    // A window without width or height is ignored and the previous one stays in force.
    if (x1 == x2 || y1 == y2) return;
    t.has_window = true;
    t.wx1 = std::min(x1, x2);
    t.wx2 = std::max(x1, x2);
    t.wy1 = std::min(y1, y2);
    t.wy2 = std::max(y1, y2);
    t.y_down = screen_flag != 0;
    // The window lies over the graphics view in force when it is declared.
    display_view_bounds(t.vx1, t.vy1, t.vx2, t.vy2);
}

int font_draw_text(float x, float y, const std::string& text) {
    font* f = current_font();
    if (!f) return 0;
    int px = 0, py = 0;
    to_pixel(x, y, px, py);
    int pen = px;
    int colour = tk().colour;
    for (char ch : text) {
        const glyph& g = glyph_for(*f, static_cast<unsigned char>(ch));
        int gx = pen + g.left;
        // Font glyphs hang from a common baseline `ascent` rows below py. Cell glyphs have no
        // baseline data and are centred in the line: a 14-row cell in a 20-row font starts 3 rows
        // down.
        int gy = g.from_cell_font ? py + std::max(0, (f->height - cell_height) / 2) : py + f->ascent - g.top;
        for (int r = 0; r < g.rows; ++r)
            for (int c = 0; c < g.width; ++c)
                if (g.bits[static_cast<size_t>(r * g.width + c)]) display_pset_pixel(gx + c, gy + r, colour);
        pen += g.advance;
    }
    return pen - px;
}

// Adds up the same advances font_draw_text moves its pen by, so the two results agree for the same
// text and font.
int font_text_width(const std::string& text) {
    font* f = current_font();
    if (!f) return 0;
    int w = 0;
    for (char ch : text)
        w += glyph_for(*f, static_cast<unsigned char>(ch)).advance;
    return w;
}

int font_height() {
    font* f = current_font();
    return f ? f->height : 0;
}

// Limits, colour, window and the FreeType library are kept; only the fonts, the selection and the
// error are cleared.
void font_reset_for_tests() {
    toolkit& t = tk();
    t.registered.clear();
    t.loaded.clear();
    t.current = 0;
    t.error = 0;
}

}  // namespace miran::platform
