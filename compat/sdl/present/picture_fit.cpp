// The fit of the picture into the window and its nearest sampling, row by row.
#include "compat/sdl/present/picture_fit.h"

#include <algorithm>
#include <cmath>

#include "compat/widest_vectors.h"

namespace sdl {

namespace {

ZU5_WIDEST_VECTORS void SampleRow(
    const std::uint32_t* __restrict in, std::uint32_t* __restrict out, const int* __restrict columns, int count)
{
    for (int x = 0; x < count; ++x)
        out[x] = in[columns[x]];
}

// A plain loop, which the compiler vectorizes, rather than memcpy: for rows of a window's width the library takes a
// string move that measured slower here.
ZU5_WIDEST_VECTORS void CopyRow(
    const std::uint32_t* __restrict in, std::uint32_t* __restrict out, int count)
{
    for (int x = 0; x < count; ++x)
        out[x] = in[x];
}

ZU5_WIDEST_VECTORS void ColourRow(
    const BYTE* __restrict in, std::uint32_t* __restrict out, int count, const std::uint32_t* __restrict colours)
{
    for (int x = 0; x < count; ++x)
        out[x] = colours[in[x]];
}

} // namespace

PictureFit::PictureFit(int pictureWidth, int pictureHeight)
    : pictureWidth_(pictureWidth)
    , pictureHeight_(pictureHeight)
{
    Resize(pictureWidth, pictureHeight);
}

void PictureFit::Resize(int width, int height)
{
    // The same fit as SDL's renderer makes for a logical size, so that the picture and the pointer agree with it.
    if (width < 1 || height < 1) {
        width = 1;
        height = 1;
    }
    const float want = static_cast<float>(pictureWidth_) / pictureHeight_;
    const float real = static_cast<float>(width) / height;
    if (std::fabs(want - real) < 0.0001f) {
        scale_ = static_cast<float>(width) / pictureWidth_;
        area_ = { 0, 0, width, height };
    } else if (want > real) {
        scale_ = static_cast<float>(width) / pictureWidth_;
        const int shown = static_cast<int>(std::floor(pictureHeight_ * scale_));
        area_ = { 0, (height - shown) / 2, width, shown };
    } else {
        scale_ = static_cast<float>(height) / pictureHeight_;
        const int shown = static_cast<int>(std::floor(pictureWidth_ * scale_));
        area_ = { (width - shown) / 2, 0, shown, height };
    }
    // Each window pixel takes the picture pixel under its centre.
    columns_.resize(static_cast<std::size_t>(area_.w));
    for (int x = 0; x < area_.w; ++x)
        columns_[x] = static_cast<int>((2LL * x + 1) * pictureWidth_ / (2LL * area_.w));
    rows_.resize(static_cast<std::size_t>(area_.h));
    for (int y = 0; y < area_.h; ++y)
        rows_[y] = static_cast<int>((2LL * y + 1) * pictureHeight_ / (2LL * area_.h));
    rowColours_.resize(static_cast<std::size_t>(pictureWidth_));
    firstColumn_.resize(static_cast<std::size_t>(pictureWidth_) + 1);
    int x = 0;
    for (int c = 0; c <= pictureWidth_; ++c) {
        while (x < area_.w && columns_[x] < c)
            ++x;
        firstColumn_[c] = x;
    }
}

void PictureFit::ToPicture(int& x, int& y) const
{
    x = static_cast<int>((x - area_.x) / scale_);
    y = static_cast<int>((y - area_.y) / scale_);
}

int PictureFit::Draw(
    const PresentConversion& picture, bool all, std::uint32_t* window, int pitch, SDL_Rect* rects, int capacity) const
{
    if (all) {
        const ColumnSpan whole { 0, pictureWidth_ };
        return DrawChanged(
            picture, [whole](int) { return whole; }, window, pitch, rects, capacity);
    }
    return DrawChanged(
        picture, [&picture](int row) { return picture.Changed(row); }, window, pitch, rects, capacity);
}

int PictureFit::Draw(const PresentConversion& picture, const ColumnSpan* changed, std::uint32_t* window, int pitch,
    SDL_Rect* rects, int capacity) const
{
    return DrawChanged(
        picture, [changed](int row) { return changed[row]; }, window, pitch, rects, capacity);
}

template <typename ChangedOf>
int PictureFit::DrawChanged(const PresentConversion& picture, ChangedOf changedOf, std::uint32_t* window, int pitch,
    SDL_Rect* rects, int capacity) const
{
    int count = 0;
    bool open = false; // whether the last rectangle reaches the row above
    for (int y = 0; y < area_.h; ++y) {
        const int row = rows_[y];
        const ColumnSpan changed = changedOf(row);
        const int left = firstColumn_[changed.first];
        const int right = firstColumn_[changed.last];
        if (changed.first == changed.last || left == right) {
            open = false;
            continue;
        }
        std::uint32_t* out = window + static_cast<std::ptrdiff_t>(area_.y + y) * pitch + area_.x;
        // A picture row shown on several window rows is sampled once; the rows under it copy the one above, whose
        // columns, from the same picture row, changed alike.
        if (y > 0 && rows_[y - 1] == row) {
            CopyRow(out - pitch + left, out + left, right - left);
        } else if (area_.w == pictureWidth_) {
            ColourRow(picture.Indices(row) + left, out + left, right - left, picture.Colours());
        } else {
            // The changed columns through the colours once, into a row that stays in the cache, then sampled from it.
            ColourRow(picture.Indices(row) + changed.first, rowColours_.data() + changed.first,
                changed.last - changed.first, picture.Colours());
            SampleRow(rowColours_.data(), out + left, columns_.data() + left, right - left);
        }
        const int windowLeft = area_.x + left;
        const int windowRight = area_.x + right;
        // Rows drawn one after another share a rectangle; past the capacity the last one takes in all the rest.
        if (open || count == capacity) {
            SDL_Rect& last = rects[count - 1];
            const int lastRight = last.x + last.w;
            last.x = std::min(last.x, windowLeft);
            last.w = std::max(lastRight, windowRight) - last.x;
            last.h = area_.y + y + 1 - last.y;
        } else {
            rects[count++] = { windowLeft, area_.y + y, windowRight - windowLeft, 1 };
        }
        open = true;
    }
    return count;
}

} // namespace sdl
