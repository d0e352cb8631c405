// The picture fitted into a window of any size: the largest rectangle of the picture's shape that fits, centred,
// sampled nearest, drawn row by row where the picture changed; and pointer positions taken back into the picture.
#ifndef ZU5_COMPAT_SDL_PRESENT_PICTURE_FIT_H
#define ZU5_COMPAT_SDL_PRESENT_PICTURE_FIT_H

#include <SDL_rect.h>

#include <cstdint>
#include <vector>

#include "compat/sdl/present/present_conversion.h"

namespace sdl {

// Picture columns by which a changed row may widen the rectangle above it and still join it.
constexpr int nearColumns = 16;

// Whether a row of changed columns left to right - 1 joins the rectangle `open` above it: when taking it in widens
// it by at most `slack` beyond the narrower of the two, so that a row spanning both spheres joins neither's.
bool JoinsRectangle(const SDL_Rect& open, int left, int right, int slack);

// Rectangles of the picture (`width` x `height`) that cover what its last Update rewrote, or all of it when `all`:
// rows one after another whose columns nearly agree share one. Writes at most `capacity` (at least one) and returns
// how many; past the capacity the last takes in all the rest.
int ChangedRectangles(const PresentConversion& picture, int width, int height, bool all, SDL_Rect* rects, int capacity);

class PictureFit {
public:
    PictureFit(int pictureWidth, int pictureHeight);

    // Fits the picture into a window of `width` x `height`; the only call that takes memory.
    void Resize(int width, int height);

    // Where the picture lies in the window; what it does not cover is the window's to paint black.
    const SDL_Rect& Area() const { return area_; }
    // Window pixels to a picture pixel.
    float Scale() const { return scale_; }

    // The window pixels that sample the picture rectangle `picture`, as a rectangle in the window's coordinates; empty
    // where none do.
    SDL_Rect Covering(const SDL_Rect& picture) const;

    // Draws into `window` (the window's pixels, `pitch` pixels a row) the columns of `picture` that its last Update
    // rewrote, or all of it when `all`, from its indices and colours (its ARGB8888 rows need not be kept); writes at
    // most `capacity` rectangles of window pixels that cover what was drawn and returns how many; `capacity` is at
    // least one.
    int Draw(const PresentConversion& picture, bool all, std::uint32_t* window, int pitch, SDL_Rect* rects,
        int capacity) const;
    // The same for the columns `changed` names in each picture row (one span a row), for a window that missed more
    // than the last Update.
    int Draw(const PresentConversion& picture, const ColumnSpan* changed, std::uint32_t* window, int pitch,
        SDL_Rect* rects, int capacity) const;

private:
    template <typename ChangedOf>
    int DrawChanged(const PresentConversion& picture, ChangedOf changedOf, std::uint32_t* window, int pitch,
        SDL_Rect* rects, int capacity) const;

    int pictureWidth_;
    int pictureHeight_;
    float scale_ = 1;
    SDL_Rect area_ {};
    // The picture column of each column of the area, and the picture row of each of its rows.
    std::vector<int> columns_;
    std::vector<int> rows_;
    // One picture row through the colours, sampled from while a row is drawn: scratch, so drawing leaves the fit as it
    // is.
    mutable std::vector<std::uint32_t> rowColours_;
    // For each picture column c (and one past the last), the first column of the area that samples c or a later one.
    std::vector<int> firstColumn_;
    // The same for the picture's rows.
    std::vector<int> firstRow_;
};

} // namespace sdl

#endif
