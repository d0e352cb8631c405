// zu5 left to run unattended on an Xvfb server of each test's own: the signals that end it, a second start on the
// same screen, a display of 256 mapped colours, and a long storm of small pointer moves.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/linux/busy_processors.h"
#include "tests/linux/child_process.h"
#include "tests/linux/scene_on_screen.h"
#include "tests/linux/test_times.h"
#include "tests/linux/x_display.h"
#include "tests/linux/tested_program.h"

using namespace std::chrono_literals;

namespace {

// zu5 on the server with the environment our programs get.
std::unique_ptr<ChildProcess> StartZu5(const XvfbServer& server, const EnvironmentChanges& extra = {})
{
    EnvironmentChanges environment = server.Environment();
    const EnvironmentChanges program = ProgramEnvironment();
    environment.insert(environment.end(), program.begin(), program.end());
    environment.insert(environment.end(), extra.begin(), extra.end());
    return std::make_unique<ChildProcess>(std::vector<std::string> { Zu5Program(), "/s" }, environment);
}

// Waits until the 640 x 480 screen (`screen` after the display's number, as in DISPLAY: none for the first) shows a
// frame of the scene.
testing::AssertionResult SceneShown(const XvfbServer& server, ChildProcess& zu5, const std::string& screen = "")
{
    const auto look = [&server, &screen](std::string& why) -> std::optional<std::pair<int, int>> {
        ScreenImage image;
        if (!TakeImage(server.Display() + screen, "", 0, image, why))
            return std::nullopt;
        if (auto picture = PictureOnScreen(image, { 1, 0, 0 }, why)) {
            if (auto rows = ShownRows(*picture))
                return rows;
            why = "the picture is not the scene for any pair of path rows";
        }
        return std::nullopt;
    };
    std::string why;
    if (WaitForMovingScene(SingleLook(look), zu5, std::chrono::steady_clock::now() + sceneShowingTime, why))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << why;
}

// Waits until a window titled ZU5 shows, while the program runs.
unsigned long WaitForWindow(WindowWatch& watch, ChildProcess& zu5)
{
    const auto deadline = std::chrono::steady_clock::now() + sceneShowingTime;
    unsigned long window = 0;
    while (window == 0 && std::chrono::steady_clock::now() < deadline && !zu5.WaitForExit(50ms))
        window = watch.FindShownWindow("ZU5");
    return window;
}

// The processes whose parent is `parent`.
std::vector<pid_t> Children(pid_t parent)
{
    std::ifstream list("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
    std::vector<pid_t> children;
    for (pid_t child; list >> child;)
        children.push_back(child);
    return children;
}

// Whether `process` still runs; a zombie has ended.
bool Running(pid_t process)
{
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    const auto state = line.rfind(')');
    return state != std::string::npos && state + 2 < line.size() && line[state + 2] != 'Z';
}

struct SignalCase {
    const char* name;
    int signal;
};

void PrintTo(const SignalCase& c, std::ostream* out)
{
    *out << c.name;
}

std::string SignalName(const testing::TestParamInfo<SignalCase>& info)
{
    return info.param.name;
}

const auto signalCases = testing::Values(SignalCase { "Terminate", SIGTERM }, SignalCase { "Interrupt", SIGINT },
    SignalCase { "HangUp", SIGHUP }, SignalCase { "Quit", SIGQUIT });

class EndsOnTheSignal : public testing::TestWithParam<SignalCase> { };

// Each ends it the way a close request does, beside a busy processor: the display given back, exit code 0.
TEST_P(EndsOnTheSignal, AsOnACloseRequest)
{
    const BusyProcessors load(1);
    XvfbServer server(640, 480);
    ASSERT_TRUE(server.Running());
    WindowWatch watch(server);
    auto zu5 = StartZu5(server);
    ASSERT_TRUE(SceneShown(server, *zu5));
    ASSERT_EQ(kill(zu5->Id(), GetParam().signal), 0);
    EXPECT_EQ(zu5->WaitForExit(endingTimeout), 0) << zu5->Errors();
    EXPECT_EQ(watch.FindShownWindow("ZU5"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndsOnTheSignal, signalCases, SignalName);

// Run as a developer runs it, without the tests' preloads: under the sanitizers its end reports nothing either.
TEST(ARunByHand, EndsCleanOnTheSignal)
{
    XvfbServer server(640, 480);
    ASSERT_TRUE(server.Running());
    ChildProcess zu5({ Zu5Program(), "/s" }, server.Environment());
    ASSERT_TRUE(SceneShown(server, zu5));
    ASSERT_EQ(kill(zu5.Id(), SIGTERM), 0);
    EXPECT_EQ(zu5.WaitForExit(endingTimeout), 0) << zu5.Errors();
    EXPECT_EQ(zu5.Errors(), "");
}

// Whether the desktop's dialog program (zenity, which GNOME desktops bring) is on the PATH that zu5 gets: SDL falls
// back on it when its own box ends without an answer.
struct DialogProgramCase {
    const char* name;
    bool installed;
};

void PrintTo(const DialogProgramCase& dialogProgram, std::ostream* out)
{
    *out << dialogProgram.name;
}

class WhileTheBoxIsOpen : public testing::TestWithParam<std::tuple<SignalCase, DialogProgramCase>> { };

// The start-up failure's box closes with the program at the first signal, beside a busy processor; the message is
// not shown again by another box, and nothing the program started outlives it.
TEST_P(WhileTheBoxIsOpen, TheSignalEndsTheProgramAndTheBox)
{
    const BusyProcessors load(1);
    const auto& [signal, dialogProgram] = GetParam();
    EnvironmentChanges environment { { "SDL_VIDEODRIVER", "zu5-no-such-driver" } };
    if (dialogProgram.installed)
        ASSERT_EQ(std::system("command -v zenity >/dev/null"), 0) << "zenity is not installed (scripts/packages.sh)";
    else
        environment.push_back({ "PATH", "/zu5-no-dialog-program" });
    XvfbServer server(640, 480);
    ASSERT_TRUE(server.Running());
    WindowWatch watch(server);
    auto zu5 = StartZu5(server, environment);
    ASSERT_NE(WaitForWindow(watch, *zu5), 0u) << "no box titled ZU5: " << zu5->Errors();
    const std::vector<pid_t> helpers = Children(zu5->Id());
    ASSERT_EQ(kill(zu5->Id(), signal.signal), 0);
    EXPECT_EQ(zu5->WaitForExit(endingTimeout), 0) << zu5->Errors();
    const auto deadline = std::chrono::steady_clock::now() + endingTimeout;
    bool left = true;
    while (left && std::chrono::steady_clock::now() < deadline) {
        left = watch.FindShownWindow("ZU5") != 0;
        for (pid_t helper : helpers)
            left = left || Running(helper);
        if (left)
            std::this_thread::sleep_for(20ms);
    }
    EXPECT_FALSE(left) << "the box or one of " << helpers.size() << " processes zu5 started outlived it";
}

INSTANTIATE_TEST_SUITE_P(Signals, WhileTheBoxIsOpen,
    testing::Combine(signalCases,
        testing::Values(DialogProgramCase { "WithZenity", true }, DialogProgramCase { "WithoutZenity", false })),
    [](const testing::TestParamInfo<WhileTheBoxIsOpen::ParamType>& info) {
        return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

// A window mapped over zu5's and taken away again leaves the part it covered to be drawn anew, and the X server keeps
// none of it: the whole scene must come back, not only the rows that change from frame to frame.
TEST(LostContents, TheWholeSceneShowsAgainOnceAWindowOverItHasGone)
{
    XvfbServer server(640, 480);
    ASSERT_TRUE(server.Running());
    auto zu5 = StartZu5(server);
    ASSERT_TRUE(SceneShown(server, *zu5));
    std::string why;
    ASSERT_TRUE(CoverTheScreenAWhile(server, why)) << why;
    EXPECT_TRUE(SceneShown(server, *zu5));
    ASSERT_TRUE(Xdotool(server, { "key", "a" }));
    EXPECT_EQ(zu5->WaitForExit(endingTimeout), 0) << zu5->Errors();
}

// A second start on a screen where zu5 runs ends at once with 0 and leaves the first one the keyboard; once the
// first has ended, the screen is free for the next start.
TEST(SecondStart, EndsAtOnceAndAKeyStillEndsTheFirst)
{
    XvfbServer server(640, 480);
    ASSERT_TRUE(server.Running());
    ASSERT_TRUE(PlacePointer(server, 320, 240));
    auto first = StartZu5(server);
    ASSERT_TRUE(SceneShown(server, *first));
    // In the gate's settle time a press whose event comes after its query of the keys down is taken for a key held
    // from before the start; the key here is the user's, pressed later.
    std::this_thread::sleep_for(settleWatchTime);
    auto second = StartZu5(server);
    EXPECT_EQ(second->WaitForExit(endingTimeout), 0) << second->Errors();
    EXPECT_NE(second->Errors().find("already running"), std::string::npos) << second->Errors();
    EXPECT_EQ(first->WaitForExit(100ms), std::nullopt) << "the second start ended the first";
    ASSERT_TRUE(Xdotool(server, { "key", "a" }));
    EXPECT_EQ(first->WaitForExit(endingTimeout), 0) << first->Errors();

    auto third = StartZu5(server);
    ASSERT_TRUE(SceneShown(server, *third)) << "the first one's claim on the screen outlived it";
    std::this_thread::sleep_for(settleWatchTime);
    ASSERT_TRUE(Xdotool(server, { "key", "a" }));
    EXPECT_EQ(third->WaitForExit(endingTimeout), 0) << third->Errors();
}

// On a server of two screens zu5 draws on the one DISPLAY names and claims that one alone: a second start there ends
// at once, one on the other screen runs beside it.
TEST(SecondStart, IsRefusedOnlyOnTheScreenThatDisplayNames)
{
    XvfbServer server(320, 240, 24, { "-screen", "1", "640x480x24" });
    ASSERT_TRUE(server.Running());
    const auto startOnSecondScreen = [&server] {
        EnvironmentChanges environment = server.Environment();
        for (auto& change : environment)
            if (change.first == "DISPLAY")
                change.second = server.Display() + ".1";
        const EnvironmentChanges program = ProgramEnvironment();
        environment.insert(environment.end(), program.begin(), program.end());
        return std::make_unique<ChildProcess>(std::vector<std::string> { Zu5Program(), "/s" }, environment);
    };
    auto first = startOnSecondScreen();
    ASSERT_TRUE(SceneShown(server, *first, ".1"));
    auto again = startOnSecondScreen();
    EXPECT_EQ(again->WaitForExit(endingTimeout), 0) << again->Errors();
    EXPECT_NE(again->Errors().find("already running"), std::string::npos) << again->Errors();
    auto beside = StartZu5(server);
    WindowWatch watch(server);
    EXPECT_NE(WaitForWindow(watch, *beside), 0u) << "no window on the first screen: " << beside->Errors();
    EXPECT_EQ(first->WaitForExit(0ms), std::nullopt) << first->Errors();
    for (ChildProcess* zu5 : { first.get(), beside.get() }) {
        if (!zu5->WaitForExit(0ms))
            kill(zu5->Id(), SIGTERM);
        EXPECT_EQ(zu5->WaitForExit(endingTimeout), 0) << zu5->Errors();
    }
}

// How many sockets `process` holds: its connections to the X server among them.
int SocketsOf(pid_t process)
{
    int sockets = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/fd", error)) {
        std::error_code unreadable;
        if (std::filesystem::read_symlink(entry.path(), unreadable).string().rfind("socket:", 0) == 0)
            ++sockets;
    }
    return sockets;
}

// A server whose last client leaves resets, as Xvfb and Xorg do unless told otherwise, and for that moment refuses
// the connections that come. A zu5 that is the server's only client must still claim the screen, so that a second
// start is refused, started after it or racing it, on a busy machine. The test holds no connection of its own until
// the first zu5 holds two (it has asked the server, and claimed or failed to), since one would keep the server from
// resetting.
TEST(SecondStart, IsRefusedWhereTheServerResetsAsItsLastClientLeaves)
{
    const BusyProcessors load(1);
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("a start after the first, round " + std::to_string(round));
        XvfbServer server(640, 480, 24, { "-reset" });
        ASSERT_TRUE(server.Running());
        auto first = StartZu5(server);
        const auto deadline = std::chrono::steady_clock::now() + sceneShowingTime;
        while (SocketsOf(first->Id()) < 2 && std::chrono::steady_clock::now() < deadline
            && !first->WaitForExit(5ms)) { }
        WindowWatch watch(server);
        ASSERT_NE(WaitForWindow(watch, *first), 0u) << first->Errors();
        auto second = StartZu5(server);
        EXPECT_EQ(second->WaitForExit(sceneShowingTime), 0) << second->Errors();
        EXPECT_NE(second->Errors().find("already running"), std::string::npos) << second->Errors();
        EXPECT_EQ(first->WaitForExit(0ms), std::nullopt) << first->Errors();
        if (HasFailure())
            return;
    }
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("five starts racing, round " + std::to_string(round));
        XvfbServer server(640, 480, 24, { "-reset" });
        ASSERT_TRUE(server.Running());
        std::vector<std::unique_ptr<ChildProcess>> racing;
        for (int i = 0; i < 5; ++i)
            racing.push_back(StartZu5(server));
        int refused = 0;
        for (auto& zu5 : racing) {
            const auto deadline = std::chrono::steady_clock::now() + sceneShowingTime;
            while (std::chrono::steady_clock::now() < deadline && !zu5->WaitForExit(20ms)
                && SocketsOf(zu5->Id()) < 2) { }
        }
        WindowWatch watch(server);
        const auto deadline = std::chrono::steady_clock::now() + sceneShowingTime;
        while (refused < 4 && std::chrono::steady_clock::now() < deadline) {
            refused = 0;
            for (auto& zu5 : racing)
                refused += zu5->WaitForExit(0ms) == 0 && zu5->Errors().find("already running") != std::string::npos;
            std::this_thread::sleep_for(20ms);
        }
        EXPECT_EQ(refused, 4) << "more than one zu5 runs on the screen";
        if (HasFailure())
            return;
    }
}

// A display zu5 cannot draw on is named for what it is: a screen the server does not have, a depth SDL has no pixel
// format for. Each ends with 0, the second once its failure box is closed (here by a signal).
TEST(UnusableDisplay, IsNamedForWhatItIs)
{
    struct Case {
        const char* name;
        int depth;
        const char* screen;  // after the display's number
        std::string message;
    };
    const Case cases[] = {
        { "a screen the server lacks", 24, ".1", "answers, but its screen 1 does not exist" },
        { "a 30-bit screen", 30, "", "the display's depth of 30 bits is not one SDL draws on" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XvfbServer server(640, 480, c.depth);
        ASSERT_TRUE(server.Running());
        EnvironmentChanges environment = server.Environment();
        for (auto& change : environment)
            if (change.first == "DISPLAY")
                change.second = server.Display() + c.screen;
        const EnvironmentChanges program = ProgramEnvironment();
        environment.insert(environment.end(), program.begin(), program.end());
        auto zu5 = std::make_unique<ChildProcess>(std::vector<std::string> { Zu5Program(), "/s" }, environment);
        const auto deadline = std::chrono::steady_clock::now() + sceneShowingTime;
        while (zu5->Errors().find(c.message) == std::string::npos && std::chrono::steady_clock::now() < deadline
            && !zu5->WaitForExit(20ms)) { }
        EXPECT_NE(zu5->Errors().find(c.message), std::string::npos) << zu5->Errors();
        EXPECT_EQ(zu5->Errors().find("no X server answers"), std::string::npos) << zu5->Errors();
        if (!zu5->WaitForExit(0ms))
            kill(zu5->Id(), SIGTERM);
        EXPECT_EQ(zu5->WaitForExit(endingTimeout), 0) << zu5->Errors();
    }
}

// With 256 mapped colours SDL's renderer cannot draw: the start-up failure's box says so, black on white, and the
// program ends with 0 once it is closed.
TEST(ColourMappedDisplay, ShowsTheFailureBoxReadably)
{
    XvfbServer server(640, 480, 8);
    ASSERT_TRUE(server.Running());
    WindowWatch watch(server);
    auto zu5 = StartZu5(server);
    const unsigned long box = WaitForWindow(watch, *zu5);
    ASSERT_NE(box, 0u) << "no box titled ZU5: " << zu5->Errors();
    EXPECT_NE(zu5->Errors().find("15 bits per pixel"), std::string::npos) << zu5->Errors();

    // The box is what is not black; within it only black and white, enough of each for text on a background.
    ScreenImage image;
    std::string error;
    int white = 0;
    int black = 0;
    int other = 0;
    const auto deadline = std::chrono::steady_clock::now() + sceneShowingTime;
    while (white == 0 && std::chrono::steady_clock::now() < deadline) {
        ASSERT_FALSE(zu5->WaitForExit(0ms).has_value()) << "zu5 ended with its box: " << zu5->Errors();
        ASSERT_TRUE(TakeScreenshot(server, image, error)) << error;
        int left = image.width, right = -1, top = image.height, bottom = -1;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (image.At(x, y) != 0) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        white = black = other = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) {
                const std::uint32_t colour = image.At(x, y);
                (colour == 0xFFFFFF ? white : colour == 0 ? black : other) += 1;
            }
    }
    EXPECT_EQ(other, 0) << "colours other than black and white in the box";
    EXPECT_GT(white, 20000) << "the box's background";
    EXPECT_GT(black, 500) << "its text, the button's border and label";
    EXPECT_EQ(zu5->WaitForExit(100ms), std::nullopt) << "ended with the box still open";
    watch.RequestClose(box);
    EXPECT_EQ(zu5->WaitForExit(endingTimeout), 0) << zu5->Errors();
}

// Several seconds of pointer moves of a few pixels each, in every direction as fast as xdotool sends them, within a
// square of 16 pixels, leave it running; a key then ends it. However many the program's look at its queue joins, they
// move the pointer less than 20 pixels.
TEST(PointerStorm, OfSmallMovesKeepsItRunningAndAKeyThenEndsIt)
{
    XvfbServer server(640, 480);
    ASSERT_TRUE(server.Running());
    ASSERT_TRUE(PlacePointer(server, 320, 240));
    auto zu5 = StartZu5(server);
    ASSERT_TRUE(SceneShown(server, *zu5));
    std::mt19937 random(20261220);
    std::uniform_int_distribution<int> step(-4, 4);
    int x = 320;
    int y = 240;
    for (int burst = 0; burst < 6; ++burst) {
        std::vector<std::string> moves;
        for (int i = 0; i < 500; ++i) {
            x = std::clamp(x + step(random), 312, 328);
            y = std::clamp(y + step(random), 232, 248);
            moves.insert(moves.end(), { "mousemove", std::to_string(x), std::to_string(y) });
        }
        ASSERT_TRUE(Xdotool(server, moves));
        ASSERT_EQ(zu5->WaitForExit(10ms), std::nullopt) << "ended by small moves, burst " << burst;
    }
    ASSERT_EQ(zu5->WaitForExit(inputHeardTime), std::nullopt) << "ended by small moves";
    ASSERT_TRUE(Xdotool(server, { "key", "a" }));
    EXPECT_EQ(zu5->WaitForExit(endingTimeout), 0) << zu5->Errors();
}

} // namespace
