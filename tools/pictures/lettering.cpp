// Lays out and rasterizes text with FreeType's grayscale renderer and kerning.
#include "tools/pictures/lettering.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <vector>

// Turns a UTF-8 string into a plane of coverage. Open must succeed, once, before Render, which
// uses the face without testing it; Handles keeps the FreeType library and face until the
// destructor releases them. Render works in two passes: it rasterizes and stores each glyph while
// moving a fractional pen, then sizes the plane from what it collected and adds the glyphs in.
// Although const, Render changes the face's size and glyph slot, so one Typeface cannot render on
// two threads at once.
struct Typeface::Handles {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

Typeface::Typeface() : handles(new Handles) {}

// The face goes before the library that it belongs to. The null tests cover a Typeface that was
// never opened or whose Open failed halfway.
Typeface::~Typeface()
{
    if (handles->face != nullptr) {
        FT_Done_Face(handles->face);
    }
    if (handles->library != nullptr) {
        FT_Done_FreeType(handles->library);
    }
}

bool Typeface::Open(const std::string& path, std::string& error)
{
    if (FT_Init_FreeType(&handles->library) != 0) {
        error = "FreeType cannot be started";
        return false;
    }
    if (FT_New_Face(handles->library, path.c_str(), 0, &handles->face) != 0) {
        error = "font " + path + " cannot be opened (install fonts-dejavu-core)";
        return false;
    }
    return true;
}

TextPlane Typeface::Render(const std::string& text, int pixelSize, float tracking, int margin) const
{
    FT_Face face = handles->face;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));

    // A face has a single glyph slot that the next load overwrites, so each bitmap is copied out.
    struct Placed {
        std::vector<unsigned char> bitmap;
        int width;
        int rows;
        int left;
        int top;
    };
    std::vector<Placed> glyphs;
    float pen = 0;
    int ascent = 0;
    int descent = 0;
    FT_UInt previous = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        // UTF-8 of up to two bytes is enough for the lettering's middle dots.
        unsigned long code = static_cast<unsigned char>(text[k]);
        // The middle dot arrives as C2 B7: (2 << 6) | 0x37 gives code B7. Bytes of longer
        // sequences are looked up one at a time.
        if ((code & 0xE0) == 0xC0 && k + 1 < text.size()) {
            code = ((code & 0x1F) << 6) | (static_cast<unsigned char>(text[++k]) & 0x3F);
        }
        const FT_UInt glyph = FT_Get_Char_Index(face, code);
        if (previous != 0 && glyph != 0 && FT_HAS_KERNING(face)) {
            FT_Vector kerning;
            FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &kerning);
            // Kerning comes in 64ths of a pixel, so -32 moves the pen back by half a pixel.
            pen += kerning.x / 64.0f;
        }
        // Light hinting keeps the letters' own spacing; each is rendered at its fractional pen position.
        if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) {
            // A glyph that fails to load or render is left out: its advance is not added, and
            // previous stays at the last letter drawn.
            continue;
        }
        const FT_GlyphSlot slot = face->glyph;
        const float whole = std::floor(pen);
        // A pen at 10.3 draws at column 10 with the outline moved by 19/64 of a pixel.
        FT_Outline_Translate(&slot->outline, static_cast<FT_Pos>(std::lround((pen - whole) * 64)), 0);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
            continue;
        }
        Placed placed;
        placed.width = static_cast<int>(slot->bitmap.width);
        placed.rows = static_cast<int>(slot->bitmap.rows);
        placed.left = static_cast<int>(whole) + slot->bitmap_left;
        placed.top = slot->bitmap_top;
        placed.bitmap.resize(static_cast<std::size_t>(placed.width) * placed.rows);
        for (int y = 0; y < placed.rows; ++y) {
            // Pitch is the distance in bytes between rows and can exceed the width, so rows are
            // copied singly.
            const unsigned char* row = slot->bitmap.buffer + static_cast<std::ptrdiff_t>(y) * slot->bitmap.pitch;
            std::copy(row, row + placed.width, placed.bitmap.begin() + static_cast<std::ptrdiff_t>(y) * placed.width);
        }
        ascent = std::max(ascent, placed.top);
        // A glyph of 12 rows with its top 9 above the baseline reaches 3 rows below it.
        descent = std::max(descent, placed.rows - placed.top);
        glyphs.push_back(std::move(placed));
        // The linear advance is the unhinted one in 16.16 fixed point, which keeps the spacing
        // fractional.
        pen += slot->linearHoriAdvance / 65536.0f + tracking;
        previous = glyph;
    }
    const int inkRight = glyphs.empty() ? 0 : glyphs.back().left + glyphs.back().width;
    int width = static_cast<int>(std::ceil(pen));
    for (const Placed& g : glyphs) {
        width = std::max(width, g.left + g.width);
    }
    TextPlane result;
    result.coverage = Plane(width + 2 * margin, ascent + descent + 2 * margin);
    result.baseline = margin + ascent;
    // The tracking added after the last letter is taken off again, but the advance never ends
    // short of that letter's ink. With no glyphs and positive tracking it is 0.
    result.advance = std::max(inkRight, static_cast<int>(std::lround(pen - tracking)));
    for (const Placed& g : glyphs) {
        for (int y = 0; y < g.rows; ++y) {
            for (int x = 0; x < g.width; ++x) {
                const int px = margin + g.left + x;
                // A glyph's top counts upwards from the baseline while plane rows count downwards,
                // hence the subtraction.
                const int py = result.baseline - g.top + y;
                if (px >= 0 && px < result.coverage.width) {
                    float& cell = result.coverage.At(px, py);
                    // Neighbouring glyphs may overlap; their coverages add up, capped at 1.
                    cell = std::min(1.0f, cell + g.bitmap[static_cast<std::size_t>(y) * g.width + x] / 255.0f);
                }
            }
        }
    }
    return result;
}

Plane TurnAnticlockwise(const Plane& plane)
{
    Plane turned(plane.height, plane.width);
    for (int y = 0; y < turned.height; ++y) {
        for (int x = 0; x < turned.width; ++x) {
            // The source's right end becomes the top row: in a plane 3 wide, pixel (2, 0) moves to
            // (0, 0).
            turned.At(x, y) = plane.At(plane.width - 1 - y, x);
        }
    }
    return turned;
}
