// zu5 on an Xvfb server of each test's own: the scene it shows, the input that ends it and the input that does not,
// the window manager's close request, its arguments, and its message box.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/linux/child_process.h"
#include "tests/linux/program_on_server.h"
#include "tests/linux/saver_cases.h"
#include "tests/linux/scene_on_screen.h"
#include "tests/linux/test_times.h"
#include "tests/linux/x_display.h"
#include "tests/linux/tested_program.h"

using namespace std::chrono_literals;

namespace {

struct Screen {
    int width;
    int height;
    Placement placement;
};

constexpr Screen plainScreen{640, 480, {1, 0, 0}};

// An Xvfb server of its own with the pointer placed, on which zu5 is then launched.
class Saver : public ProgramOnServer {
public:
    // `serverArguments` go to Xvfb after its own.
    explicit Saver(const Screen& screen, std::pair<int, int> pointer = { 320, 240 },
        const std::vector<std::string>& serverArguments = {})
        : ProgramOnServer(screen.width, screen.height, pointer, serverArguments)
        , screen_(screen)
    {
    }

    // Starts zu5 with `arguments` and, beyond the server's, the environment changes `extra`.
    bool Launch(const std::vector<std::string>& arguments, const EnvironmentChanges& extra = {})
    {
        std::vector<std::string> argv { Zu5Program() };
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        EnvironmentChanges environment = server_.Environment();
        const EnvironmentChanges program = ProgramEnvironment();
        environment.insert(environment.end(), program.begin(), program.end());
        environment.insert(environment.end(), extra.begin(), extra.end());
        return Start(argv, environment);
    }

    // Starts zu5 with `arguments` in a shell that first limits its address space to `kilobytes`.
    bool LaunchLimited(long kilobytes, const std::vector<std::string>& arguments)
    {
        std::vector<std::string> argv { "/bin/sh", "-c", "ulimit -v " + std::to_string(kilobytes) + " && exec \"$0\" \"$@\"",
            Zu5Program() };
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        EnvironmentChanges environment = server_.Environment();
        const EnvironmentChanges program = ProgramEnvironment();
        environment.insert(environment.end(), program.begin(), program.end());
        return Start(argv, environment);
    }

