// The screen check itself: a window showing a frame fitted as the presenters fit it is read back as that frame's rows,
// in each palette rotation the transitions leave; one sampling a column or a row off, or with a lit bar, is not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "tests/linux/scene_on_screen.h"
#include "tests/program/reference_scene.h"

namespace {

constexpr int pictureWidth = 640;
constexpr int pictureHeight = 480;

struct Drawn {
    int width;
    int height;
    int columnShift = 0;
    int rowShift = 0;
    int transitions = 0;
};

// The frame of rows (a, b), each window pixel the picture pixel under its centre, `columnShift`/`rowShift` off.
ScreenImage Window(const Drawn& drawn, int a, int b)
{
    const std::vector<std::uint8_t> scene = ReferenceScene(a, b);
    const ScreenColours colours = LoadedColours(drawn.transitions);
    const Fit fit = FitPicture(drawn.width, drawn.height);
    ScreenImage window;
    window.width = drawn.width;
    window.height = drawn.height;
    window.pixels.assign(static_cast<std::size_t>(drawn.width) * drawn.height, 0);
    for (int y = fit.top; y < fit.top + fit.height; ++y)
        for (int x = fit.left; x < fit.left + fit.width; ++x) {
            const int px = std::min(
                pictureWidth - 1, static_cast<int>((2LL * (x - fit.left) + 1) * pictureWidth / (2LL * fit.width)) + drawn.columnShift);
            const int py = std::min(pictureHeight - 1,
                static_cast<int>((2LL * (y - fit.top) + 1) * pictureHeight / (2LL * fit.height)) + drawn.rowShift);
            window.pixels[static_cast<std::size_t>(y) * drawn.width + x]
                = colours[scene[static_cast<std::size_t>(py) * pictureWidth + px]];
        }
    return window;
}

TEST(FittedShownRows, ReadsTheFrameInEachRotation)
{
    for (const Drawn& drawn : { Drawn { 1280, 1024 }, Drawn { 1920, 1080, 0, 0, 1 }, Drawn { 1024, 768, 0, 0, 2 },
             Drawn { 422, 300 } }) {
        std::string why;
        const auto rows = FittedShownRows(Window(drawn, 5, 17), why);
        ASSERT_TRUE(rows) << drawn.width << "x" << drawn.height << ": " << why;
        EXPECT_EQ(ReferenceScene(rows->first, rows->second), ReferenceScene(5, 17)) << drawn.width << "x" << drawn.height;
    }
}

TEST(FittedShownRows, TakesNoFrameSampledOffOrWithALitBar)
{
    for (const Drawn& drawn : { Drawn { 1280, 1024, 1, 0 }, Drawn { 1920, 1080, 0, 1 }, Drawn { 1024, 768, 1, 1, 2 } }) {
        std::string why;
        EXPECT_FALSE(FittedShownRows(Window(drawn, 5, 17), why))
            << drawn.width << "x" << drawn.height << " off by " << drawn.columnShift << "," << drawn.rowShift;
    }
    ScreenImage window = Window(Drawn { 1920, 1080 }, 5, 17);
    window.pixels[0] = 0x010101;
    std::string why;
    EXPECT_FALSE(FittedShownRows(window, why));
    EXPECT_NE(why.find("outside the picture is not black"), std::string::npos) << why;
}

} // namespace
