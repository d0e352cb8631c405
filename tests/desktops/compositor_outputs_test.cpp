// Monitors that change under zu5 on headless mutter and kwin, natively and through their Xwayland: a monitor's scale
// changed and back, or an output turned off and on again, ends nothing, and every output that is on still shows it.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/desktops/kwin_session.h"
#include "tests/desktops/mutter_session.h"
#include "tests/desktops/zu5_on_compositor.h"
#include "tests/linux/test_times.h"
#include "tests/linux/tested_program.h"

using namespace std::chrono_literals;

namespace {

// A monitor's scale changed from 1 to 2 and back while zu5 runs on two, natively on mutter and through its Xwayland,
// as GNOME's settings change it: no input, it runs on; then a key ends it.
class ScaleChange : public testing::TestWithParam<Path> { };

TEST_P(ScaleChange, OnMutterEndsNothing)
{
    // mutter offers scale 2 only where the logical monitor is at least 800 x 480.
    MutterSession session({ MonitorSize { 1920, 1080 }, MonitorSize { 1920, 1080 } });
    ASSERT_TRUE(session.Ready()) << session.Problem();
    ChildProcess zu5({ Zu5Program(), "/s" }, ProgramEnvironmentOn(session, GetParam()));
    ASSERT_TRUE(zu5.Started());
    ASSERT_TRUE(WindowUp(session, zu5, GetParam()));
    ASSERT_EQ(zu5.WaitForExit(settleWatchTime), std::nullopt) << "ended by itself";
    std::string why;
    // Natively each output still shows one of zu5's windows: SDL minimised one that the compositor's re-placing
    // of the other put beside it.
    const auto everyOutputShown = [&] {
        if (GetParam() == Path::wayland) {
            EXPECT_EQ(OutputsWithoutASurface(zu5.Errors()), std::vector<unsigned> {}) << "outputs showing no window";
        }
    };
    ASSERT_TRUE(session.SetScale(1, 2.0, why)) << why;
    ASSERT_EQ(zu5.WaitForExit(settleWatchTime + 1s), std::nullopt) << "the scale's change ended it";
    everyOutputShown();
    ASSERT_TRUE(session.SetScale(1, 1.0, why)) << why;
    ASSERT_EQ(zu5.WaitForExit(settleWatchTime + 1s), std::nullopt) << "the scale's change back ended it";
    everyOutputShown();
    ASSERT_TRUE(session.Tap(evdev::a));
    EXPECT_EQ(zu5.WaitForExit(inputEndingTime), 0) << "a key did not end it";
}

INSTANTIATE_TEST_SUITE_P(Mutter, ScaleChange, testing::Values(Path::xwayland, Path::wayland),
    [](const testing::TestParamInfo<Path>& info) { return info.param == Path::xwayland ? "Xwayland" : "Natively"; });

struct OutputCase {
    const char* name;
    Path path;
    // The output turned off and then on again, as kwin names it.
    const char* output;
    // Where the pointer stands on the plane of outputs as zu5 starts: kwin puts it on another output as its own goes
    // off, and re-places a full-screen window where the pointer was as it went full screen.
    int pointerX;
};

void PrintTo(const OutputCase& each, std::ostream* out)
{
    *out << each.name;
}

// One of two outputs turned off and on again while zu5 runs, as KDE's display settings do, with the pointer on one or
// the other: no input, it runs on, and each output that is on shows the scene, as kwin composes it; then a key ends
// it.
class OutputOffAndOn : public testing::TestWithParam<OutputCase> { };

TEST_P(OutputOffAndOn, OnKwinEveryOutputOnShowsTheScene)
{
    const OutputCase& each = GetParam();
    KwinSession session(2, { width, height });
    ASSERT_TRUE(session.Ready()) << session.Problem();
    ASSERT_TRUE(session.Place(each.pointerX, height / 2));
    ChildProcess zu5({ Zu5Program(), "/s" }, ProgramEnvironmentOn(session, each.path));
    ASSERT_TRUE(zu5.Started());
    ASSERT_TRUE(WindowUp(session, zu5, each.path));
    const Grab workspace = [&](ScreenImage& shot, std::string& why) { return session.Workspace(shot, why); };
    ASSERT_TRUE(SceneOnEveryMonitor(workspace, zu5, 2));
    ASSERT_EQ(zu5.WaitForExit(settleWatchTime), std::nullopt) << "ended by itself";
    std::string why;
    ASSERT_TRUE(session.EnableOutput(each.output, false, why)) << why;
    EXPECT_TRUE(SceneOnEveryMonitor(workspace, zu5, 1)) << "with " << each.output << " off";
    ASSERT_EQ(zu5.WaitForExit(settleWatchTime), std::nullopt) << "turning " << each.output << " off ended it";
    ASSERT_TRUE(session.EnableOutput(each.output, true, why)) << why;
    EXPECT_TRUE(SceneOnEveryMonitor(workspace, zu5, 2)) << "with " << each.output << " on again";
    ASSERT_EQ(zu5.WaitForExit(settleWatchTime), std::nullopt) << "turning " << each.output << " on ended it";
    ASSERT_TRUE(session.Tap(evdev::a));
    EXPECT_EQ(zu5.WaitForExit(inputEndingTime), 0) << "a key did not end it";
}

INSTANTIATE_TEST_SUITE_P(Kwin, OutputOffAndOn,
    testing::Values(OutputCase { "NativelySecondOutput", Path::wayland, "Virtual-1", 300 },
        OutputCase { "XwaylandSecondOutput", Path::xwayland, "Virtual-1", 300 },
        OutputCase { "NativelySecondOutputUnderThePointer", Path::wayland, "Virtual-1", width + 300 },
        OutputCase { "XwaylandSecondOutputUnderThePointer", Path::xwayland, "Virtual-1", width + 300 },
        OutputCase { "NativelyFirstOutputUnderThePointer", Path::wayland, "Virtual-0", 300 },
        OutputCase { "XwaylandFirstOutputUnderThePointer", Path::xwayland, "Virtual-0", 300 }),
    [](const testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

} // namespace
