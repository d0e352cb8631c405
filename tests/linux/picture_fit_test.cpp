// The picture's fit into windows of any size: the area it covers, nearest sampling inside it and nothing drawn
// outside it, the rectangles that cover every pixel a later picture changed, and pointer positions taken back.
#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "compat/sdl/present/picture_fit.h"
#include "compat/sdl/present/present_conversion.h"

namespace {

// Small enough that each pixel has an index of its own, so that a window pixel tells which picture pixel it shows.
constexpr int pictureWidth = 16;
// 16 * 12 gives the indices 0 to 191, which fit in a BYTE without repeating; a larger picture
// would wrap and make two pixels look alike.
constexpr int pictureHeight = 12;
// Drawn pixels have 0xFF in their top byte and this value has 0x12, so no drawn colour can be
// mistaken for it.
constexpr std::uint32_t untouched = 0x12345678;
constexpr int capacity = 16;

struct FitCase {
    const char* name;
    int width;
    int height;
    SDL_Rect area;
};

const FitCase fitCases[] = {
    { "Same", 16, 12, { 0, 0, 16, 12 } },
    { "WideWithBarsLeftAndRight", 32, 18, { 4, 0, 24, 18 } },
    { "TallWithBarsAboveAndBelow", 32, 28, { 0, 2, 32, 24 } },
    { "OddAndSmaller", 17, 7, { 4, 0, 9, 7 } },
    { "OnePixelHigh", 16, 1, { 7, 0, 1, 1 } },
    { "NarrowAndTall", 5, 100, { 0, 48, 5, 3 } },
    { "NearlyTheShape", 21, 16, { 0, 0, 21, 15 } },
    { "FourAndAHalfTimesAsAt3840x2160", 80, 54, { 4, 0, 72, 54 } },
};

// A window's memory, with rows that follow each other without padding, so the tests pass its width
// as the row length to Draw. It is copied to keep the state before a draw for comparison.
class Window {
public:
    Window(int width, int height)
        : width_(width)
        , pixels_(static_cast<std::size_t>(width) * height, untouched)
    {
    }
    std::uint32_t* Pixels() { return pixels_.data(); }
    std::uint32_t At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    const std::vector<std::uint32_t>& All() const { return pixels_; }

private:
    int width_;
    std::vector<std::uint32_t> pixels_;
};

struct Picture {
    std::vector<BYTE> pixels = std::vector<BYTE>(pictureWidth * pictureHeight);
    PALETTEENTRY palette[256] = {};

    Picture()
    {
        // The index is the pixel's position, so (5, 3) holds 3 * 16 + 5 = 53.
        for (int i = 0; i < pictureWidth * pictureHeight; ++i)
            pixels[i] = static_cast<BYTE>(i);
        SetPalette(0);
    }
    // Entry i shows i in blue and `green` in green, so that a palette change changes every pixel.
    void SetPalette(int green)
    {
        for (int i = 0; i < 256; ++i)
            palette[i] = { 0, static_cast<BYTE>(green), static_cast<BYTE>(i), 0 };
    }
};

// The right and bottom edges are exclusive: an area of { 4, 0, 9, 7 } holds the columns 4 to 12.
bool Inside(const SDL_Rect& r, int x, int y)
{
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

// Rectangles may overlap, and a count of 0 covers nothing.
bool Covered(const SDL_Rect* rects, int count, int x, int y)
{
    for (int i = 0; i < count; ++i) {
        if (Inside(rects[i], x, y))
            return true;
    }
    return false;
}

// Each window pixel shows the picture pixel under its centre, where `picture` holds index y * width + x at (x, y).
void ExpectSampled(const Window& window, const FitCase& c, const Picture& picture)
{
    const SDL_Rect& a = c.area;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const std::uint32_t shown = window.At(x, y);
            if (!Inside(a, x, y)) {
                // A failed assertion leaves only this helper; the calling test goes on.
                ASSERT_EQ(shown, untouched) << "outside the area at " << x << ", " << y;
                continue;
            }
            // The half moves from the pixel's corner to its centre. In the 9 pixels wide area at x
            // = 4, window column 4 gives 0.5 * 16 / 9 = 0.89, picture column 0, and column 12
            // gives 8.5 * 16 / 9 = 15.1, picture column 15.
            const double centreX = (x - a.x + 0.5) * pictureWidth / a.w;
            const double centreY = (y - a.y + 0.5) * pictureHeight / a.h;
            const int column = static_cast<int>(std::floor(centreX));
            const int row = static_cast<int>(std::floor(centreY));
            const BYTE index = picture.pixels[row * pictureWidth + column];
            const PALETTEENTRY& e = picture.palette[index];
            const std::uint32_t expected
                = 0xFF000000u | std::uint32_t { e.peRed } << 16 | std::uint32_t { e.peGreen } << 8 | e.peBlue;
            ASSERT_EQ(shown, expected) << "at " << x << ", " << y;
        }
    }
}

