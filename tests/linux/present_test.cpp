// Presenting through the seam under Xvfb: each present shows the pixels through the palette as it is at that
// present, whether the entries were rewritten in place or another palette was handed over.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "compat/backend.h"
#include "compat/linux/display_settling.h"
#include "tests/linux/x_display.h"

namespace {

constexpr int width = 640;
constexpr int height = 480;
// Rows padded past the picture's width, as a surface's may be; a present that ignored the pitch would skew the halves.
constexpr LONG pitch = 648;

using Palette = std::array<PALETTEENTRY, 256>;

PALETTEENTRY Entry(std::uint32_t rgb)
{
    return {static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb), 0};
}

// Waits for the screen to show `left` on its left half and `right` on its right half; false with `why` if it does not.
bool ScreenShows(const XvfbServer& server, std::uint32_t left, std::uint32_t right, std::string& why)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        ScreenImage image;
        if (!TakeScreenshot(server, image, why))
            return false;
        bool shows = image.width == width && image.height == height;
        for (int y = 0; shows && y < height; ++y)
            for (int x = 0; shows && x < width; ++x)
                shows = image.At(x, y) == (x < width / 2 ? left : right);
        if (shows)
            return true;
        char shown[64];
        std::snprintf(shown, sizeof shown, "the screen shows %06X | %06X", image.At(0, 0), image.At(width - 1, 0));
        why = shown;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

struct Step {
    const char* what;
    BYTE leftIndex;
    BYTE rightIndex;
    bool otherPalette;  // hand over the second palette rather than the first
    std::vector<std::pair<int, std::uint32_t>> rewritten;  // entries of the first changed in place beforehand
    std::uint32_t left;
    std::uint32_t right;
};

TEST(Present, ShowsThePixelsThroughThePaletteOfThatPresent)
{
    XvfbServer server(width, height);
    ASSERT_TRUE(server.Running());
    setenv("DISPLAY", server.Display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    // Settled as the start-up settles a window of zu5's own, without the claim on the screen.
    host::RequestDisplay(0, false);
    ASSERT_TRUE(backend::OpenDisplay());

    Palette first{};
    Palette second{};
    first[1] = Entry(0xFF0000);
    first[2] = Entry(0x00FF00);
    second[1] = Entry(0xFFFFFF);
    second[2] = Entry(0x102030);
    std::vector<BYTE> pixels(static_cast<std::size_t>(pitch) * height, 0);

    const Step steps[] = {
        {"first picture", 1, 2, false, {}, 0xFF0000, 0x00FF00},
        {"same pixels, an entry rewritten in place", 1, 2, false, {{1, 0x0000FF}}, 0x0000FF, 0x00FF00},
        {"same pixels, another palette", 1, 2, true, {}, 0xFFFFFF, 0x102030},
        {"same pixels, back to the first palette as rewritten", 1, 2, false, {}, 0x0000FF, 0x00FF00},
        {"new pixels, same palette", 2, 1, false, {}, 0x00FF00, 0x0000FF},
    };
    for (const Step& step : steps) {
        for (const auto& [index, rgb] : step.rewritten)
            first[index] = Entry(rgb);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[static_cast<std::size_t>(y) * pitch + x] = x < width / 2 ? step.leftIndex : step.rightIndex;
        backend::Present(pixels.data(), width, height, pitch, step.otherPalette ? second.data() : first.data());
        std::string why;
        EXPECT_TRUE(ScreenShows(server, step.left, step.right, why)) << step.what << ": " << why;
    }
    backend::CloseDisplay();
}

}  // namespace
