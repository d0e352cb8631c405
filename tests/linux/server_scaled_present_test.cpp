// The picture scaled by a real X server: what the window holds after each present is, pixel for pixel, what the
// window-surface path's fit draws, bars included, with the image shared and with it sent.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "compat/sdl/present/monitor_layout.h"
#include "compat/sdl/present/picture_fit.h"
#include "compat/sdl/present/present_conversion.h"
#include "compat/sdl/x11/server_scaled_present.h"
#include "tests/linux/x_display.h"

namespace {

constexpr int pictureWidth = 640;
constexpr int pictureHeight = 480;

struct ScaleCase {
    const char* name;
    int width;
    int height;
    bool shared;
    // Whether the picture's pixels fall on a coarse grid of the window's, as on every common monitor, where the
    // server's fixed point takes exactly the fit's pixels; elsewhere a column or a row may take its neighbour's.
    bool exact = true;
};

void PrintTo(const ScaleCase& c, std::ostream* out) { *out << c.name; }

// Every index its own colour, and neighbouring pixels of other indices, so that a pixel taken from the wrong place
// shows.
struct Picture {
    std::vector<BYTE> pixels = std::vector<BYTE>(pictureWidth * pictureHeight);
    PALETTEENTRY palette[256] = {};

    Picture()
    {
        for (int i = 0; i < 256; ++i)
            palette[i] = { static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 37), 0 };
        for (int y = 0; y < pictureHeight; ++y)
            for (int x = 0; x < pictureWidth; ++x)
                pixels[y * pictureWidth + x] = static_cast<BYTE>(x * 7 + y * 13);
    }
    // A square moved as a sphere moves: what it covered gets the backdrop's index, where it goes another.
    void Square(int left, int top, int size, BYTE index)
    {
        for (int y = top; y < top + size; ++y)
            for (int x = left; x < left + size; ++x)
                pixels[y * pictureWidth + x] = index;
    }
};

class Window {
public:
    Window(const XvfbServer& server, int width, int height)
        : display_(XOpenDisplay(server.Display().c_str()))
        , width_(width)
        , height_(height)
    {
        if (display_ == nullptr)
            return;
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, width, height, 0, 0, 0x123456);
        XMapWindow(display_, window_);
        XSync(display_, False);
    }
    ~Window()
    {
        if (display_ != nullptr)
            XCloseDisplay(display_);
    }
    Display* X() const { return display_; }
    ::Window Id() const { return window_; }

    // The window's pixels, 0xRRGGBB.
    std::vector<std::uint32_t> Pixels() const
    {
        XSync(display_, False);
        XImage* image = XGetImage(display_, window_, 0, 0, width_, height_, AllPlanes, ZPixmap);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width_) * height_);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                pixels[static_cast<std::size_t>(y) * width_ + x] = XGetPixel(image, x, y) & 0xFFFFFF;
        XDestroyImage(image);
        return pixels;
    }

private:
    Display* display_;
    ::Window window_ = 0;
    int width_;
    int height_;
};

// What the window-surface path draws for the same picture into a black window of this size.
std::vector<std::uint32_t> Expected(const sdl::PresentConversion& conversion, int width, int height)
{
    sdl::PictureFit fit(pictureWidth, pictureHeight);
    fit.Resize(width, height);
    std::vector<std::uint32_t> window(static_cast<std::size_t>(width) * height, 0xFF000000u);
    SDL_Rect rects[16];
    fit.Draw(conversion, true, window.data(), width, rects, 16);
    for (std::uint32_t& pixel : window)
        pixel &= 0xFFFFFF;
    return window;
}

// Where the two differ, as "(x, y)" of the first and how many; empty when they agree, or on an inexact fit when they
// differ in no more pixels than one column and one row hold, each shown as its neighbour in the fit.
std::string Differences(
    const std::vector<std::uint32_t>& shown, const std::vector<std::uint32_t>& expected, int width, bool exact)
{
    std::size_t count = 0, first = 0;
    bool neighbours = true;
    const int height = static_cast<int>(shown.size()) / width;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == expected[i])
            continue;
        if (count++ == 0)
            first = i;
        const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
        const bool beside = (x > 0 && shown[i] == expected[i - 1]) || (x + 1 < width && shown[i] == expected[i + 1])
            || (y > 0 && shown[i] == expected[i - width]) || (y + 1 < height && shown[i] == expected[i + width]);
        neighbours = neighbours && beside;
    }
    if (count == 0 || (!exact && neighbours && count <= static_cast<std::size_t>(width + height)))
        return "";
    return std::to_string(count) + " pixels differ, the first at (" + std::to_string(first % width) + ", "
        + std::to_string(first / width) + ")";
}

class ServerScaled : public testing::TestWithParam<ScaleCase> {};