class PictureFitTest : public testing::TestWithParam<FitCase> { };

TEST_P(PictureFitTest, DrawsTheNearestPixelsInsideItsAreaAndRedrawsWhatChanged)
{
    const FitCase& c = GetParam();
    sdl::PictureFit fit(pictureWidth, pictureHeight);
    fit.Resize(c.width, c.height);
    const SDL_Rect& area = fit.Area();
    ASSERT_EQ(area.x, c.area.x);
    ASSERT_EQ(area.y, c.area.y);
    ASSERT_EQ(area.w, c.area.w);
    ASSERT_EQ(area.h, c.area.h);

    Picture picture;
    sdl::PresentConversion conversion(pictureWidth, pictureHeight);
    // As the window's surface uses it: the fit draws through the colours, with no ARGB rows to read.
    conversion.KeepArgb(false);
    conversion.Update(picture.pixels.data(), pictureWidth, picture.palette);
    Window window(c.width, c.height);
    SDL_Rect rects[capacity];
    int count = fit.Draw(conversion, true, window.Pixels(), c.width, rects, capacity);
    ExpectSampled(window, c, picture);
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x)
            ASSERT_EQ(Covered(rects, count, x, y), Inside(area, x, y)) << "at " << x << ", " << y;
    }

    struct Change {
        const char* what;
        std::vector<std::array<int, 3>> writes; // x, y, index
        int green;
        bool whole; // the palette changed
    };
    const std::vector<Change> changes = {
        { "one pixel", { { 5, 3, 200 } }, 0, false },
        { "corners", { { 0, 0, 201 }, { 15, 0, 202 }, { 0, 11, 203 }, { 15, 11, 204 } }, 0, false },
        { "a column", { { 9, 0, 1 }, { 9, 1, 1 }, { 9, 2, 1 }, { 9, 3, 1 }, { 9, 4, 1 }, { 9, 5, 1 } }, 0, false },
        { "nothing", {}, 0, false },
        { "the palette", {}, 80, true },
        { "the palette back and a pixel", { { 7, 7, 0 } }, 0, true },
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const Window before = window;
        for (const auto& [x, y, index] : change.writes)
            picture.pixels[y * pictureWidth + x] = static_cast<BYTE>(index);
        picture.SetPalette(change.green);
        conversion.Update(picture.pixels.data(), pictureWidth, picture.palette);
        count = fit.Draw(conversion, false, window.Pixels(), c.width, rects, capacity);
        ExpectSampled(window, c, picture);
        ASSERT_LE(count, capacity);
        for (int i = 0; i < count; ++i) {
            ASSERT_GT(rects[i].w, 0);
            ASSERT_GT(rects[i].h, 0);
            ASSERT_TRUE(Inside(area, rects[i].x, rects[i].y)
                && Inside(area, rects[i].x + rects[i].w - 1, rects[i].y + rects[i].h - 1));
        }
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                // After a palette change every pixel is sent again, whether its colour moved or not.
                const bool sent = window.At(x, y) != before.At(x, y) || (change.whole && Inside(area, x, y));
                if (sent) {
                    ASSERT_TRUE(Covered(rects, count, x, y)) << "changed at " << x << ", " << y;
                }
            }
        }
        if (change.writes.empty() && !change.whole) {
            EXPECT_EQ(count, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, PictureFitTest, testing::ValuesIn(fitCases),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

// More separate changes than there are rectangles still come out covered.
TEST(PictureFit, CoversEveryChangeWhenTheyOutnumberItsRectangles)
{
    sdl::PictureFit fit(pictureWidth, pictureHeight);
    // Twice the picture's size, so there are no bars and each picture pixel becomes a block of 2 x
    // 2.
    fit.Resize(32, 24);
    Picture picture;
    sdl::PresentConversion conversion(pictureWidth, pictureHeight);
    conversion.Update(picture.pixels.data(), pictureWidth, picture.palette);
    Window window(32, 24);
    SDL_Rect rects[3];
    fit.Draw(conversion, true, window.Pixels(), 32, rects, 3);
    const Window before = window;
    // Six pixels in rows 0, 2, 4, 6, 8 and 10, at columns 0, 6, 12, 3, 9 and 0. An unchanged row
    // lies between each two, and none of them held 255 before.
    for (int y = 0; y < pictureHeight; y += 2)
        picture.pixels[y * pictureWidth + (y % 5) * 3] = 255;
    conversion.Update(picture.pixels.data(), pictureWidth, picture.palette);
    const int count = fit.Draw(conversion, false, window.Pixels(), 32, rects, 3);
    ASSERT_EQ(count, 3);
    int changed = 0;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (window.At(x, y) != before.At(x, y)) {
                ++changed;
                ASSERT_TRUE(Covered(rects, count, x, y)) << "changed at " << x << ", " << y;
            }
        }
    }
    // Six picture pixels of four window pixels each; fewer would mean that a change was not drawn.
    EXPECT_EQ(changed, 6 * 4);
}

} // namespace