    // Waits until the screen shows the scene, moving; the path rows it showed last, or nullopt with `why`.
    std::optional<std::pair<int, int>> WaitForScene(std::string& why)
    {
        const auto look = [this](std::string& wrong) -> std::optional<std::pair<int, int>> {
            ScreenImage image;
            if (!TakeScreenshot(server_, image, wrong))
                return std::nullopt;
            if (image.width != screen_.width || image.height != screen_.height) {
                wrong = "the screenshot is " + std::to_string(image.width) + " x " + std::to_string(image.height);
                return std::nullopt;
            }
            if (auto picture = PictureOnScreen(image, screen_.placement, wrong)) {
                if (auto rows = ShownRows(*picture))
                    return rows;
                wrong = "the picture is not the scene for any pair of path rows";
            }
            return std::nullopt;
        };
        const auto seen
            = WaitForMovingScene(SingleLook(look), *program_, std::chrono::steady_clock::now() + sceneShowingTime, why);
        if (!seen)
            return std::nullopt;
        return seen->rows.front();
    }

private:
    Screen screen_;
};

// Whether zu5, launched with `arguments`, brought its scene on the screen.
testing::AssertionResult SceneShown(Saver& saver, const std::vector<std::string>& arguments = {"/s"})
{
    if (!saver.Launch(arguments))
        return testing::AssertionFailure() << "Xvfb, the pointer or zu5 did not start";
    std::string why;
    if (!saver.WaitForScene(why))
        return testing::AssertionFailure() << why;
    return testing::AssertionSuccess();
}

// --- What it shows -------------------------------------------------------------------------------------------------

struct SceneCase {
    std::string name;
    Screen screen;
};

void PrintTo(const SceneCase& c, std::ostream* out) { *out << c.name; }

class ShowsTheScene : public testing::TestWithParam<SceneCase> {};

// The frame on the screen is, pixel for pixel, one the headless build composes; scaled by whole numbers with nearest
// filtering and centred with black bars where the screen's shape differs.
TEST_P(ShowsTheScene, AsTheHeadlessBuildComposesIt)
{
    Saver saver(GetParam().screen);
    ASSERT_TRUE(SceneShown(saver));
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ShowsTheScene,
    testing::Values(SceneCase{"OneToOne", plainScreen},
                    SceneCase{"DoubledWithBarsAboveAndBelow", {1280, 1080, {2, 0, 60}}},
                    SceneCase{"WithBarsLeftAndRight", {800, 480, {1, 80, 0}}}),
    CaseName());

// --- What ends it --------------------------------------------------------------------------------------------------

// A case of input on a screen of its own.
using ScreenInput = std::pair<Screen, InputCase>;

void PrintTo(const ScreenInput& c, std::ostream* out) { *out << c.second.name; }

std::string ScreenInputName(const testing::TestParamInfo<ScreenInput>& info) { return info.param.second.name; }

std::vector<ScreenInput> OnPlainScreen(const std::vector<InputCase>& cases)
{
    std::vector<ScreenInput> onScreen;
    for (const InputCase& c : cases)
        onScreen.emplace_back(plainScreen, c);
    return onScreen;
}

constexpr Screen doubledScreen{1280, 960, {2, 0, 0}};
constexpr Screen barredScreen{960, 480, {1, 160, 0}};

class EndsOn : public testing::TestWithParam<ScreenInput> {};

TEST_P(EndsOn, WithExitCodeZero)
{
    const auto& [screen, c] = GetParam();
    Saver saver(screen, c.pointer);
    ASSERT_TRUE(SceneShown(saver));
    // Past the gate's settle time, in which a press whose event comes after its query of the keys down is taken for
    // a key held from before the start.
    std::this_thread::sleep_for(settleWatchTime);
    ASSERT_TRUE(Xdotool(saver.Server(), c.input));
    EXPECT_EQ(saver.Program().WaitForExit(endingTimeout), 0) << saver.Program().Errors();
}

INSTANTIATE_TEST_SUITE_P(Input, EndsOn, testing::ValuesIn(OnPlainScreen(EndingInputs())), ScreenInputName);

// A scaled picture measures the pointer's moves in its own coordinates.
INSTANTIATE_TEST_SUITE_P(
    ScaledScreen, EndsOn,
    testing::Values(
        // The pointer's own pixels count, not the picture's: twenty on a doubled screen are a jump, as at 640 x 480.
        ScreenInput{doubledScreen, {"JumpOfTwentyOnADoubledScreen", {600, 400}, PointerMoves({{602, 400}, {622, 400}})}},
        // The bar left of the picture lies at negative picture coordinates, not at 0.
        ScreenInput{barredScreen, {"JumpWithinTheBlackBar", {100, 240}, PointerMoves({{102, 240}, {150, 240}})}}),
    ScreenInputName);

// --- What does not -------------------------------------------------------------------------------------------------

class KeepsRunningOn : public testing::TestWithParam<ScreenInput> {};

// After the input it still runs a second later, and a key press then still ends it: the input reached a live program.
TEST_P(KeepsRunningOn, AndAKeyEndsItAfterwards)
{
    const auto& [screen, c] = GetParam();
    Saver saver(screen, c.pointer);
    ASSERT_TRUE(SceneShown(saver));
    ASSERT_TRUE(Xdotool(saver.Server(), c.input));
    ASSERT_EQ(saver.Program().WaitForExit(inputHeardTime), std::nullopt) << "ended by " << c.name;
    ASSERT_TRUE(Xdotool(saver.Server(), {"key", "a"}));
    EXPECT_EQ(saver.Program().WaitForExit(endingTimeout), 0) << saver.Program().Errors();
}

INSTANTIATE_TEST_SUITE_P(Input, KeepsRunningOn, testing::ValuesIn(OnPlainScreen(HarmlessInputs())), ScreenInputName);

INSTANTIATE_TEST_SUITE_P(
    ScaledScreen, KeepsRunningOn,
    testing::Values(
        ScreenInput{doubledScreen, {"NineteenOnADoubledScreen", {600, 400}, PointerMoves({{599, 400}, {618, 400}})}},
        ScreenInput{barredScreen, {"NineteenAcrossTheBarsEdge", {150, 240}, PointerMoves({{149, 240}, {168, 240}})}}),
    ScreenInputName);

// --- The window manager's close request, and the arguments -------------------------------------------------------

TEST(ClosingTheWindow, EndsItWithExitCodeZero)
{
    Saver saver(plainScreen);
    ASSERT_TRUE(SceneShown(saver));
    const unsigned long window = saver.Watch().FindShownWindow("ZU5");
    ASSERT_NE(window, 0u) << "no window titled ZU5 is shown";
    saver.Watch().RequestClose(window);
    EXPECT_EQ(saver.Program().WaitForExit(endingTimeout), 0) << saver.Program().Errors();
}

// The pointer that the desktop shows is hidden while the scene is up.
TEST(Pointer, IsHiddenWhileTheSceneShows)
{
    Saver saver(plainScreen);
    ASSERT_TRUE(saver.Ready());
    ASSERT_TRUE(saver.Watch().PointerVisible()) << "the desktop's pointer should show before zu5 starts";
    ASSERT_TRUE(SceneShown(saver));
    EXPECT_FALSE(saver.Watch().PointerVisible());
}

class EndsAtOnce : public testing::TestWithParam<ArgumentCase> {};

// Preview and settings requests: exit code 0 at once, and no window ever made.
TEST_P(EndsAtOnce, WithoutAWindow)
{
    Saver saver(plainScreen);
    ASSERT_TRUE(saver.Launch(GetParam().words));
    EXPECT_EQ(saver.Program().WaitForExit(endingTimeout), 0) << saver.Program().Errors();
    EXPECT_EQ(saver.Watch().WindowsCreated(), 0);
}

INSTANTIATE_TEST_SUITE_P(Arguments, EndsAtOnce, testing::ValuesIn(EndingArguments()), CaseName());

class StartsTheAnimation : public testing::TestWithParam<ArgumentCase> {};

TEST_P(StartsTheAnimation, FullScreen)
{
    Saver saver(plainScreen);
    ASSERT_TRUE(SceneShown(saver, GetParam().words));
}

INSTANTIATE_TEST_SUITE_P(Arguments, StartsTheAnimation, testing::ValuesIn(StartingArguments()), CaseName());

// Under an address-space limit (a user's ulimit -v, a service's), it runs as without one: where no graphics processor
// can be reached, no OpenGL context is made to learn that OpenGL would run on the processor.
TEST(AnAddressSpaceLimit, LeavesTheSceneAsItIs)
{
    if (Zu5Sanitized())
        GTEST_SKIP() << "the sanitizers' shadow memory needs terabytes of address space";
    for (const long kilobytes : { 400'000L, 600'000L, 1'000'000L }) {
        Saver saver(plainScreen);
        ASSERT_TRUE(saver.LaunchLimited(kilobytes, { "/s" }));
        std::string why;
        EXPECT_TRUE(saver.WaitForScene(why)) << kilobytes << " kB: " << why << saver.Program().Errors();
        ASSERT_EQ(kill(saver.Program().Id(), SIGTERM), 0);
        EXPECT_EQ(saver.Program().WaitForExit(endingTimeout), 0) << kilobytes << " kB: " << saver.Program().Errors();
    }
}

// --- The message box -----------------------------------------------------------------------------------------------

// With a display whose video SDL cannot open, the start-up failure's message box comes up titled ZU5, the program
// waits while it is open, and ends with exit code 0 once it is closed.
TEST(StartUpFailureMessage, WaitsForTheBoxToBeClosed)
{
    Saver saver(plainScreen);
    ASSERT_TRUE(saver.Launch({"/s"}, {{"SDL_VIDEODRIVER", "zu5-no-such-driver"}}));
    unsigned long box = 0;
    const auto deadline = std::chrono::steady_clock::now() + sceneShowingTime;
    while (box == 0 && std::chrono::steady_clock::now() < deadline && !saver.Program().WaitForExit(50ms))
        box = saver.Watch().FindShownWindow("ZU5");
    ASSERT_NE(box, 0u) << "no box titled ZU5; zu5's errors: " << saver.Program().Errors();
    EXPECT_EQ(saver.Program().WaitForExit(inputHeardTime), std::nullopt) << "ended with the box still open";
    EXPECT_NE(saver.Program().Errors().find("zu5-no-such-driver"), std::string::npos)
        << "SDL's error is not named: " << saver.Program().Errors();
    saver.Watch().RequestClose(box);
    EXPECT_EQ(saver.Program().WaitForExit(endingTimeout), 0) << saver.Program().Errors();
}

// The X server gone while the start-up failure's box shows (a desktop of 256 colours here): the display's loss, as at
// any other moment, and no other way of showing the box tried.
TEST(StartUpFailureMessage, EndsAsTheDisplaysLossWhenTheServerGoesUnderTheBox)
{
    auto server = std::make_unique<XvfbServer>(640, 480, 8);
    ASSERT_TRUE(server->Running());
    const std::string display = server->Display();
    EnvironmentChanges environment = server->Environment();
    const EnvironmentChanges program = ProgramEnvironment();
    environment.insert(environment.end(), program.begin(), program.end());
    ChildProcess zu5({ Zu5Program(), "/s" }, environment);
    ASSERT_TRUE(zu5.Started());
    {
        WindowWatch watch(*server);
        ASSERT_TRUE(watch.Connected());
        unsigned long box = 0;
        const auto deadline = std::chrono::steady_clock::now() + sceneShowingTime;
        while (box == 0 && std::chrono::steady_clock::now() < deadline && !zu5.WaitForExit(50ms))
            box = watch.FindShownWindow("ZU5");
        ASSERT_NE(box, 0u) << "no box titled ZU5; zu5's errors: " << zu5.Errors();
    }
    server.reset();
    EXPECT_EQ(zu5.WaitForExit(endingTimeout), 2) << zu5.Errors();
    const std::string errors = zu5.Errors();
    const std::string line = "zu5: the display went away: the X server at DISPLAY=" + display + " ended the connection\n";
    EXPECT_NE(errors.find(line), std::string::npos) << errors;
    EXPECT_EQ(errors.find(line) + line.size(), errors.size()) << "more after the line: " << errors;
}

// Where SDL's own box cannot be drawn (here an X server with only its built-in fonts, none of which that box can use),
// the desktop's dialog program shows the message, once, and closing its box ends the program with 0; without one the
// message still reaches the user on standard error, and the program ends with 0.
TEST(StartUpFailureMessage, GoesToTheDialogProgramOrStandardErrorWhereTheBoxCannotBeDrawn)
{
    struct Case {
        const char* name;
        bool dialogProgram;
    };
    for (const Case& c : {Case{"with zenity", true}, Case{"without a dialog program", false}}) {
        SCOPED_TRACE(c.name);
        EnvironmentChanges environment{{"SDL_VIDEODRIVER", "zu5-no-such-driver"}};
        if (c.dialogProgram)
            ASSERT_EQ(std::system("command -v zenity >/dev/null"), 0)
                << "zenity is not installed (scripts/packages.sh)";
        else
            environment.push_back({"PATH", "/zu5-no-dialog-program"});
        Saver saver(plainScreen, {320, 240}, {"-fp", "built-ins"});
        ASSERT_TRUE(saver.Launch({"/s"}, environment));
        if (!c.dialogProgram) {
            EXPECT_EQ(saver.Program().WaitForExit(sceneShowingTime), 0);
            const std::string errors = saver.Program().Errors();
            EXPECT_NE(errors.find("SDL_ShowMessageBox failed"), std::string::npos) << "the box was shown: " << errors;
            EXPECT_NE(errors.find("ZU5: DirectDraw object can not be created!\n"), std::string::npos) << errors;
            continue;
        }
        unsigned long box = 0;
        const auto deadline = std::chrono::steady_clock::now() + sceneShowingTime;
        while (box == 0 && std::chrono::steady_clock::now() < deadline && !saver.Program().WaitForExit(50ms))
            box = saver.Watch().FindShownWindow("ZU5");
        ASSERT_NE(box, 0u) << "no box titled ZU5; zu5's errors: " << saver.Program().Errors();
        saver.Watch().RequestClose(box);
        EXPECT_EQ(saver.Program().WaitForExit(endingTimeout), 0) << saver.Program().Errors();
        EXPECT_EQ(saver.Watch().FindShownWindow("ZU5"), 0u) << "the message was shown again";
    }
}

}  // namespace
