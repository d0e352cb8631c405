// zu5 on the second X screen of a display that has two and no Xinerama: DISPLAY=:N.1 draws on screen 1 and claims
// it, screen 0 stays as it was, and a zu5 on screen 0 still starts beside it.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/linux/child_process.h"
#include "tests/linux/scene_on_screen.h"
#include "tests/linux/test_times.h"
#include "tests/linux/x_display.h"
#include "tests/linux/tested_program.h"

using namespace std::chrono_literals;

namespace {

// For the tools on `screen`.
EnvironmentChanges OnScreen(const XvfbServer& server, int screen)
{
    return { { "DISPLAY", server.Display() + "." + std::to_string(screen) }, { "WAYLAND_DISPLAY", std::nullopt } };
}

// For zu5 on `screen`.
EnvironmentChanges ProgramOnScreen(const XvfbServer& server, int screen)
{
    EnvironmentChanges environment = OnScreen(server, screen);
    const EnvironmentChanges program = ProgramEnvironment();
    environment.insert(environment.end(), program.begin(), program.end());
    return environment;
}

bool Screenshot(const XvfbServer& server, int screen, ScreenImage& image, std::string& error)
{
    return TakeImage(server.Display() + "." + std::to_string(screen), "", 0, image, error);
}

testing::AssertionResult SceneOnScreen(const XvfbServer& server, int screen, ChildProcess& program)
{
    const auto look = [&](std::string& why) -> std::optional<std::pair<int, int>> {
        ScreenImage image;
        if (!Screenshot(server, screen, image, why))
            return std::nullopt;
        return FittedShownRows(image, why);
    };
    std::string why;
    if (WaitForMovingScene(SingleLook(look), program, std::chrono::steady_clock::now() + sceneShowingTime, why))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "screen " << screen << ": " << why;
}

TEST(SecondXScreen, IsTheOneDrawnOnAndClaimed)
{
    XvfbServer server(800, 600, 24, { "-screen", "1", "1024x768x24" });
    ASSERT_TRUE(server.Running());
    std::string output;
    // Keys go where the pointer is: on screen 1, once the server says it is there.
    bool placed = false;
    for (int attempt = 0; attempt < 50 && !placed; ++attempt) {
        RunTool({ ZU5_XDOTOOL, "mousemove", "--screen", "1", "512", "384" }, OnScreen(server, 1), output);
        placed = RunTool({ ZU5_XDOTOOL, "getmouselocation", "--shell" }, OnScreen(server, 1), output) == 0
            && output.find("SCREEN=1") != std::string::npos;
        if (!placed)
            std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(placed) << "the pointer did not go to screen 1: " << output;
    std::string why;
    ScreenImage before;
    ASSERT_TRUE(Screenshot(server, 0, before, why)) << why;

    ChildProcess second({ Zu5Program(), "/s" }, ProgramOnScreen(server, 1));
    ASSERT_TRUE(second.Started());
    ASSERT_TRUE(SceneOnScreen(server, 1, second));
    ScreenImage after;
    ASSERT_TRUE(Screenshot(server, 0, after, why)) << why;
    EXPECT_TRUE(after.pixels == before.pixels) << "screen 0 changed";
    // Screen 1 is claimed: a second zu5 there ends at once.
    ChildProcess again({ Zu5Program(), "/s" }, ProgramOnScreen(server, 1));
    EXPECT_EQ(again.WaitForExit(sceneShowingTime), 0);
    EXPECT_NE(again.Errors().find("already running"), std::string::npos) << again.Errors();
    ASSERT_EQ(RunTool({ ZU5_XDOTOOL, "key", "a" }, OnScreen(server, 1), output), 0);
    EXPECT_EQ(second.WaitForExit(inputEndingTime), 0) << second.Errors();

    // Screen 0 was never claimed: a zu5 there starts and shows its scene.
    ChildProcess first({ Zu5Program(), "/s" }, ProgramOnScreen(server, 0));
    ASSERT_TRUE(first.Started());
    EXPECT_TRUE(SceneOnScreen(server, 0, first));
}

} // namespace
