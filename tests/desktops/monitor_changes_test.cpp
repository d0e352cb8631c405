// Monitors that change while zu5 runs: each monitor there is then shows the frame fitted into it, and the change is no
// input that ends it.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/desktops/saver_on_desktop.h"
#include "tests/desktops/x_desktop.h"
#include "tests/linux/x_display.h"

using namespace std::chrono_literals;

namespace {

struct ChangeCase {
    const char* name;
    int width;
    int height;
    // Before and after; none: the screen's own monitor.
    std::vector<ScreenRect> before;
    std::vector<ScreenRect> after;
    // Where set, the change is the screen's own: its one output takes this size, and the screen with it.
    ResizableServer::Size resized = { 0, 0 };
    // Where the pointer stands.
    int pointerX = 100;
    int pointerY = 100;
    // The resize asked as `xrandr -s` asks it.
    bool sizeOnly = false;
};

void PrintTo(const ChangeCase& c, std::ostream* out)
{
    *out << c.name;
}

class MonitorsChange : public testing::TestWithParam<ChangeCase> { };

TEST_P(MonitorsChange, EveryMonitorThenShowsTheFrameAndAKeyStillEndsIt)
{
    const ChangeCase& c = GetParam();
    const bool resizes = c.resized.width != 0;
    const auto made = resizes
        ? std::make_unique<XDesktop>(std::vector<ResizableServer::Size> { { c.width, c.height }, c.resized })
        : std::make_unique<XDesktop>(c.width, c.height, c.before, WindowManager::none);
    XDesktop& desktop = *made;
    ASSERT_TRUE(desktop.Ready()) << desktop.Problem();
    ASSERT_TRUE(PlacePointer(desktop.Server(), c.pointerX, c.pointerY));
    SaverOnDesktop saver(desktop);
    ASSERT_TRUE(saver.Launch());
    std::string why;
    ASSERT_TRUE(saver.WaitForSceneOnEveryMonitor(why)) << "before the change: " << why;
    // Past its first moments, in which it takes no motion for input anyway.
    ASSERT_TRUE(saver.SettlesShowingTheScene(why)) << "before the change: " << why;
    ASSERT_TRUE(resizes ? desktop.ResizeScreen(c.resized.width, c.resized.height, c.sizeOnly) : desktop.ChangeMonitors(c.after))
        << desktop.Problem();
    EXPECT_TRUE(saver.WaitForSceneOnEveryMonitor(why)) << "after the change: " << why;
    // A nudge is measured from where the pointer is now, wherever the change left it.
    ASSERT_TRUE(Xdotool(desktop.Server(), { "mousemove_relative", "--", "2", "0" }));
    EXPECT_EQ(saver.Program().WaitForExit(2s), std::nullopt)
        << "the change ended it; its errors: " << saver.Program().Errors();
    ASSERT_TRUE(Xdotool(desktop.Server(), { "key", "a" }));
    EXPECT_EQ(saver.Program().WaitForExit(10s), 0) << saver.Program().Errors();
}

const std::vector<ScreenRect> left { { 0, 0, 1280, 1024 } };
const std::vector<ScreenRect> sideBySide { { 0, 0, 1280, 1024 }, { 1280, 0, 1280, 1024 } };
const std::vector<ScreenRect> smallBesideWide { { 0, 0, 1024, 768 }, { 1024, 0, 1536, 1024 } };

INSTANTIATE_TEST_SUITE_P(Monitors, MonitorsChange,
    testing::Values(
        // One monitor comes beside the one there was, where the desktop showed.
        ChangeCase { "OneAdded", 2560, 1024, left, sideBySide },
        // Of two, one goes: the picture is on the one left only.
        ChangeCase { "OneRemoved", 2560, 1024, sideBySide, left },
        // Both made monitors go: the screen is one monitor again, with one picture.
        ChangeCase { "BothRemoved", 2560, 1024, sideBySide, {} },
        // The whole screen split by a seam: no picture across it.
        ChangeCase { "SplitInTwo", 2560, 1024, {}, sideBySide },
        // Monitors of other sizes in their place.
        ChangeCase { "OthersInTheirPlace", 2560, 1024, sideBySide, smallBesideWide },
        // The screen made smaller, to a size of another shape: the picture fitted into what is left.
        ChangeCase { "ScreenShrunk", 3840, 1200, {}, {}, { 1280, 1024 } },
        // The screen made larger: the picture fitted into all of it, none of the desktop beside it.
        ChangeCase { "ScreenGrown", 1280, 1024, {}, {}, { 3840, 1200 } },
        // Made smaller under the pointer, which the server then moves inside the screen: that is no jump.
        ChangeCase { "ScreenShrunkUnderThePointer", 1920, 1080, {}, {}, { 800, 600 }, 1800, 1000 },
        ChangeCase { "ScreenSizeSetUnderThePointer", 1920, 1080, {}, {}, { 800, 600 }, 1800, 1000, true },
        ChangeCase { "ScreenSizeSetTo720pUnderThePointer", 1920, 1080, {}, {}, { 1280, 720 }, 1800, 1000, true }),
    [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

} // namespace
