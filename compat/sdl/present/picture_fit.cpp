// The fit of the picture into the window and its nearest sampling, row by row.
#include "compat/sdl/present/picture_fit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "compat/widest_vectors.h"

namespace sdl {

namespace {

ZU5_WIDEST_VECTORS void SampleRow(
    const std::uint32_t* __restrict in, std::uint32_t* __restrict out, const int* __restrict columns, int count)
{
    for (int x = 0; x < count; ++x)
        out[x] = in[columns[x]];
}

// Rows longer than this are copied with stores that bypass the cache: a transition frame's window rows (up to 25 MB
// at 3840 x 2160) are written once and next read by the display, so reading each line in before writing it would only
// double the memory traffic.
constexpr int streamedRowBytes = 4096;

void CopyRow(const std::uint32_t* __restrict in, std::uint32_t* __restrict out, int count)
{
#if defined(__SSE2__)
    if (count * 4 >= streamedRowBytes) {
        // Up to the first 16-byte boundary of the target, then whole 16-byte stores, then the rest.
        int x = 0;
        while (x < count && (reinterpret_cast<std::uintptr_t>(out + x) & 15) != 0) {
            out[x] = in[x];
            ++x;
        }
        for (; x + 16 <= count; x += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x + 4));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x + 8));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x + 12));
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + x), a);
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + x + 4), b);
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + x + 8), c);
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + x + 12), d);
        }
        for (; x < count; ++x)
            out[x] = in[x];
        return;
    }
#endif
    std::memcpy(out, in, static_cast<std::size_t>(count) * 4);
}

// Stores that bypassed the cache are seen by the display's reads of the window only after a fence.
void FinishCopies()
{
#if defined(__SSE2__)
    _mm_sfence();
#endif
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
    firstRow_.resize(static_cast<std::size_t>(pictureHeight_) + 1);
    int y = 0;
    for (int r = 0; r <= pictureHeight_; ++r) {
        while (y < area_.h && rows_[y] < r)
            ++y;
        firstRow_[r] = y;
    }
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

bool JoinsRectangle(const SDL_Rect& open, int left, int right, int slack)
{
    const int unionWidth = std::max(open.x + open.w, right) - std::min(open.x, left);
    return unionWidth <= std::min(open.w, right - left) + slack;
}

int ChangedRectangles(const PresentConversion& picture, int width, int height, bool all, SDL_Rect* rects, int capacity)
{
    int count = 0;
    bool open = false; // whether the last rectangle reaches the row above
    for (int y = 0; y < height; ++y) {
        const ColumnSpan changed = all ? ColumnSpan { 0, width } : picture.Changed(y);
        if (changed.first == changed.last) {
            open = false;
            continue;
        }
        if ((open && JoinsRectangle(rects[count - 1], changed.first, changed.last, nearColumns)) || count == capacity) {
            SDL_Rect& last = rects[count - 1];
            const int lastRight = last.x + last.w;
            last.x = std::min(last.x, changed.first);
            last.w = std::max(lastRight, changed.last) - last.x;
            last.h = y + 1 - last.y;
        } else {
            rects[count++] = { changed.first, y, changed.last - changed.first, 1 };
        }
        open = true;
    }
    return count;
}

SDL_Rect PictureFit::Covering(const SDL_Rect& picture) const
{
    const int left = firstColumn_[std::clamp(picture.x, 0, pictureWidth_)];
    const int right = firstColumn_[std::clamp(picture.x + picture.w, 0, pictureWidth_)];
    const int top = firstRow_[std::clamp(picture.y, 0, pictureHeight_)];
    const int bottom = firstRow_[std::clamp(picture.y + picture.h, 0, pictureHeight_)];
    return { area_.x + left, area_.y + top, right - left, bottom - top };
}

template <typename ChangedOf>
int PictureFit::DrawChanged(const PresentConversion& picture, ChangedOf changedOf, std::uint32_t* window, int pitch,
    SDL_Rect* rects, int capacity) const
{
    int count = 0;
    bool open = false; // whether the last rectangle reaches the row above
    // Rows whose columns differ this much from the rectangle above start one of their own: the two spheres on rows
    // of their own are sent apart rather than with everything between them.
    const int slack = std::max(1, static_cast<int>(nearColumns * scale_));
    const std::uint32_t* sampled = nullptr; // the window row that the current picture row was sampled into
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
        // A picture row shown on several window rows is sampled once; the rows under it copy the first, which is still
        // in the cache and whose columns, from the same picture row, changed alike.
        if (y > 0 && rows_[y - 1] == row && sampled != nullptr) {
            CopyRow(sampled + left, out + left, right - left);
        } else if (area_.w == pictureWidth_) {
            ColourRow(picture.Indices(row) + left, out + left, right - left, picture.Colours());
            sampled = out;
        } else {
            // The changed columns through the colours once, into a row that stays in the cache, then sampled from it.
            ColourRow(picture.Indices(row) + changed.first, rowColours_.data() + changed.first,
                changed.last - changed.first, picture.Colours());
            SampleRow(rowColours_.data(), out + left, columns_.data() + left, right - left);
            sampled = out;
        }
        const int windowLeft = area_.x + left;
        const int windowRight = area_.x + right;
        // Rows drawn one after another share a rectangle while their columns nearly agree; past the capacity the last
        // one takes in all the rest.
        if ((open && JoinsRectangle(rects[count - 1], windowLeft, windowRight, slack)) || count == capacity) {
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
    FinishCopies();
    return count;
}

} // namespace sdl
