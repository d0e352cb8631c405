// The user's input, and what is none, under headless mutter and kwin, through their Xwayland and natively: Alt+Tab
// back to zu5 and to another window, a jump whose first motion brings the pointer's entering, a keyboard that comes
// to an empty seat, and the wheel.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/desktops/kwin_session.h"
#include "tests/desktops/mutter_session.h"
#include "tests/desktops/zu5_on_compositor.h"
#include "tests/linux/test_times.h"
#include "tests/linux/tested_program.h"

using namespace std::chrono_literals;

namespace {

// Alt+Tab through Xwayland on kwin: zu5 hears Alt's press, kwin's switcher takes its release. The switcher is the
// window manager's own, which ends nothing, and the next key is no longer one pressed with Alt: it ends it.
TEST(AltTab, ThroughXwaylandOnKwinLeavesTheNextKeyEndingIt)
{
    KwinSession session(1, MonitorSize { width, height });
    ASSERT_TRUE(session.Ready()) << session.Problem();
    ChildProcess zu5({ Zu5Program(), "/s" }, ProgramEnvironmentOn(session, Path::xwayland));
    ASSERT_TRUE(zu5.Started());
    ASSERT_TRUE(WindowUp(session, zu5, Path::xwayland));
    ASSERT_EQ(zu5.WaitForExit(settleWatchTime), std::nullopt) << "ended by itself";
    ASSERT_TRUE(session.Key(evdev::leftAlt, true));
    ASSERT_TRUE(session.Tap(evdev::tab));
    // Held as a hand holds it while the switcher shows.
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(session.Key(evdev::leftAlt, false));
    ASSERT_EQ(zu5.WaitForExit(inputHeardTime), std::nullopt) << "Alt+Tab ended it";
    ASSERT_TRUE(session.Tap(evdev::a));
    EXPECT_EQ(zu5.WaitForExit(inputEndingTime), 0) << "the key after Alt+Tab did not end it";
}

// Alt+Tab to another program's window, which then has the keyboard, ends zu5 with 0 on kwin, through Xwayland and
// natively, as another program taking the foreground does on Windows.
class AltTabToAnotherWindow : public testing::TestWithParam<Path> { };

TEST_P(AltTabToAnotherWindow, EndsIt)
{
    KwinSession session(1, MonitorSize { width, height });
    ASSERT_TRUE(session.Ready()) << session.Problem();
    ChildProcess other({ ZU5_XLOGO, "-title", "another program" }, session.Environment(true));
    ASSERT_TRUE(other.Started());
    std::string why;
    ASSERT_TRUE(session.XWindowShown("another program", std::chrono::steady_clock::now() + sessionShowingTime, why))
        << why;
    ChildProcess zu5({ Zu5Program(), "/s" }, ProgramEnvironmentOn(session, GetParam()));
    ASSERT_TRUE(zu5.Started());
    ASSERT_TRUE(WindowUp(session, zu5, GetParam()));
    ASSERT_EQ(zu5.WaitForExit(settleWatchTime), std::nullopt) << "ended by itself";
    ASSERT_TRUE(session.Key(evdev::leftAlt, true));
    ASSERT_TRUE(session.Tap(evdev::tab));
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(session.Key(evdev::leftAlt, false));
    EXPECT_EQ(zu5.WaitForExit(inputEndingTime + 1s), 0) << "the other window took the keyboard and it ran on";
}

INSTANTIATE_TEST_SUITE_P(Kwin, AltTabToAnotherWindow, testing::Values(Path::xwayland, Path::wayland),
    [](const testing::TestParamInfo<Path>& info) { return info.param == Path::xwayland ? "Xwayland" : "Natively"; });

// Natively on mutter, which tells the pointer's entering only as the pointer moves: the pointer left where it was as
// zu5 came up, a jump in two motions ends it, the entering coming with the first.
TEST(Jump, NativelyOnMutterEndsOnTheSecondMotionWhenTheEnteringCameWithTheFirst)
{
    MutterSession session({ MonitorSize { 3840, 2160 } });
    ASSERT_TRUE(session.Ready()) << session.Problem();
    ASSERT_TRUE(session.Place(1920, 1080));
    ChildProcess zu5({ Zu5Program(), "/s" }, ProgramEnvironmentOn(session, Path::wayland));
    ASSERT_TRUE(zu5.Started());
    ASSERT_TRUE(WindowUp(session, zu5, Path::wayland));
    ASSERT_EQ(zu5.WaitForExit(settleWatchTime), std::nullopt) << "ended by itself";
    ASSERT_TRUE(session.Move(-60, 10));
    ASSERT_TRUE(session.Move(-60, 10));
    EXPECT_EQ(zu5.WaitForExit(inputEndingTime), 0) << "two motions of a jump did not end it";
}

// Natively on mutter the remote desktop's keyboard comes to a seat that had none with its first key, which mutter
// sends before zu5's window has the keyboard (its protocol log shows the keyboard's entering and no key): the
// arrival itself ends zu5 with 0, whatever that key was, F10 too.
TEST(ArrivingKeyboard, NativelyOnMutterEndsItWhateverItsFirstKey)
{
    MutterSession session({ MonitorSize { width, height } }, false);
    ASSERT_TRUE(session.Ready()) << session.Problem();
    ChildProcess zu5({ Zu5Program(), "/s" }, ProgramEnvironmentOn(session, Path::wayland));
    ASSERT_TRUE(zu5.Started());
    ASSERT_TRUE(BufferOnEveryMonitor(zu5, 1));
    ASSERT_EQ(zu5.WaitForExit(settleWatchTime), std::nullopt) << "ended by itself";
    ASSERT_TRUE(session.Tap(evdev::f10));
    EXPECT_EQ(zu5.WaitForExit(inputEndingTime), 0) << "the keyboard's arrival did not end it";
}

// The wheel ends nothing, on either compositor and either path: notches one by one and in a quick turn, the pointer
// resting; then a key ends it.
struct WheelCase {
    const char* name;
    Desktop desktop;
    Path path;
};

void PrintTo(const WheelCase& each, std::ostream* out)
{
    *out << each.name;
}

class WheelOnCompositor : public testing::TestWithParam<WheelCase> { };

TEST_P(WheelOnCompositor, EndsNothing)
{
    const WheelCase& each = GetParam();
    std::unique_ptr<CompositorSession> started = Start(each.desktop, 1);
    CompositorSession& session = *started;
    ASSERT_TRUE(session.Ready()) << session.Problem();
    // A first run, ended by a key, leaves Xwayland with the pointer where that run's window last had it; the pointer
    // then moves while no X window is under it.
    ASSERT_TRUE(session.Place(width / 2 + 100, height / 2 + 50));
    ASSERT_TRUE(EndedByAKey(session, each.path));
    ASSERT_TRUE(session.Place(width / 2 - 200, height / 2 - 100));
    ChildProcess zu5({ Zu5Program(), "/s" }, ProgramEnvironmentOn(session, each.path));
    ASSERT_TRUE(zu5.Started());
    ASSERT_TRUE(WindowUp(session, zu5, each.path));
    ASSERT_EQ(zu5.WaitForExit(settleWatchTime), std::nullopt) << "ended by itself";
    for (int notch = 0; notch < 4; ++notch) {
        ASSERT_TRUE(session.Wheel(notch % 2 == 0 ? 1 : -1));
        ASSERT_EQ(zu5.WaitForExit(300ms), std::nullopt) << "notch " << notch << " ended it";
    }
    for (int notch = 0; notch < 6; ++notch)
        ASSERT_TRUE(session.Wheel(1));
    ASSERT_EQ(zu5.WaitForExit(inputHeardTime), std::nullopt) << "a quick turn of the wheel ended it";
    ASSERT_TRUE(session.Tap(evdev::a));
    EXPECT_EQ(zu5.WaitForExit(inputEndingTime), 0) << "a key did not end it";
}

INSTANTIATE_TEST_SUITE_P(Wheel, WheelOnCompositor,
    testing::Values(WheelCase { "MutterXwayland", Desktop::mutter, Path::xwayland },
        WheelCase { "MutterWayland", Desktop::mutter, Path::wayland },
        WheelCase { "KwinXwayland", Desktop::kwin, Path::xwayland },
        WheelCase { "KwinWayland", Desktop::kwin, Path::wayland }),
    [](const testing::TestParamInfo<WheelCase>& info) { return std::string(info.param.name); });

} // namespace
