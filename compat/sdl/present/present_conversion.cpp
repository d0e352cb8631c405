// Conversion of 8-bit pictures to ARGB8888 for the presenter, row by row where they changed.
#include "compat/sdl/present/present_conversion.h"

#include <cstdint>
#include <cstring>

#include "compat/widest_vectors.h"

namespace sdl {

namespace {

ZU5_ON_A_CACHE_LINE ZU5_WIDEST_VECTORS void ConvertRow(
    const BYTE* __restrict in, std::uint32_t* __restrict out, int width, const std::uint32_t* colours)
{
    for (int x = 0; x < width; ++x)
        out[x] = colours[in[x]];
}

// The first index at which the rows differ; they differ somewhere. Compared eight bytes at a time.
ZU5_ON_A_CACHE_LINE int FirstDifference(const BYTE* a, const BYTE* b, int width)
{
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        std::uint64_t left, right;
        std::memcpy(&left, a + x, 8);
        std::memcpy(&right, b + x, 8);
        if (left != right)
            break;
    }
    while (a[x] == b[x])
        ++x;
    return x;
}

// One past the last index at which the rows differ; the rows differ somewhere.
ZU5_ON_A_CACHE_LINE int LastDifference(const BYTE* a, const BYTE* b, int width)
{
    int x = width;
    for (; x >= 8; x -= 8) {
        std::uint64_t left, right;
        std::memcpy(&left, a + x - 8, 8);
        std::memcpy(&right, b + x - 8, 8);
        if (left != right)
            break;
    }
    while (a[x - 1] == b[x - 1])
        --x;
    return x;
}

} // namespace

PresentConversion::PresentConversion(int width, int height)
    : width_(width)
    , height_(height)
    , shown_(static_cast<std::size_t>(width) * height)
    , argb_(static_cast<std::size_t>(width) * height)
    , changed_(static_cast<std::size_t>(height), ColumnSpan { 0, 0 })
{
}

ZU5_ON_A_CACHE_LINE RowSpan PresentConversion::Update(const BYTE* pixels, LONG pitch, const PALETTEENTRY* palette)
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
        std::uint32_t* out = argb_.data() + static_cast<std::size_t>(y) * width_;
        int left = 0;
        int right = width_;
        if (!whole) {
            // Moving sprites change a few columns of a few rows; only those columns are converted.
            if (std::memcmp(in, kept, width_) == 0) {
                changed_[static_cast<std::size_t>(y)] = { 0, 0 };
                continue;
            }
            left = FirstDifference(in, kept, width_);
            right = LastDifference(in, kept, width_);
        }
        std::memcpy(kept + left, in + left, right - left);
        if (keepArgb_)
            ConvertRow(kept + left, out + left, right - left, colours);
        changed_[static_cast<std::size_t>(y)] = { left, right };
        if (changed.first == changed.last)
            changed.first = y;
        changed.last = y + 1;
    }
    return changed;
}

} // namespace sdl
