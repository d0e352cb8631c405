// zu5 as an X client of Xwayland under a headless sway, the way Wayland desktops run X programs: a freshly started
// Xwayland, and a second run after the pointer moved over the bare desktop, where Xwayland first reports where the
// pointer was when an X window last had it. Each shows the scaled frame, keeps running through the time it settles in
// without input, and ends on a key or a jump; keys held at its start end nothing until pressed again.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/desktops/sway_session.h"
#include "tests/desktops/zu5_on_sway.h"
#include "tests/linux/test_times.h"

using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t keysymA = 0x61;
constexpr std::uint32_t keysymShift = 0xFFE1;

enum class Input { key, jump };

// Runs zu5 with the pointer at `pointer`: the scene shows, five seconds end nothing, `input` then ends it.
void RunUntil(SwaySession& session, std::pair<int, int> pointer, Input input)
{
    Zu5OnSway zu5(session, Path::xwayland);
    ASSERT_TRUE(zu5.Launch());
    ASSERT_TRUE(zu5.SceneShown());
    ASSERT_TRUE(zu5.Settles());
    // A jump as a hand makes it, in more than one motion: the first may only tell Xwayland where the pointer is.
    if (input == Input::key) {
        ASSERT_TRUE(session.Input().Tap(keysymA));
    } else {
        ASSERT_TRUE(session.Input().Pointer(pointer.first + 30, pointer.second + 5));
        ASSERT_TRUE(session.Input().Pointer(pointer.first + 60, pointer.second + 10));
    }
    EXPECT_EQ(zu5.Run().WaitForExit(inputEndingTime), 0) << zu5.Run().Errors();
}

class OnXwayland : public testing::TestWithParam<Input> { };

std::string InputName(const testing::TestParamInfo<Input>& info)
{
    return info.param == Input::key ? "Key" : "Jump";
}

TEST_P(OnXwayland, AFreshXwaylandEndsOnlyOnTheUsersInput)
{
    SwaySession session(1280, 720);
    ASSERT_TRUE(session.Ready()) << session.Problem();
    // The seat's pointer somewhere else than the output's centre, where a fresh Xwayland puts its own.
    ASSERT_TRUE(session.Input().Pointer(200, 150));
    RunUntil(session, { 200, 150 }, GetParam());
}

TEST_P(OnXwayland, ASecondRunAfterThePointerMovedOverTheDesktopEndsOnlyOnTheUsersInput)
{
    SwaySession session(1280, 720);
    ASSERT_TRUE(session.Ready()) << session.Problem();
    ASSERT_TRUE(session.Input().Pointer(200, 150));
    RunUntil(session, { 200, 150 }, Input::key);
    ASSERT_TRUE(session.Swaymsg({ "seat", "-", "cursor", "set", "900", "500" }));
    RunUntil(session, { 900, 500 }, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Input, OnXwayland, testing::Values(Input::key, Input::jump), InputName);

// Shift and a letter held, as a shortcut's keys are when it starts the screen saver: Xwayland reports them down
// when its window takes the keyboard.
TEST(HeldKeysOnXwayland, EndNothingUntilPressedAgain)
{
    SwaySession session(1280, 720);
    ASSERT_TRUE(session.Ready()) << session.Problem();
    ASSERT_TRUE(session.Input().Pointer(640, 360));
    ASSERT_TRUE(session.Input().Key(keysymShift, true));
    ASSERT_TRUE(session.Input().Key(keysymA, true));
    Zu5OnSway zu5(session, Path::xwayland);
    ASSERT_TRUE(zu5.Launch());
    ASSERT_TRUE(zu5.SceneShown());
    ASSERT_TRUE(zu5.Settles()) << "while the keys were held";
    ASSERT_TRUE(session.Input().Key(keysymA, false));
    ASSERT_TRUE(session.Input().Key(keysymShift, false));
    ASSERT_TRUE(zu5.StillShowsTheScene()) << "after the keys were released";
    ASSERT_TRUE(session.Input().Tap(keysymA));
    EXPECT_EQ(zu5.Run().WaitForExit(inputEndingTime), 0) << zu5.Run().Errors();
}

} // namespace
