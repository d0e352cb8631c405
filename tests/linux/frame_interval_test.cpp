// The program's frame interval on the SDL2 presenter under Xvfb: the median time from one present to the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <vector>

#include <windows.h>

#include "compat/backend.h"
#include "compat/linux/display_settling.h"
#include "compat/sdl/sdl_backend.h"
#include "tests/linux/x_display.h"

namespace {

using Clock = std::chrono::steady_clock;

// Three seconds of frames at 20 ms each.
constexpr std::size_t framesMeasured = 150;

std::vector<Clock::time_point> presented;

// After the frames to measure, a key press ends the program as the user's would.
void Presented()
{
    presented.push_back(Clock::now());
    if (presented.size() == framesMeasured + 1)
        compat::PostInputMessage(WM_KEYDOWN, 'A', 1);
}

TEST(FrameInterval, MedianIsTwentyMillisecondsWithinTwo)
{
    XvfbServer server(640, 480);
    ASSERT_TRUE(server.Running());
    setenv("DISPLAY", server.Display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    // Settled as the start-up settles a window of zu5's own, without the claim on the screen.
    host::RequestDisplay(0, false);
    presented.reserve(framesMeasured + 16);
    sdl::SetPresentObserver(Presented);
    char arguments[] = "/s";
    EXPECT_EQ(WinMain(GetModuleHandleA(nullptr), nullptr, arguments, SW_SHOWDEFAULT), 0);
    sdl::SetPresentObserver(nullptr);
    ASSERT_GT(presented.size(), framesMeasured);

    std::vector<double> intervals;
    for (std::size_t i = 1; i <= framesMeasured; ++i)
        intervals.push_back(std::chrono::duration<double, std::milli>(presented[i] - presented[i - 1]).count());
    std::vector<double> sorted = intervals;
    std::sort(sorted.begin(), sorted.end());
    const double median = (sorted[framesMeasured / 2 - 1] + sorted[framesMeasured / 2]) / 2;
    const double longest = sorted.back();
    std::cout << "frame interval over " << framesMeasured << " frames: median " << median << " ms, longest "
              << longest << " ms\n";
    RecordProperty("median_ms", std::to_string(median));
    RecordProperty("longest_ms", std::to_string(longest));
    // The tick count moves in steps that divide 20 ms and each wait ends on a step's edge, so frames keep to a grid: one
    // presented late is followed by one presented early, and the median is 20 unless most frames are late by a step.
    EXPECT_GE(median, 19.5);
    EXPECT_LE(median, 22.0);
}

}  // namespace
