// Conversion of 8-bit pictures to ARGB8888 for the presenter, row by row where they changed.
#include "compat/sdl/present_conversion.h"

#include <cstring>

namespace sdl {

namespace {

void ConvertRow(const BYTE* __restrict in, std::uint32_t* __restrict out, int width, const std::uint32_t* colours)
{
    for (int x = 0; x < width; ++x)
        out[x] = colours[in[x]];
}

} // namespace

PresentConversion::PresentConversion(int width, int height)
    : width_(width)
    , height_(height)
    , shown_(static_cast<std::size_t>(width) * height)
    , argb_(static_cast<std::size_t>(width) * height)
{
}

RowSpan PresentConversion::Update(const BYTE* pixels, LONG pitch, const PALETTEENTRY* palette)
{
    std::uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i] = 0xFF000000u | std::uint32_t { palette[i].peRed } << 16 | std::uint32_t { palette[i].peGreen } << 8
            | palette[i].peBlue;
    }
    // Every pixel's colour may have moved with the palette, so then no row can be skipped.
    const bool whole = fresh_ || std::memcmp(colours, colours_, sizeof colours) != 0;
    fresh_ = false;
    std::memcpy(colours_, colours, sizeof colours);
    RowSpan changed { 0, 0 };
    for (int y = 0; y < height_; ++y) {
        const BYTE* in = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
        BYTE* kept = shown_.data() + static_cast<std::size_t>(y) * width_;
        if (!whole && std::memcmp(in, kept, width_) == 0)
            continue;
        std::memcpy(kept, in, width_);
        ConvertRow(kept, argb_.data() + static_cast<std::size_t>(y) * width_, width_, colours);
        if (changed.first == changed.last)
            changed.first = y;
        changed.last = y + 1;
    }
    return changed;
}

} // namespace sdl
