// The rectangles that carry a picture's changes to the display: the spheres' apart, nothing changed left out, and the
// window pixels that show a picture rectangle.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "compat/sdl/present/picture_fit.h"
#include "compat/sdl/present/present_conversion.h"

namespace {

// Checks two steps on a changed picture's way to the window. The first suite gives a conversion a
// blank picture, then the same one with squares drawn in, and compares the rectangles found for
// the difference, in order, with the expected ones; a further test asks for the whole picture
// instead. The second suite fits the picture to a window size and compares the window pixels that
// a picture rectangle covers.
constexpr int width = 640;
constexpr int height = 480;

struct Square {
    int left;
    int top;
    int size;
};

struct RectanglesCase {
    const char* name;
    std::vector<Square> moved;
    int capacity;
    std::vector<SDL_Rect> expected;
};

void PrintTo(const RectanglesCase& c, std::ostream* out) { *out << c.name; }

class ChangedRectangles : public testing::TestWithParam<RectanglesCase> {};

TEST_P(ChangedRectangles, CoverTheChangesAndKeepTheSpheresApart)
{
    const RectanglesCase& c = GetParam();
    std::vector<BYTE> pixels(width * height, 0);
    PALETTEENTRY palette[256] = {};
    sdl::PresentConversion conversion(width, height);
    // This blank picture is what the next update is compared with, so it must go in before the
    // squares are drawn.
    conversion.Update(pixels.data(), width, palette);
    // Index 1 has the same colour as index 0 in this zeroed palette, so the squares count as
    // changed by their stored bytes, not by how they would look.
    for (const Square& square : c.moved)
        for (int y = square.top; y < square.top + square.size; ++y)
            for (int x = square.left; x < square.left + square.size; ++x)
                pixels[y * width + x] = 1;
    conversion.Update(pixels.data(), width, palette);
    std::vector<SDL_Rect> rects(static_cast<std::size_t>(c.capacity));
    const int count = sdl::ChangedRectangles(conversion, width, height, false, rects.data(), c.capacity);
    // Stops here on a wrong count, since the loop indexes the expected list by it.
    ASSERT_EQ(count, static_cast<int>(c.expected.size()));
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rects[i].x, c.expected[i].x);
        EXPECT_EQ(rects[i].y, c.expected[i].y);
        EXPECT_EQ(rects[i].w, c.expected[i].w);
        EXPECT_EQ(rects[i].h, c.expected[i].h);
    }
}

// In TwoSharingRows the squares hold rows 10 to 39 and 30 to 59, so the shared rows 30 to 39 span
// columns 10 to 529, a width of 520. With room for two rectangles, the second joins the last two
// squares: columns 200 to 529 and rows 100 to 329, so 330 x 230.
INSTANTIATE_TEST_SUITE_P(Moves, ChangedRectangles,
    testing::Values(RectanglesCase { "Nothing", {}, 16, {} },
        RectanglesCase { "OneSphere", { { 10, 20, 30 } }, 16, { { 10, 20, 30, 30 } } },
        RectanglesCase { "TwoOnRowsOfTheirOwn", { { 10, 20, 30 }, { 500, 100, 30 } }, 16,
            { { 10, 20, 30, 30 }, { 500, 100, 30, 30 } } },
        // Where they share rows, those rows span both; above and below each keeps its own columns.
        RectanglesCase { "TwoSharingRows", { { 10, 10, 30 }, { 500, 30, 30 } }, 16,
            { { 10, 10, 30, 20 }, { 10, 30, 520, 10 }, { 500, 40, 30, 20 } } },
        RectanglesCase { "OneAboveTheOtherTouching", { { 10, 10, 30 }, { 400, 40, 30 } }, 16,
            { { 10, 10, 30, 30 }, { 400, 40, 30, 30 } } },
        RectanglesCase { "PastTheCapacityTheLastTakesTheRest", { { 10, 10, 30 }, { 500, 100, 30 }, { 200, 300, 30 } },
            2, { { 10, 10, 30, 30 }, { 200, 100, 330, 230 } } }),
    [](const testing::TestParamInfo<RectanglesCase>& info) { return info.param.name; });

TEST(ChangedRectangles, AllIsTheWholePicture)
{
    std::vector<BYTE> pixels(width * height, 0);
    PALETTEENTRY palette[256] = {};
    sdl::PresentConversion conversion(width, height);
    conversion.Update(pixels.data(), width, palette);
    SDL_Rect rects[4];
    ASSERT_EQ(sdl::ChangedRectangles(conversion, width, height, true, rects, 4), 1);
    EXPECT_EQ(rects[0].x, 0);
    EXPECT_EQ(rects[0].y, 0);
    EXPECT_EQ(rects[0].w, width);
    EXPECT_EQ(rects[0].h, height);
}

struct CoveringCase {
    const char* name;
    int windowWidth;
    int windowHeight;
    SDL_Rect picture;
    SDL_Rect window;
};

void PrintTo(const CoveringCase& c, std::ostream* out) { *out << c.name; }

class Covering : public testing::TestWithParam<CoveringCase> {};

TEST_P(Covering, IsTheWindowPixelsThatSampleTheRectangle)
{
    const CoveringCase& c = GetParam();
    sdl::PictureFit fit(width, height);
    fit.Resize(c.windowWidth, c.windowHeight);
    const SDL_Rect covered = fit.Covering(c.picture);
    EXPECT_EQ(covered.x, c.window.x);
    EXPECT_EQ(covered.y, c.window.y);
    EXPECT_EQ(covered.w, c.window.w);
    EXPECT_EQ(covered.h, c.window.h);
}

// At 800 x 480 the picture keeps its size and the 160 spare columns are split into bars of 80,
// which shift x. An empty rectangle keeps its zero width while its position and height are still
// doubled.
INSTANTIATE_TEST_SUITE_P(Fits, Covering,
    testing::Values(CoveringCase { "Same", 640, 480, { 10, 20, 5, 6 }, { 10, 20, 5, 6 } },
        CoveringCase { "Doubled", 1280, 960, { 10, 20, 5, 6 }, { 20, 40, 10, 12 } },
        CoveringCase { "BarsLeftAndRight", 800, 480, { 0, 0, 640, 480 }, { 80, 0, 640, 480 } },
        // 1440 x 1080 from column 240, 4/9 of a picture pixel a window pixel: picture column 1 is sampled by window
        // columns 2 and 3, column 2 by 4 to 6 (4.5 times 4/9 is 2 exactly); row 0 by rows 0 and 1.
        CoveringCase { "NineToFour", 1920, 1080, { 1, 0, 2, 1 }, { 242, 0, 5, 2 } },
        CoveringCase { "Empty", 1280, 960, { 10, 20, 0, 6 }, { 20, 40, 0, 12 } }),
    [](const testing::TestParamInfo<CoveringCase>& info) { return info.param.name; });

} // namespace