TEST_P(ServerScaled, ShowsWhatTheFitDrawsFrameAfterFrame)
{
    const ScaleCase& c = GetParam();
    std::vector<std::string> arguments;
    if (!c.shared)
        arguments = { "-extension", "MIT-SHM" };
    XvfbServer server(c.width, c.height, 24, arguments);
    ASSERT_TRUE(server.Running());
    Window window(server, c.width, c.height);
    ASSERT_NE(window.X(), nullptr);

    sdl::PresentTarget target;
    target.x11 = window.X();
    target.x11Window = window.Id();
    sdl::ServerScaledPresent present(pictureWidth, pictureHeight);
    ASSERT_TRUE(present.Open(target));
    EXPECT_EQ(present.SharesMemory(), c.shared);
    sdl::MonitorLayout layout(pictureWidth, pictureHeight);
    layout.SetWindow(0, 0, c.width, c.height);

    Picture picture;
    sdl::PresentConversion conversion(pictureWidth, pictureHeight);
    conversion.KeepArgb(false);
    sdl::RowSpan rows = conversion.Update(picture.pixels.data(), pictureWidth, picture.palette);
    present.Present(conversion, rows, layout);
    EXPECT_EQ(Differences(window.Pixels(), Expected(conversion, c.width, c.height), c.width, c.exact), "");

    // Two spheres' moves, on rows of their own and on shared ones, and one at the picture's corner.
    for (int frame = 0; frame < 3; ++frame) {
        picture.Square(100 + 20 * frame, 50 + 10 * frame, 30, static_cast<BYTE>(200 + frame));
        picture.Square(500 - 20 * frame, 60 + 40 * frame, 30, static_cast<BYTE>(100 + frame));
        picture.Square(610, 450, 30, static_cast<BYTE>(frame));
        rows = conversion.Update(picture.pixels.data(), pictureWidth, picture.palette);
        present.Present(conversion, rows, layout);
        EXPECT_EQ(Differences(window.Pixels(), Expected(conversion, c.width, c.height), c.width, c.exact), "")
            << "frame " << frame;
    }
    present.Close();
}

INSTANTIATE_TEST_SUITE_P(Sizes, ServerScaled,
    testing::Values(ScaleCase { "OneToOne", 640, 480, true }, ScaleCase { "Doubled", 1280, 960, true },
        ScaleCase { "BarsLeftAndRight", 1920, 1080, true }, ScaleCase { "BarsAboveAndBelow", 1280, 1080, true },
        ScaleCase { "OddSize", 1001, 587, true, false }, ScaleCase { "FourK", 3840, 2160, true },
        ScaleCase { "SentWithoutSharedMemory", 1920, 1080, false }),
    [](const testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

// The transform's scale is the area's pixels to the picture's, in the server's 16.16 fixed point; unscaled it is the
// identity.
TEST(NearestTransform, ScalesTheAreaOntoThePicture)
{
    const XTransform doubled = sdl::NearestTransform(640, 480, 1280, 960);
    EXPECT_EQ(doubled.matrix[0][0], XDoubleToFixed(0.5));
    EXPECT_EQ(doubled.matrix[1][1], XDoubleToFixed(0.5));
    EXPECT_EQ(doubled.matrix[0][2], 2);
    EXPECT_EQ(doubled.matrix[1][2], 2);
    EXPECT_EQ(doubled.matrix[2][2], XDoubleToFixed(1));
    EXPECT_EQ(doubled.matrix[0][1], 0);
    EXPECT_EQ(doubled.matrix[2][0], 0);
    const XTransform same = sdl::NearestTransform(640, 480, 640, 480);
    EXPECT_EQ(same.matrix[0][0], XDoubleToFixed(1));
    EXPECT_EQ(same.matrix[0][2], 0);
    EXPECT_EQ(same.matrix[1][2], 0);
    const XTransform fourK = sdl::NearestTransform(640, 480, 2880, 2160);
    // 2/9 is not a whole number of steps: rounded up, never down.
    EXPECT_EQ(fourK.matrix[0][0], 14564);
}

} // namespace

// Where the fixed point's error outgrows the distance to the next picture pixel's edge, the server would show a
// neighbour's pixel; the presenter then draws that layout through the window's surface instead.
TEST(ServerSamplesLikeTheFit, OnCommonMonitorSizesButNotOnEveryOddOne)
{
    struct Size {
        int picture;
        int area;
        bool sampled;
    };
    for (const Size& s : { Size { 640, 640, true }, Size { 640, 1280, true }, Size { 640, 1440, true },
             Size { 640, 1920, true }, Size { 640, 2880, true }, Size { 640, 3840, true }, Size { 480, 720, true },
             Size { 480, 1080, true }, Size { 480, 2160, true }, Size { 640, 422, false }, Size { 640, 1001, false },
             Size { 640, 1366, false }, Size { 480, 1012, false } })
        EXPECT_EQ(sdl::ServerSamplesLikeTheFit(s.picture, s.area), s.sampled) << s.picture << " onto " << s.area;
}
