// Pointer streams on X11 at monitor sizes from 1280 x 720 to 3840 x 2160, on one monitor and on two: a drift, a
// resting hand's jitter and a touchpad's creep end nothing, across the seam too; a hand's brisk move ends it with 0.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/desktops/pointer_streams.h"
#include "tests/desktops/saver_on_desktop.h"
#include "tests/desktops/x_desktop.h"
#include "tests/linux/test_times.h"

namespace {

struct StreamsDesktop {
    std::string name;
    int monitorWidth;
    int monitorHeight;
    int monitors;
};

void PrintTo(const StreamsDesktop& desktop, std::ostream* out)
{
    *out << desktop.name;
}

class PointerStreams : public testing::TestWithParam<StreamsDesktop> { };

TEST_P(PointerStreams, EndOnlyOnAHandsMove)
{
    const StreamsDesktop& c = GetParam();
    std::vector<ScreenRect> monitors;
    for (int m = 0; c.monitors > 1 && m < c.monitors; ++m)
        monitors.push_back({ m * c.monitorWidth, 0, c.monitorWidth, c.monitorHeight });
    XDesktop desktop(c.monitors * c.monitorWidth, c.monitorHeight, monitors, WindowManager::none);
    ASSERT_TRUE(desktop.Ready()) << desktop.Problem();
    // On two monitors the drift and the creep cross the seam.
    int x = c.monitors > 1 ? c.monitorWidth - 300 : 100;
    const int y = c.monitorHeight / 2;
    ASSERT_TRUE(PlacePointer(desktop.Server(), x, y));
    SaverOnDesktop saver(desktop);
    ASSERT_TRUE(saver.Launch());
    std::string why;
    ASSERT_TRUE(saver.WaitForSceneOnEveryMonitor(why)) << why;
    ASSERT_TRUE(saver.SettlesShowingTheScene(why)) << why;
    // Each stream goes on from where the one before left the pointer.
    for (const PointerStream& stream : StreamsThatRunOn()) {
        const auto points = stream.From(x, y);
        ASSERT_TRUE(Xdotool(desktop.Server(), PointerMoves(points, stream.apart))) << stream.name;
        x = points.back().first;
        ASSERT_TRUE(saver.StillShowsTheScene(why)) << "after the " << stream.name << ": " << why;
    }
    ASSERT_TRUE(Xdotool(desktop.Server(), PointerMoves(AHandsMove().From(x, y), AHandsMove().apart)));
    EXPECT_EQ(saver.Program().WaitForExit(inputEndingTime), 0) << saver.Program().Errors();
}

INSTANTIATE_TEST_SUITE_P(Sizes, PointerStreams,
    testing::Values(StreamsDesktop { "OneMonitor1280x720", 1280, 720, 1 },
        StreamsDesktop { "OneMonitor1920x1080", 1920, 1080, 1 }, StreamsDesktop { "OneMonitor3840x2160", 3840, 2160, 1 },
        StreamsDesktop { "TwoMonitors1920x1080", 1920, 1080, 2 },
        StreamsDesktop { "TwoMonitors3840x2160", 3840, 2160, 2 }),
    [](const testing::TestParamInfo<StreamsDesktop>& info) { return info.param.name; });

} // namespace
