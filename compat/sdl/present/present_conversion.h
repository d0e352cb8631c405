// The presenter's picture in ARGB8888, brought up to date from each 8-bit picture and its palette by converting only
// the rows that changed.
#ifndef ZU5_COMPAT_SDL_PRESENT_PRESENT_CONVERSION_H
#define ZU5_COMPAT_SDL_PRESENT_PRESENT_CONVERSION_H

#include <windows.h>

#include <cstdint>
#include <vector>

namespace sdl {

// Rows first to last - 1 of the picture; empty when first == last.
struct RowSpan {
    int first;
    int last;
};

// Columns first to last - 1 of one row; empty when first == last.
struct ColumnSpan {
    int first;
    int last;
};

class PresentConversion {
public:
    // Holds a picture of `width` x `height`; all memory is taken here, none by Update.
    PresentConversion(int width, int height);

    // Converts the rows of `pixels` (row r at pixels + r * pitch, at least width x height) that differ from the last
    // picture, or all of them when the palette's colours changed or on the first call; returns the rows it rewrote.
    RowSpan Update(const BYTE* pixels, LONG pitch, const PALETTEENTRY* palette);

    // Makes the next Update convert every row, for a display that holds none of them yet.
    void Invalidate() { fresh_ = true; }

    // Row r of the converted picture: `width` pixels of 0xAARRGGBB, opaque.
    const std::uint32_t* Row(int r) const { return argb_.data() + static_cast<std::size_t>(r) * width_; }
    // The columns of row r that the last Update rewrote.
    ColumnSpan Changed(int r) const { return changed_[static_cast<std::size_t>(r)]; }
    // Bytes from one converted row to the next.
    int Pitch() const { return width_ * 4; }

private:
    int width_;
    int height_;
    bool fresh_ = true;
    std::uint32_t colours_[256] = {};
    std::vector<BYTE> shown_;
    std::vector<std::uint32_t> argb_;
    std::vector<ColumnSpan> changed_;
};

} // namespace sdl

#endif
