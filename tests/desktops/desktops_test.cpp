// zu5 on the desktops users have: no window manager, openbox, xfwm4, mutter or kwin, on one monitor or on two RandR
// monitors side by side, one above the other, or of different sizes, and on two Xinerama heads. Every monitor shows the
// frame scaled into it; no input ends nothing, while it settles on the desktop, nor does a slow drift across the seam
// between two monitors; a key, a click on each monitor and a jump each end it with exit code 0.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/desktops/saver_on_desktop.h"
#include "tests/desktops/x_desktop.h"
#include "tests/linux/test_times.h"

using namespace std::chrono_literals;

namespace {

struct DesktopCase {
    std::string name;
    int width;
    int height;
    std::vector<ScreenRect> monitors;
    WindowManager manager;
    bool xinerama = false;
    // Through SDL's OpenGL renderer (Mesa's llvmpipe here), the path taken where a graphics processor draws.
    bool renderer = false;
};

enum class Input { key, click, jump };

struct RunCase {
    DesktopCase desktop;
    Input input;
    // The monitor the pointer stands on when zu5 starts, and where the click or the jump happens.
    std::size_t monitor;
};

std::string CaseName(const testing::TestParamInfo<RunCase>& info)
{
    const RunCase& c = info.param;
    const char* input = c.input == Input::key ? "Key" : c.input == Input::click ? "Click" : "Jump";
    return c.desktop.name + "_" + input + "OnMonitor" + std::to_string(c.monitor);
}

void PrintTo(const RunCase& c, std::ostream* out)
{
    *out << c.desktop.name;
}

ScreenRect Centre(const ScreenRect& monitor)
{
    return { monitor.x + monitor.width / 2, monitor.y + monitor.height / 2, 0, 0 };
}

bool Covers(const ScreenRect& outer, const ScreenRect& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width
        && inner.y + inner.height <= outer.y + outer.height;
}

std::string Text(const ScreenRect& r)
{
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+"
        + std::to_string(r.y);
}

class OnTheDesktop : public testing::TestWithParam<RunCase> { };

TEST_P(OnTheDesktop, EveryMonitorShowsTheFrameAndOnlyTheUsersInputEndsIt)
{
    const RunCase& c = GetParam();
    XDesktop desktop(c.desktop.width, c.desktop.height, c.desktop.monitors, c.desktop.manager, c.desktop.xinerama);
    ASSERT_TRUE(desktop.Ready()) << desktop.Problem();
    const ScreenRect start = Centre(desktop.Monitors()[c.monitor]);
    ASSERT_TRUE(PlacePointer(desktop.Server(), start.x, start.y));
    SaverOnDesktop saver(desktop);
    ASSERT_TRUE(saver.Launch({ "/s" },
        c.desktop.renderer ? EnvironmentChanges { { "SDL_RENDER_DRIVER", "opengl" } } : EnvironmentChanges {}));
    std::string why;
    ASSERT_TRUE(saver.WaitForSceneOnEveryMonitor(why, c.desktop.renderer)) << why;
    ASSERT_TRUE(saver.SettlesShowingTheScene(why, c.desktop.renderer)) << why;
    // Still every monitor: the window manager has not moved the window onto one in the meantime.
    const std::vector<ScreenRect> windows = ShownWindowsNamed(desktop.Server(), "ZU5");
    ASSERT_EQ(windows.size(), 1u);
    for (const ScreenRect& monitor : desktop.Monitors())
        EXPECT_TRUE(Covers(windows[0], monitor))
            << "the window (" << Text(windows[0]) << ") leaves out the monitor " << Text(monitor);
    switch (c.input) {
    case Input::key:
        ASSERT_TRUE(Xdotool(desktop.Server(), { "key", "a" }));
        break;
    case Input::click:
        ASSERT_TRUE(Xdotool(desktop.Server(), { "click", "1" }));
        break;
    case Input::jump:
        ASSERT_TRUE(
            Xdotool(desktop.Server(), { "mousemove", std::to_string(start.x + 60), std::to_string(start.y + 10) }));
        break;
    }
    EXPECT_EQ(saver.Program().WaitForExit(inputEndingTime), 0) << saver.Program().Errors();
}

const std::vector<ScreenRect> sideBySide { { 0, 0, 1280, 1024 }, { 1280, 0, 1280, 1024 } };
const std::vector<ScreenRect> aboveEachOther { { 0, 0, 1024, 768 }, { 0, 768, 1024, 768 } };
const std::vector<ScreenRect> wideBesideSquare { { 0, 0, 1920, 1080 }, { 1920, 0, 1280, 1024 } };
// A laptop's 1280 x 800 beside a wide monitor: the server cannot sample the picture's 1066 columns there as the fit
// does, so zu5 draws this layout into its window's surface itself.
const std::vector<ScreenRect> laptopBesideWide { { 0, 0, 1280, 800 }, { 1280, 0, 1920, 1080 } };

std::vector<RunCase> Runs()
{
    const std::vector<DesktopCase> desktops {
        { "OneMonitorOpenbox", 1280, 1024, {}, WindowManager::openbox },
        { "OneMonitorXfwm4", 1280, 1024, {}, WindowManager::xfwm4 },
        { "OneMonitorMutter", 1280, 1024, {}, WindowManager::mutter },
        { "OneMonitorKwin", 1280, 1024, {}, WindowManager::kwin },
        { "SideBySide", 2560, 1024, sideBySide, WindowManager::none },
        { "SideBySideOpenbox", 2560, 1024, sideBySide, WindowManager::openbox },
        { "SideBySideXfwm4", 2560, 1024, sideBySide, WindowManager::xfwm4 },
        { "SideBySideMutter", 2560, 1024, sideBySide, WindowManager::mutter },
        { "SideBySideKwin", 2560, 1024, sideBySide, WindowManager::kwin },
        { "AboveEachOther", 1024, 1536, aboveEachOther, WindowManager::none },
        { "AboveEachOtherOpenbox", 1024, 1536, aboveEachOther, WindowManager::openbox },
        { "WideBesideSquare", 3200, 1080, wideBesideSquare, WindowManager::none },
        { "WideBesideSquareXfwm4", 3200, 1080, wideBesideSquare, WindowManager::xfwm4 },
        { "LaptopBesideWide", 3200, 1080, laptopBesideWide, WindowManager::none },
        { "XineramaHeads", 2560, 1024, sideBySide, WindowManager::none, true },
        { "XineramaHeadsOpenbox", 2560, 1024, sideBySide, WindowManager::openbox, true },
        { "WideBesideSquareThroughOpenGL", 3200, 1080, wideBesideSquare, WindowManager::none, false, true },
    };
    std::vector<RunCase> runs;
    for (const DesktopCase& desktop : desktops) {
        const std::size_t monitors = desktop.monitors.empty() ? 1 : desktop.monitors.size();
        runs.push_back({ desktop, Input::key, 0 });
        // The renderer's path differs from the surface's in its drawing only; the input is the same.
        if (desktop.renderer)
            continue;
        for (std::size_t m = 0; m < monitors; ++m)
            runs.push_back({ desktop, Input::click, m });
        runs.push_back({ desktop, Input::jump, monitors - 1 });
    }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Desktops, OnTheDesktop, testing::ValuesIn(Runs()), CaseName);

struct DriftCase {
    std::string name;
    int width;
    int height;
    std::vector<ScreenRect> monitors;
    // The pointer drifts a pixel at a time from `from` across the seam, as far again beyond it.
    ScreenRect from;
    int dx;
    int dy;
};

void PrintTo(const DriftCase& c, std::ostream* out)
{
    *out << c.name;
}

class Drifts : public testing::TestWithParam<DriftCase> { };

// Across the seam the pictures' coordinates jump; the pointer's slow drift is still no move that ends it.
TEST_P(Drifts, AcrossTheSeamEndNothing)
{
    const DriftCase& c = GetParam();
    XDesktop desktop(c.width, c.height, c.monitors, WindowManager::none);
    ASSERT_TRUE(desktop.Ready()) << desktop.Problem();
    ASSERT_TRUE(PlacePointer(desktop.Server(), c.from.x, c.from.y));
    SaverOnDesktop saver(desktop);
    ASSERT_TRUE(saver.Launch());
    std::string why;
    ASSERT_TRUE(saver.WaitForSceneOnEveryMonitor(why)) << why;
    // Settled first: a move in the settle time may be taken as the server's correction, and end nothing for that.
    ASSERT_TRUE(saver.SettlesShowingTheScene(why)) << why;
    std::vector<std::pair<int, int>> drift;
    for (int step = 1; step <= 40; ++step)
        drift.emplace_back(c.from.x + c.dx * step, c.from.y + c.dy * step);
    ASSERT_TRUE(Xdotool(desktop.Server(), PointerMoves(drift, std::chrono::milliseconds(20))));
    ASSERT_TRUE(saver.StillShowsTheScene(why)) << "after the drift: " << why;
    // It still hears the pointer: a jump ends it.
    const ScreenRect beyond { c.from.x + c.dx * 40 + 60, c.from.y + c.dy * 40 + 60, 0, 0 };
    ASSERT_TRUE(Xdotool(desktop.Server(), { "mousemove", std::to_string(beyond.x), std::to_string(beyond.y) }));
    EXPECT_EQ(saver.Program().WaitForExit(inputEndingTime), 0) << saver.Program().Errors();
}

INSTANTIATE_TEST_SUITE_P(Desktops, Drifts,
    testing::Values(DriftCase { "WideBesideSquare", 3200, 1080, wideBesideSquare, { 1900, 540, 0, 0 }, 1, 0 },
        DriftCase { "AboveEachOther", 1024, 1536, aboveEachOther, { 512, 748, 0, 0 }, 0, 1 }),
    [](const testing::TestParamInfo<DriftCase>& info) { return info.param.name; });

} // namespace
