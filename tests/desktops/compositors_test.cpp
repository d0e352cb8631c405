// zu5 under headless mutter and kwin, through their Xwayland and as their own Wayland client, on one monitor and on
// two: the pointer moved over the bare desktop between two runs, a key of a shortcut held as it starts, no input while
// it settles, two nudges of the pointer and a slow drift across the seam between the monitors end nothing; a key, a
// click or a jump then ends it with 0.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/desktops/kwin_session.h"
#include "tests/desktops/zu5_on_compositor.h"
#include "tests/linux/test_times.h"
#include "tests/linux/tested_program.h"

using namespace std::chrono_literals;

namespace {

// Long enough for the window to be up and for anything about its decorations to be said.
constexpr auto settleTime = 3s;

enum class Held { none, super, ctrl };
enum class Ending { key, click, jump };

struct Case {
    const char* name;
    Desktop desktop;
    Path path;
    int monitors;
    Held held;
    Ending ending;
};

void PrintTo(const Case& each, std::ostream* out)
{
    *out << each.name;
}

class OnCompositor : public testing::TestWithParam<Case> { };

std::uint32_t HeldCode(Held held)
{
    return held == Held::super ? evdev::leftSuper : evdev::leftCtrl;
}

TEST_P(OnCompositor, EndsOnlyOnTheUsersInput)
{
    const Case& each = GetParam();
    std::unique_ptr<CompositorSession> started = Start(each.desktop, each.monitors);
    CompositorSession& session = *started;
    ASSERT_TRUE(session.Ready()) << session.Problem();
    // A first run, ended by a key, leaves Xwayland with the pointer where that run's window last had it.
    ASSERT_TRUE(session.Place(width / 2 + 100, height / 2 + 50));
    ASSERT_TRUE(EndedByAKey(session, each.path));
    // Then moved while no X window is under it; on two monitors near the seam, which the drift crosses.
    const int startX = each.monitors == 2 ? width - 20 : 300;
    ASSERT_TRUE(session.Place(startX, 200));
    if (each.held != Held::none) {
        ASSERT_TRUE(session.Key(HeldCode(each.held), true));
    }

    ChildProcess zu5({ Zu5Program(), "/s" }, ProgramEnvironmentOn(session, each.path));
    ASSERT_TRUE(zu5.Started());
    ASSERT_TRUE(WindowUp(session, zu5, each.path));
    // Through Xwayland, off zu5's window, which spans the monitors; natively on kwin, off what it composes; natively on
    // mutter, only the sizes of what zu5 hands it, and that it goes on handing it frames.
    const auto showsTheScene = [&](bool again) {
        if (each.path == Path::xwayland) {
            return SceneOnEveryMonitor(
                [&](ScreenImage& shot, std::string& why) { return session.XWindowImage("ZU5", shot, why); }, zu5,
                each.monitors);
        }
        if (each.desktop == Desktop::kwin) {
            auto& kwin = static_cast<KwinSession&>(session);
            return SceneOnEveryMonitor(
                [&](ScreenImage& shot, std::string& why) { return kwin.Workspace(shot, why); }, zu5, each.monitors);
        }
        return again ? FramesGoOn(zu5, each.monitors) : BufferOnEveryMonitor(zu5, each.monitors);
    };
    ASSERT_TRUE(showsTheScene(false));
    // What could end it by itself (the stale pointer position Xwayland may report, keys found down) comes within the
    // input gate's settle time after its showing or focus, both past once its scene shows on every monitor: it runs
    // on through that time, and its scene still moves after it.
    ASSERT_EQ(zu5.WaitForExit(settleWatchTime), std::nullopt) << "ended by itself";
    ASSERT_TRUE(showsTheScene(true)) << "after the settle time";
    if (each.held != Held::none) {
        ASSERT_TRUE(session.Key(HeldCode(each.held), false));
        ASSERT_EQ(zu5.WaitForExit(inputHeardTime), std::nullopt) << "ended on the held key's release";
    }
    for (int nudge = 0; nudge < 2; ++nudge) {
        ASSERT_TRUE(session.Move(2, 0));
        ASSERT_EQ(zu5.WaitForExit(inputHeardTime), std::nullopt) << "nudge " << nudge << " ended it";
    }
    // 2 pixels every 100 ms, across the seam on two monitors.
    for (int step = 0; step < 20; ++step) {
        ASSERT_TRUE(session.Move(2, 0));
        ASSERT_EQ(zu5.WaitForExit(100ms), std::nullopt) << "the drift ended it at step " << step;
    }
    ASSERT_EQ(zu5.WaitForExit(inputHeardTime), std::nullopt) << "the drift ended it";

    switch (each.ending) {
    case Ending::key:
        ASSERT_TRUE(session.Tap(evdev::a));
        break;
    case Ending::click:
        ASSERT_TRUE(session.Button(evdev::buttonLeft, true));
        ASSERT_TRUE(session.Button(evdev::buttonLeft, false));
        break;
    case Ending::jump:
        // In two motions, as a hand makes a jump: a first one that only tells where the pointer is ends nothing.
        ASSERT_TRUE(session.Move(-60, 10));
        ASSERT_TRUE(session.Move(-60, 10));
        break;
    }
    EXPECT_EQ(zu5.WaitForExit(inputEndingTime), 0);
    if (each.path == Path::xwayland) {
        EXPECT_EQ(zu5.Errors(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OnCompositor,
    testing::Values(
        Case { "MutterXwaylandOneMonitorSuperHeld_Key", Desktop::mutter, Path::xwayland, 1, Held::super, Ending::key },
        Case {
            "MutterXwaylandOneMonitorCtrlHeld_Click", Desktop::mutter, Path::xwayland, 1, Held::ctrl, Ending::click },
        Case { "MutterXwaylandOneMonitor_Jump", Desktop::mutter, Path::xwayland, 1, Held::none, Ending::jump },
        Case { "MutterXwaylandTwoMonitors_Key", Desktop::mutter, Path::xwayland, 2, Held::none, Ending::key },
        Case { "MutterXwaylandTwoMonitorsSuperHeld_Click", Desktop::mutter, Path::xwayland, 2, Held::super,
            Ending::click },
        Case { "MutterXwaylandTwoMonitorsCtrlHeld_Jump", Desktop::mutter, Path::xwayland, 2, Held::ctrl, Ending::jump },
        Case { "MutterWaylandOneMonitorSuperHeld_Key", Desktop::mutter, Path::wayland, 1, Held::super, Ending::key },
        Case { "MutterWaylandOneMonitorCtrlHeld_Click", Desktop::mutter, Path::wayland, 1, Held::ctrl, Ending::click },
        Case { "MutterWaylandOneMonitor_Jump", Desktop::mutter, Path::wayland, 1, Held::none, Ending::jump },
        Case { "MutterWaylandTwoMonitors_Key", Desktop::mutter, Path::wayland, 2, Held::none, Ending::key },
        Case {
            "MutterWaylandTwoMonitorsSuperHeld_Click", Desktop::mutter, Path::wayland, 2, Held::super, Ending::click },
        Case { "MutterWaylandTwoMonitorsCtrlHeld_Jump", Desktop::mutter, Path::wayland, 2, Held::ctrl, Ending::jump },
        Case { "KwinXwaylandOneMonitorSuperHeld_Key", Desktop::kwin, Path::xwayland, 1, Held::super, Ending::key },
        Case { "KwinXwaylandOneMonitorCtrlHeld_Click", Desktop::kwin, Path::xwayland, 1, Held::ctrl, Ending::click },
        Case { "KwinXwaylandOneMonitor_Jump", Desktop::kwin, Path::xwayland, 1, Held::none, Ending::jump },
        Case { "KwinXwaylandTwoMonitors_Key", Desktop::kwin, Path::xwayland, 2, Held::none, Ending::key },
        Case { "KwinXwaylandTwoMonitorsSuperHeld_Click", Desktop::kwin, Path::xwayland, 2, Held::super, Ending::click },
        Case { "KwinXwaylandTwoMonitorsCtrlHeld_Jump", Desktop::kwin, Path::xwayland, 2, Held::ctrl, Ending::jump },
        Case { "KwinWaylandOneMonitorSuperHeld_Key", Desktop::kwin, Path::wayland, 1, Held::super, Ending::key },
        Case { "KwinWaylandOneMonitorCtrlHeld_Click", Desktop::kwin, Path::wayland, 1, Held::ctrl, Ending::click },
        Case { "KwinWaylandOneMonitor_Jump", Desktop::kwin, Path::wayland, 1, Held::none, Ending::jump },
        Case { "KwinWaylandTwoMonitors_Key", Desktop::kwin, Path::wayland, 2, Held::none, Ending::key },
        Case { "KwinWaylandTwoMonitorsSuperHeld_Click", Desktop::kwin, Path::wayland, 2, Held::super, Ending::click },
        Case { "KwinWaylandTwoMonitorsCtrlHeld_Jump", Desktop::kwin, Path::wayland, 2, Held::ctrl, Ending::jump }),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Natively, with nothing asked of the protocol log: standard error stays empty, decorations or not.
class Natively : public testing::TestWithParam<Desktop> { };

TEST_P(Natively, SaysNothingOnStandardError)
{
    std::unique_ptr<CompositorSession> started = Start(GetParam(), 1);
    CompositorSession& session = *started;
    ASSERT_TRUE(session.Ready()) << session.Problem();
    EnvironmentChanges environment = session.Environment(false);
    const EnvironmentChanges extra = ProgramEnvironment();
    environment.insert(environment.end(), extra.begin(), extra.end());
    ChildProcess zu5({ Zu5Program(), "/s" }, environment);
    ASSERT_TRUE(zu5.Started());
    ASSERT_EQ(zu5.WaitForExit(settleTime), std::nullopt) << "ended by itself: " << zu5.Errors();
    // A key each half second until it has the keyboard and ends.
    std::optional<int> exit;
    const auto deadline = std::chrono::steady_clock::now() + sessionShowingTime;
    while (!exit && std::chrono::steady_clock::now() < deadline) {
        ASSERT_TRUE(session.Tap(evdev::a));
        exit = zu5.WaitForExit(500ms);
    }
    EXPECT_EQ(exit, 0);
    EXPECT_EQ(zu5.Errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Desktops, Natively, testing::Values(Desktop::mutter, Desktop::kwin),
    [](const testing::TestParamInfo<Desktop>& info) { return info.param == Desktop::mutter ? "Mutter" : "Kwin"; });

} // namespace
