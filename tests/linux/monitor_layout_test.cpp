// The monitors one window covers: the picture's place on each, the pointer taken into the picture of the monitor it
// is on, a window that does not cover them, and the monitors that hold others.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "compat/sdl/present/monitor_layout.h"
#include "compat/process/x_monitors.h"

namespace {

using sdl::MonitorLayout;

bool Same(const SDL_Rect& a, const SDL_Rect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

std::string Text(const SDL_Rect& r)
{
    return std::to_string(r.w) + "x" + std::to_string(r.h) + "+" + std::to_string(r.x) + "+" + std::to_string(r.y);
}

struct LayoutCase {
    std::string name;
    std::vector<SDL_Rect> monitors;
    SDL_Rect bounds;
    // Where each monitor's picture lies in a window over the bounds.
    std::vector<SDL_Rect> pictures;
};

void PrintTo(const LayoutCase& c, std::ostream* out)
{
    *out << c.name;
}

class Layouts : public testing::TestWithParam<LayoutCase> { };

TEST_P(Layouts, PlaceThePictureCentredOnEachMonitorWithItsShapeKept)
{
    const LayoutCase& c = GetParam();
    MonitorLayout layout(640, 480);
    layout.SetMonitors(c.monitors);
    const SDL_Rect bounds = layout.Bounds();
    ASSERT_TRUE(Same(bounds, c.bounds)) << Text(bounds);
    layout.SetWindow(bounds.x, bounds.y, bounds.w, bounds.h);
    ASSERT_EQ(layout.Monitors().size(), c.pictures.size());
    for (std::size_t i = 0; i < c.pictures.size(); ++i)
        EXPECT_TRUE(Same(layout.PictureInWindow(i), c.pictures[i])) << i << ": " << Text(layout.PictureInWindow(i));
}

INSTANTIATE_TEST_SUITE_P(Monitors, Layouts,
    testing::Values(LayoutCase { "SideBySide", { { 0, 0, 1280, 1024 }, { 1280, 0, 1280, 1024 } }, { 0, 0, 2560, 1024 },
                        { { 0, 32, 1280, 960 }, { 1280, 32, 1280, 960 } } },
        LayoutCase { "OneAboveTheOther", { { 0, 0, 1280, 960 }, { 0, 960, 1280, 960 } }, { 0, 0, 1280, 1920 },
            { { 0, 0, 1280, 960 }, { 0, 960, 1280, 960 } } },
        LayoutCase { "WideBesideSquare", { { 0, 0, 1920, 1080 }, { 1920, 0, 1280, 1024 } }, { 0, 0, 3200, 1080 },
            { { 240, 0, 1440, 1080 }, { 1920, 32, 1280, 960 } } },
        // The window starts at the bounds' corner, wherever that lies on the root.
        LayoutCase { "RightOfTheRoot", { { 640, 0, 640, 480 }, { 1280, 0, 640, 480 } }, { 640, 0, 1280, 480 },
            { { 0, 0, 640, 480 }, { 640, 0, 640, 480 } } }),
    [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// A window that the window manager kept to one monitor shows the picture on the monitors it covers, and a window that
// covers none is its own monitor; nothing is drawn outside it.
TEST(Window, CoversOnlyTheMonitorsItHoldsWhole)
{
    MonitorLayout layout(640, 480);
    layout.SetMonitors({ { 0, 0, 1280, 1024 }, { 1280, 0, 1280, 1024 } });
    layout.SetWindow(1280, 0, 1280, 1024);
    ASSERT_EQ(layout.Monitors().size(), 1u);
    EXPECT_TRUE(Same(layout.MonitorInWindow(0), { 0, 0, 1280, 1024 }));
    layout.SetWindow(100, 100, 800, 600);
    ASSERT_EQ(layout.Monitors().size(), 1u);
    EXPECT_TRUE(Same(layout.MonitorInWindow(0), { 0, 0, 800, 600 }));
    EXPECT_TRUE(Same(layout.PictureInWindow(0), { 0, 0, 800, 600 }));
}

TEST(Window, ANewPlaceIsANewGeneration)
{
    MonitorLayout layout(640, 480);
    layout.SetMonitors({ { 0, 0, 640, 480 } });
    layout.SetWindow(0, 0, 640, 480);
    const unsigned first = layout.Generation();
    layout.SetWindow(0, 0, 640, 480);
    EXPECT_EQ(layout.Generation(), first);
    layout.SetWindow(0, 0, 800, 480);
    EXPECT_NE(layout.Generation(), first);
}

TEST(MonitorsThatHoldOthers, AreLeftOut)
{
    // The server's monitor of a whole output that `xrandr --setmonitor` split in two, and a mirror of the left half.
    const std::vector<SDL_Rect> kept = process::WithoutContainers(
        { { 0, 0, 1280, 1024 }, { 1280, 0, 1280, 1024 }, { 0, 0, 2560, 1024 }, { 0, 0, 1280, 1024 } });
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_TRUE(Same(kept[0], { 0, 0, 1280, 1024 }));
    EXPECT_TRUE(Same(kept[1], { 1280, 0, 1280, 1024 }));
}

} // namespace
