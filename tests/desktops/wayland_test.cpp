// zu5 as a native Wayland client of a headless sway, with no X server beside it: the scaled frame, the input that
// ends it, one per compositor, a start where the compositor gives no keyboard layout, and the compositor's end under
// it on either path (native, and through Xwayland).
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/desktops/sway_session.h"
#include "tests/linux/child_process.h"
#include "tests/desktops/zu5_on_sway.h"
#include "tests/linux/test_times.h"
#include "tests/linux/tested_program.h"

using namespace std::chrono_literals;

namespace {

constexpr int width = 1280;
constexpr int height = 720;

constexpr std::uint32_t keysymA = 0x61;

enum class Input { key, click, jump };

std::string InputName(const testing::TestParamInfo<Input>& info)
{
    const char* names[] = { "Key", "Click", "Jump" };
    return names[static_cast<int>(info.param)];
}

bool Give(SwaySession& session, Input input)
{
    switch (input) {
    case Input::key:
        return session.Input().Tap(keysymA);
    case Input::click:
        return session.Input().Pointer(300, 200, 1) && session.Input().Pointer(300, 200, 0);
    case Input::jump:
        return session.Input().Pointer(360, 210);
    }
    return false;
}

class OnWayland : public testing::TestWithParam<Input> { };

TEST_P(OnWayland, ShowsTheScaledFrameAndEndsOnTheUsersInput)
{
    SwaySession session(width, height);
    ASSERT_TRUE(session.Ready()) << session.Problem();
    ASSERT_TRUE(session.Input().Pointer(300, 200));
    Zu5OnSway zu5(session, Path::wayland);
    ASSERT_TRUE(zu5.Launch());
    ASSERT_TRUE(zu5.SceneShown());
    ASSERT_TRUE(zu5.Settles());
    // The first position the window gets only sets the anchor of the jump.
    ASSERT_TRUE(session.Input().Pointer(302, 201));
    ASSERT_TRUE(zu5.StillShowsTheScene()) << "after a small move";
    ASSERT_TRUE(Give(session, GetParam()));
    EXPECT_EQ(zu5.Run().WaitForExit(swayInputEndingTime), 0) << zu5.Run().Errors();
    EXPECT_EQ(zu5.Run().Errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Input, OnWayland, testing::Values(Input::key, Input::click, Input::jump), InputName);

TEST(OnWaylandOnce, ASecondStartEndsAtOnceAndTheFirstStillEndsOnAKey)
{
    SwaySession session(width, height);
    ASSERT_TRUE(session.Ready()) << session.Problem();
    Zu5OnSway first(session, Path::wayland);
    ASSERT_TRUE(first.Launch());
    ASSERT_TRUE(first.SceneShown());
    Zu5OnSway second(session, Path::wayland, first.Program());
    ASSERT_TRUE(second.Launch());
    EXPECT_EQ(second.Run().WaitForExit(endingTimeout), 0);
    EXPECT_EQ(second.Run().Errors(), "zu5: already running on this screen\n");
    // The same compositor named by its socket's path, from another runtime directory (root's run, say).
    std::string runtime, display;
    for (const auto& [name, value] : session.Environment(false)) {
        if (name == "XDG_RUNTIME_DIR" && value)
            runtime = *value;
        if (name == "WAYLAND_DISPLAY" && value)
            display = *value;
    }
    Zu5OnSway byPath(session, Path::wayland, first.Program());
    ASSERT_TRUE(byPath.Launch({ { "WAYLAND_DISPLAY", runtime + "/" + display }, { "XDG_RUNTIME_DIR", "/tmp" } }));
    EXPECT_EQ(byPath.Run().WaitForExit(endingTimeout), 0);
    EXPECT_EQ(byPath.Run().Errors(), "zu5: already running on this screen\n");
    ASSERT_TRUE(first.StillShowsTheScene()) << "after the second start";
    ASSERT_TRUE(session.Input().Tap(keysymA));
    EXPECT_EQ(first.Run().WaitForExit(swayInputEndingTime), 0) << first.Run().Errors();
}

// After a virtual keyboard's client has come and gone, sway gives the next window's keyboard no layout.
TEST(OnWaylandWithoutAKeyboardLayout, StartsAndStillEndsOnAKey)
{
    SwaySession session(width, height);
    ASSERT_TRUE(session.Ready()) << session.Problem();
    std::string output;
    ASSERT_EQ(RunTool(session.AsUser({ ZU5_WTYPE, "a" }), session.Environment(false), output), 0) << output;
    Zu5OnSway zu5(session, Path::wayland);
    ASSERT_TRUE(zu5.Launch());
    ASSERT_TRUE(zu5.SceneShown());
    ASSERT_TRUE(zu5.Settles());
    ASSERT_TRUE(session.Input().Tap(keysymA));
    EXPECT_EQ(zu5.Run().WaitForExit(swayInputEndingTime), 0) << zu5.Run().Errors();
}

// A virtual keyboard (an on-screen or a remote desktop's keyboard; wtype here), beside the seat's keyboard or as the
// seat's only one, brings a keymap of its own with its first key: that key ends zu5 with 0, whatever the keymap holds,
// and nothing crashes.
TEST(OnWaylandAVirtualKeyboard, EndsItWithItsFirstKey)
{
    const std::vector<std::vector<std::string>> typed = { { "hello" }, { "a" }, { "-k", "space" } };
    for (const auto seat : { SwaySession::Seat::withWayvnc, SwaySession::Seat::empty }) {
        for (const auto& words : typed) {
            SCOPED_TRACE(std::string(seat == SwaySession::Seat::empty ? "alone on the seat: " : "beside wayvnc's: ")
                + "wtype " + testing::PrintToString(words));
            SwaySession session(width, height, seat);
            ASSERT_TRUE(session.Ready()) << session.Problem();
            Zu5OnSway zu5(session, Path::wayland);
            ASSERT_TRUE(zu5.Launch());
            ASSERT_TRUE(zu5.SceneShown());
            std::vector<std::string> command { ZU5_WTYPE };
            command.insert(command.end(), words.begin(), words.end());
            std::string output;
            ASSERT_EQ(RunTool(session.AsUser(command), session.Environment(false), output), 0) << output;
            EXPECT_EQ(zu5.Run().WaitForExit(swayInputEndingTime), 0) << zu5.Run().Errors();
        }
    }
}

// A second output of another size beside the first, as `swaymsg create_output` adds one: each shows the picture
// fitted into it, and the user's input on the second ends zu5. The seat's devices are wayvnc's, whose pointer stays on
// the first output, so on the second the pointer is sway's own seat cursor.
constexpr int secondWidth = 1024;
constexpr int secondHeight = 768;

bool AddSecondOutput(SwaySession& session)
{
    return session.Swaymsg({ "create_output" })
        && session.Swaymsg({ "output", "HEADLESS-2", "resolution",
            std::to_string(secondWidth) + "x" + std::to_string(secondHeight), "position", std::to_string(width), "0" });
}

bool GiveOnSecondOutput(SwaySession& session, Input input)
{
    switch (input) {
    case Input::key:
        return session.Swaymsg({ "focus", "output", "HEADLESS-2" }) && session.Input().Tap(keysymA);
    case Input::click:
        return session.Swaymsg({ "seat", "-", "cursor", "press", "button1" })
            && session.Swaymsg({ "seat", "-", "cursor", "release", "button1" });
    case Input::jump:
        return session.Swaymsg({ "seat", "-", "cursor", "set", std::to_string(width + 360), "210" });
    }
    return false;
}

class OnTwoWaylandOutputs : public testing::TestWithParam<Input> { };

TEST_P(OnTwoWaylandOutputs, EachShowsTheScaledFrameAndInputOnTheSecondEndsIt)
{
    SwaySession session(width, height);
    ASSERT_TRUE(session.Ready()) << session.Problem();
    ASSERT_TRUE(AddSecondOutput(session));
    // The pointer on the second output from the start: a pointer that came over from the first would have jumped.
    ASSERT_TRUE(session.Swaymsg({ "seat", "-", "cursor", "set", std::to_string(width + 300), "200" }));
    Zu5OnSway zu5(session, Path::wayland);
    ASSERT_TRUE(zu5.Launch());
    ASSERT_TRUE(zu5.SceneShown("HEADLESS-1"));
    ASSERT_TRUE(zu5.SceneShown("HEADLESS-2"));
    ASSERT_TRUE(zu5.Settles("HEADLESS-2"));
    // A small move there: the anchor of the jump.
    ASSERT_TRUE(session.Swaymsg({ "seat", "-", "cursor", "set", std::to_string(width + 302), "201" }));
    ASSERT_TRUE(zu5.StillShowsTheScene("HEADLESS-2")) << "after a small move";
    ASSERT_TRUE(GiveOnSecondOutput(session, GetParam()));
    EXPECT_EQ(zu5.Run().WaitForExit(swayInputEndingTime), 0) << zu5.Run().Errors();
    EXPECT_EQ(zu5.Run().Errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Input, OnTwoWaylandOutputs, testing::Values(Input::key, Input::click, Input::jump), InputName);

// With too few file descriptors for libwayland, it ends at once with the reason, rather than spinning on a broken
// connection, deaf to signals: the connection's break with the display's exit code, or, where SDL's start is what
// failed, the start-up failure's message.
TEST(OnWaylandWithTooFewFileDescriptors, EndsWithTheReason)
{
    if (Zu5Sanitized())
        GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
    // A seat without a keyboard, whose keymap would take a descriptor sooner.
    SwaySession session(width, height, SwaySession::Seat::empty);
    ASSERT_TRUE(session.Ready()) << session.Problem();
    const std::string program = session.Install(Zu5Program());
    ASSERT_FALSE(program.empty());
    // Descriptors 3 to 5 free, whatever the test's runner left open, as from a terminal's shell.
    ChildProcess zu5(session.AsUser({ "/bin/sh", "-c", "exec 3>&- 4>&- 5>&-; ulimit -n 6 && exec \"$0\" /s", program }),
        session.Environment(false));
    ASSERT_TRUE(zu5.Started());
    const std::optional<int> code = zu5.WaitForExit(endingTimeout);
    const std::string errors = zu5.Errors();
    const auto endsWith = [&errors](const std::string& last) {
        return errors.size() >= last.size() && errors.compare(errors.size() - last.size(), last.size(), last) == 0;
    };
    if (code == 2) {
        EXPECT_NE(errors.find("zu5: the display's connection broke: to the Wayland compositor at WAYLAND_DISPLAY=wayland-"),
            std::string::npos)
            << errors;
        EXPECT_TRUE(endsWith(": Too many open files\n")) << errors;
    } else {
        EXPECT_EQ(code, 0) << errors;
        EXPECT_TRUE(endsWith("ZU5: DirectDraw object can not be created!\n")) << errors;
    }
}

class WhenTheCompositorEnds : public testing::TestWithParam<Path> { };

TEST_P(WhenTheCompositorEnds, Zu5EndsWithItsLineAndExitCodeTwo)
{
    SwaySession session(width, height);
    ASSERT_TRUE(session.Ready()) << session.Problem();
    Zu5OnSway zu5(session, GetParam());
    ASSERT_TRUE(zu5.Launch());
    ASSERT_TRUE(zu5.SceneShown());
    session.EndCompositor();
    EXPECT_EQ(zu5.Run().WaitForExit(endingTimeout), 2);
    const std::string line = GetParam() == Path::wayland ? "the Wayland compositor at WAYLAND_DISPLAY=wayland-"
                                                         : "the X server at DISPLAY=:";
    const std::string errors = zu5.Run().Errors();
    EXPECT_EQ(errors.rfind("zu5: the display went away: " + line, 0), 0u) << errors;
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
    EXPECT_NE(errors.find(" ended the connection\n"), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(Path, WhenTheCompositorEnds, testing::Values(Path::wayland, Path::xwayland),
    [](const testing::TestParamInfo<Path>& info) { return info.param == Path::wayland ? "Wayland" : "Xwayland"; });

} // namespace
