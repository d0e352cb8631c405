// zu5 as a display hack on an Xvfb server of each test's own: drawing into a window the test made, by each way a host
// names it, or into the root window; leaving that window, the pointer and the input to the host; its bad ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/linux/child_process.h"
#include "tests/linux/host_stand_in.h"
#include "tests/linux/scene_on_screen.h"
#include "tests/linux/test_times.h"
#include "tests/linux/x_display.h"
#include "tests/linux/tested_program.h"

// Last, since its macros (None, Bool) would rename what the test framework declares.
#include <X11/Xlib.h>

using namespace std::chrono_literals;

namespace {

std::string Hex(unsigned long id)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

enum class Naming { Variable, LongOption, ShortOption };

struct HostCase {
    std::string name;
    Naming naming;
    int width;
    int height;
    bool hostTakesButtonPresses;
};

void PrintTo(const HostCase& c, std::ostream* out)
{
    *out << c.name;
}

// Waits until `window` shows the scene scaled to `width` x `height`, while `program` runs.
testing::AssertionResult HostedSceneShown(
    const XvfbServer& server, unsigned long window, ChildProcess& program, int width, int height)
{
    const auto look = [&](std::string& why) -> std::optional<std::pair<int, int>> {
        ScreenImage image;
        if (!TakeWindowScreenshot(server, window, image, why))
            return std::nullopt;
        if (image.width != width || image.height != height) {
            why = "the window is " + std::to_string(image.width) + " x " + std::to_string(image.height);
            return std::nullopt;
        }
        return FittedShownRows(image, why);
    };
    std::string why;
    if (WaitForMovingScene(SingleLook(look), program, std::chrono::steady_clock::now() + sceneShowingTime, why))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << why;
}

// The whole screen, the picture fitted into it.
SceneLook ScreenLook(const XvfbServer& server)
{
    return SingleLook([&server](std::string& why) -> std::optional<std::pair<int, int>> {
        ScreenImage image;
        if (!TakeScreenshot(server, image, why))
            return std::nullopt;
        return FittedShownRows(image, why);
    });
}

// zu5 as a display hack in `window`, or full screen on its own when `window` is 0.
std::unique_ptr<ChildProcess> StartZu5(const XvfbServer& server, unsigned long window)
{
    std::vector<std::string> argv { Zu5Program() };
    if (window != 0)
        argv.insert(argv.end(), { "--window-id", Hex(window) });
    else
        argv.push_back("/s");
    EnvironmentChanges environment = server.Environment();
    const EnvironmentChanges program = ProgramEnvironment();
    environment.insert(environment.end(), program.begin(), program.end());
    return std::make_unique<ChildProcess>(argv, environment);
}

// Waits until the whole screen shows the scene scaled to it, while `program` runs.
testing::AssertionResult FullScreenSceneShown(const XvfbServer& server, ChildProcess& program)
{
    std::string why;
    if (WaitForMovingScene(ScreenLook(server), program, std::chrono::steady_clock::now() + sceneShowingTime, why))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << why;
}

// An Xvfb server with the test's host window on it, and zu5 started to draw into that window.
class HackInWindow {
public:
    HackInWindow(int width, int height, bool hostTakesButtonPresses)
        : server_(1600, 900)
    {
        if (!server_.Running())
            return;
        watch_ = std::make_unique<WindowWatch>(server_);
        host_ = std::make_unique<HostStandIn>(server_, width, height, hostTakesButtonPresses);
    }

    bool Ready() const
    {
        return watch_ != nullptr && watch_->Connected() && host_->Made();
    }

    // Starts zu5 with the window named by `naming` and, beyond the server's, the environment changes `extra`.
    bool Launch(Naming naming, const EnvironmentChanges& extra = {})
    {
        std::vector<std::string> argv { Zu5Program() };
        EnvironmentChanges environment = server_.Environment();
        environment.insert(environment.end(), extra.begin(), extra.end());
        // A host gives the id in hex or in decimal; each naming takes one of them.
        switch (naming) {
        case Naming::Variable:
            argv.push_back("--root");
            environment.emplace_back("XSCREENSAVER_WINDOW", Hex(host_->Id()));
            break;
        case Naming::LongOption:
            argv.insert(argv.end(), { "--window-id", std::to_string(host_->Id()) });
            break;
        case Naming::ShortOption:
            argv.insert(argv.end(), { "-window-id", Hex(host_->Id()) });
            break;
        }
        program_ = std::make_unique<ChildProcess>(argv, environment);
        return program_->Started();
    }

    // Waits until the host's window shows the scene scaled to `width` x `height`.
    testing::AssertionResult SceneShown(int width, int height)
    {
        return HostedSceneShown(server_, host_->Id(), *program_, width, height);
    }

    const XvfbServer& Server() const
    {
        return server_;
    }
    WindowWatch& Watch()
    {
        return *watch_;
    }
    HostStandIn& Host()
    {
        return *host_;
    }
    ChildProcess& Program()
    {
        return *program_;
    }

private:
    XvfbServer server_;
    std::unique_ptr<WindowWatch> watch_;
    std::unique_ptr<HostStandIn> host_;
    std::unique_ptr<ChildProcess> program_;
};

class DrawsIntoTheHostsWindow : public testing::TestWithParam<HostCase> { };

// The window shows the headless build's frame scaled with bars; zu5 maps nothing of its own, changes nothing of the
// window but its contents, leaves the pointer shown, and ends with 0 on SIGTERM.
TEST_P(DrawsIntoTheHostsWindow, AndLeavesTheRestToTheHost)
{
    const HostCase& c = GetParam();
    HackInWindow hack(c.width, c.height, c.hostTakesButtonPresses);
    ASSERT_TRUE(hack.Ready());
    ASSERT_TRUE(PlacePointer(hack.Server(), c.width / 2, c.height / 2));
    const std::string before = hack.Host().State();
    ASSERT_TRUE(hack.Launch(c.naming));
    ASSERT_TRUE(hack.SceneShown(c.width, c.height));
    EXPECT_EQ(hack.Host().State(), before);
    EXPECT_EQ(hack.Watch().WindowsMappedBesides(hack.Host().Id()), 0);
    EXPECT_TRUE(hack.Watch().PointerVisible());
    ASSERT_EQ(kill(hack.Program().Id(), SIGTERM), 0);
    EXPECT_EQ(hack.Program().WaitForExit(endingTimeout), 0) << hack.Program().Errors();
}

INSTANTIATE_TEST_SUITE_P(Hosts, DrawsIntoTheHostsWindow,
    testing::Values(HostCase { "VariablePreviewSized", Naming::Variable, 565, 317, false },
        HostCase { "LongOptionWide", Naming::LongOption, 1280, 720, false },
        HostCase { "ShortOptionTall", Naming::ShortOption, 400, 600, false },
        // Only one client may take a window's button presses; the hack must not be refused where the host does.
        HostCase { "HostTakingButtonPresses", Naming::LongOption, 565, 317, true }),
    [](const testing::TestParamInfo<HostCase>& info) { return info.param.name; });

// The settings dialog's preview may be resized while the hack runs; the picture follows it.
TEST(HostsWindowResized, IsFilledAgainAtItsNewShape)
{
    HackInWindow hack(565, 317, false);
    ASSERT_TRUE(hack.Ready());
    ASSERT_TRUE(hack.Launch(Naming::LongOption));
    ASSERT_TRUE(hack.SceneShown(565, 317));
    hack.Host().Resize(1280, 720);
    EXPECT_TRUE(hack.SceneShown(1280, 720));
    hack.Host().Resize(300, 400);
    EXPECT_TRUE(hack.SceneShown(300, 400));
}

// A window over the host's, taken away again, leaves the hack to draw all of its picture anew.
TEST(HostsWindowUncovered, ShowsTheWholeSceneAgain)
{
    HackInWindow hack(565, 317, false);
    ASSERT_TRUE(hack.Ready());
    ASSERT_TRUE(hack.Launch(Naming::LongOption));
    ASSERT_TRUE(hack.SceneShown(565, 317));
    std::string why;
    ASSERT_TRUE(CoverTheScreenAWhile(hack.Server(), why)) << why;
    EXPECT_TRUE(hack.SceneShown(565, 317));
}

// A host with several monitors runs one hack in a window on each, all on one X screen: none is refused as a second
// zu5 on the screen, and each draws its own window.
TEST(SeveralOnOneScreen, TwoHacksEachDrawTheirWindow)
{
    XvfbServer server(1600, 900);
    ASSERT_TRUE(server.Running());
    HostStandIn left(server, 565, 317, false, 0, 0);
    HostStandIn right(server, 565, 317, false, 800, 400);
    ASSERT_TRUE(left.Made() && right.Made());
    auto first = StartZu5(server, left.Id());
    auto second = StartZu5(server, right.Id());
    EXPECT_TRUE(HostedSceneShown(server, left.Id(), *first, 565, 317));
    EXPECT_TRUE(HostedSceneShown(server, right.Id(), *second, 565, 317));
    for (ChildProcess* hack : { first.get(), second.get() }) {
        ASSERT_EQ(kill(hack->Id(), SIGTERM), 0);
        EXPECT_EQ(hack->WaitForExit(endingTimeout), 0) << hack->Errors();
    }
}

// A hack and a full-screen zu5 on one screen, started in either order: the screen's claim is the full-screen one's
// alone, so neither keeps the other from running.
TEST(SeveralOnOneScreen, AHackBesideAFullScreenZu5)
{
    for (const bool hackFirst : { true, false }) {
        SCOPED_TRACE(hackFirst ? "the hack first" : "the full-screen zu5 first");
        XvfbServer server(1600, 900);
        ASSERT_TRUE(server.Running());
        std::unique_ptr<HostStandIn> host;
        std::unique_ptr<ChildProcess> hack;
        std::unique_ptr<ChildProcess> fullScreen;
        // What is mapped later lies on top: each is checked where it shows.
        if (hackFirst) {
            host = std::make_unique<HostStandIn>(server, 565, 317, false);
            ASSERT_TRUE(host->Made());
            hack = StartZu5(server, host->Id());
            ASSERT_TRUE(HostedSceneShown(server, host->Id(), *hack, 565, 317));
            fullScreen = StartZu5(server, 0);
            EXPECT_TRUE(FullScreenSceneShown(server, *fullScreen));
        } else {
            fullScreen = StartZu5(server, 0);
            ASSERT_TRUE(FullScreenSceneShown(server, *fullScreen));
            host = std::make_unique<HostStandIn>(server, 565, 317, false);
            ASSERT_TRUE(host->Made());
            hack = StartZu5(server, host->Id());
            EXPECT_TRUE(HostedSceneShown(server, host->Id(), *hack, 565, 317));
        }
        for (ChildProcess* program : { hack.get(), fullScreen.get() }) {
            EXPECT_EQ(program->Errors().find("already running"), std::string::npos) << program->Errors();
            ASSERT_EQ(kill(program->Id(), SIGTERM), 0);
            EXPECT_EQ(program->WaitForExit(endingTimeout), 0) << program->Errors();
        }
    }
}

// A host that destroys its window without ending the hack first (a settings dialog that is itself ended) ends it.
TEST(HostsWindowDestroyed, EndsItWithExitCodeZero)
{
    HackInWindow hack(565, 317, false);
    ASSERT_TRUE(hack.Ready());
    ASSERT_TRUE(hack.Launch(Naming::ShortOption));
    ASSERT_TRUE(hack.SceneShown(565, 317));
    hack.Host().Destroy();
    EXPECT_EQ(hack.Program().WaitForExit(endingTimeout), 0) << hack.Program().Errors();
    EXPECT_EQ(hack.Program().Errors(), "");
}

// A host that destroys its window while the hack is still taking it (a preview closed at once) ends it the same way,
// at whatever moment of the start that comes, without Xlib's raw error report.
TEST(HostsWindowDestroyedAsItStarts, EndsItWithExitCodeZero)
{
    XvfbServer server(1600, 900);
    ASSERT_TRUE(server.Running());
    for (int run = 0; run < 24; ++run) {
        HostStandIn host(server, 565, 317, false);
        ASSERT_TRUE(host.Made());
        EnvironmentChanges environment = server.Environment();
        environment.emplace_back("XSCREENSAVER_WINDOW", Hex(host.Id()));
        ChildProcess program({ Zu5Program(), "--root" }, environment);
        ASSERT_TRUE(program.Started());
        // From before the window is looked up to after it is drawn into.
        std::this_thread::sleep_for(std::chrono::milliseconds(4 * run));
        host.Destroy();
        const std::optional<int> code = program.WaitForExit(endingTimeout);
        const std::string errors = program.Errors();
        // Gone before zu5 first looked, it is a window that does not exist, said so with exit code 1.
        if (code == 1 && errors.rfind("zu5: no window ", 0) == 0)
            continue;
        EXPECT_EQ(code, 0) << "destroyed after " << 4 * run << " ms: " << errors;
        EXPECT_EQ(errors, "") << "destroyed after " << 4 * run << " ms";
    }
}

// The start-up failure's message goes to standard error: a box would stay unseen behind the host's grab.
TEST(StartUpFailureInTheHostsWindow, IsReportedOnStandardErrorWithoutABox)
{
    HackInWindow hack(565, 317, false);
    ASSERT_TRUE(hack.Ready());
    ASSERT_TRUE(hack.Launch(Naming::Variable, { { "SDL_VIDEODRIVER", "zu5-no-such-driver" } }));
    EXPECT_EQ(hack.Program().WaitForExit(sceneShowingTime), 0);
    EXPECT_NE(hack.Program().Errors().find("ZU5: DirectDraw object can not be created!"), std::string::npos)
        << hack.Program().Errors();
    EXPECT_EQ(hack.Watch().WindowsMappedBesides(hack.Host().Id()), 0);
}

// The host keeps the input: keys, clicks and jumps of the pointer over its window end nothing. The host here leaves
// the button presses free, since one that took them would keep them from any other client anyway.
TEST(InputOverTheHostsWindow, EndsNothing)
{
    HackInWindow hack(640, 480, false);
    ASSERT_TRUE(hack.Ready());
    ASSERT_TRUE(PlacePointer(hack.Server(), 100, 100));
    ASSERT_TRUE(hack.Launch(Naming::Variable));
    ASSERT_TRUE(hack.SceneShown(640, 480));
    std::vector<std::string> input = PointerMoves({ { 102, 100 }, { 300, 300 } });
    input.insert(input.end(), { "click", "1", "click", "3", "key", "a" });
    ASSERT_TRUE(Xdotool(hack.Server(), input));
    EXPECT_EQ(hack.Program().WaitForExit(1s), std::nullopt) << "ended by input: " << hack.Program().Errors();
    EXPECT_TRUE(hack.SceneShown(640, 480));
}

// Without a host's window, --root draws on the whole screen, scaled the same way.
TEST(RootWindow, ShowsTheSceneScaledToTheScreen)
{
    XvfbServer server(1000, 600);
    ASSERT_TRUE(server.Running());
    WindowWatch watch(server);
    ASSERT_TRUE(watch.Connected());
    ChildProcess program({ Zu5Program(), "-root" }, server.Environment());
    std::string why;
    ASSERT_TRUE(
        WaitForMovingScene(ScreenLook(server), program, std::chrono::steady_clock::now() + sceneShowingTime, why))
        << why;
    EXPECT_EQ(watch.WindowsMappedBesides(0), 0);
    ASSERT_EQ(kill(program.Id(), SIGTERM), 0);
    EXPECT_EQ(program.WaitForExit(endingTimeout), 0) << program.Errors();
}

struct BadTargetCase {
    std::string name;
    std::vector<std::string> arguments;
    EnvironmentChanges environment;
    std::string message;
};

void PrintTo(const BadTargetCase& c, std::ostream* out)
{
    *out << c.name;
}

class RefusesBadTarget : public testing::TestWithParam<BadTargetCase> { };

// Exit code 1 with the reason on standard error, and no window made.
TEST_P(RefusesBadTarget, WithExitCodeOneAndAMessage)
{
    const BadTargetCase& c = GetParam();
    XvfbServer server(640, 480);
    ASSERT_TRUE(server.Running());
    WindowWatch watch(server);
    ASSERT_TRUE(watch.Connected());
    std::vector<std::string> argv { Zu5Program() };
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    // The case's changes replace the server's.
    EnvironmentChanges environment = c.environment;
    for (const auto& change : server.Environment())
        if (std::none_of(
                environment.begin(), environment.end(), [&](const auto& own) { return own.first == change.first; }))
            environment.push_back(change);
    ChildProcess program(argv, environment);
    EXPECT_EQ(program.WaitForExit(sceneShowingTime), 1);
    EXPECT_NE(program.Errors().find(c.message), std::string::npos) << program.Errors();
    EXPECT_EQ(watch.WindowsCreated(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ids, RefusesBadTarget,
    testing::Values(BadTargetCase { "Word", { "--window-id", "preview" }, {}, "\"preview\" is not an X window id" },
        BadTargetCase { "HexPrefixAlone", { "-window-id", "0x" }, {}, "\"0x\" is not an X window id" },
        BadTargetCase { "TrailingGarbage", { "--window-id", "123abc" }, {}, "\"123abc\" is not an X window id" },
        BadTargetCase { "Negative", { "--window-id", "-5" }, {}, "\"-5\" is not an X window id" },
        BadTargetCase { "Zero", { "--window-id", "0" }, {}, "\"0\" is not an X window id" },
        BadTargetCase { "BeyondXIds", { "--window-id", "0x20000000" }, {}, "\"0x20000000\" is not an X window id" },
        BadTargetCase { "Missing", { "/s", "--window-id" }, {}, "--window-id needs a window id" },
        BadTargetCase { "NoSuchWindow", { "--window-id", "0x1ffffff" }, {}, "no window 0x1ffffff" },
        BadTargetCase { "VariableWord", { "--root" }, { { "XSCREENSAVER_WINDOW", "screen" } },
            "XSCREENSAVER_WINDOW \"screen\" is not an X window id" },
        BadTargetCase {
            "VariableNoSuchWindow", { "--root" }, { { "XSCREENSAVER_WINDOW", "31457279" } }, "no window 0x1dfffff" },
        BadTargetCase {
            "RootWithoutXDisplay", { "--root" }, { { "DISPLAY", std::nullopt } }, "cannot open the X display" }),
    [](const testing::TestParamInfo<BadTargetCase>& info) { return info.param.name; });

// A window that takes input but has no pixels (class InputOnly) is refused as a bad id is, not drawn into until Xlib
// ends the program with BadGC.
TEST(RefusesBadTarget, AnInputOnlyWindow)
{
    XvfbServer server(640, 480);
    ASSERT_TRUE(server.Running());
    Display* display = XOpenDisplay(server.Display().c_str());
    ASSERT_NE(display, nullptr);
    XSetWindowAttributes attributes {};
    const Window window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 320, 240, 0, 0, InputOnly,
        CopyFromParent, 0, &attributes);
    XMapWindow(display, window);
    XSync(display, False);
    EnvironmentChanges environment = server.Environment();
    ChildProcess program({ Zu5Program(), "--window-id", std::to_string(window) }, environment);
    EXPECT_EQ(program.WaitForExit(sceneShowingTime), 1) << program.Errors();
    EXPECT_NE(program.Errors().find("is an input-only window, which cannot be drawn on"), std::string::npos)
        << program.Errors();
    XCloseDisplay(display);
}

} // namespace
