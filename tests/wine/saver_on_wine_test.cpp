// zu5.scr on Wine, under an Xvfb server of each test's own: the scene before and after the first transition, the
// input that ends it and the input that does not, another program taking the screen, its arguments, a real change of
// the display mode, its start-up failure's message box, its frame interval, and ten runs in a row.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "scene/orbit_paths.h"
#include "tests/linux/child_process.h"
#include "tests/linux/program_on_server.h"
#include "tests/linux/saver_cases.h"
#include "tests/linux/scene_on_screen.h"
#include "tests/linux/test_times.h"
#include "tests/linux/x_display.h"
#include "tests/program/transition_colours.h"
#include "tests/wine/wine_prefix.h"
#include "tools/pictures/picture_checks.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// The first transition's last step is frame 730, 730 frames of at least 20 ms after the first; its rotated colours
// then last until the second transition, another 531 frames.
constexpr auto transitionEnded = (firstTransitionFrame + transitionSteps) * 20ms;
constexpr auto rotatedSceneSought = 45s;

constexpr int plainWidth = 640;
constexpr int plainHeight = 480;

std::string Describe(const std::vector<PrefixProcess>& processes)
{
    std::string text;
    for (const PrefixProcess& process : processes)
        text += "\n  " + std::to_string(process.id) + " " + process.commandLine;
    return text;
}

// The frame shown at one moment: the path rows, or nullopt when the screen shows no frame of the scene.
struct Sighting {
    Clock::time_point at; // halfway through the screenshot
    std::optional<std::pair<int, int>> rows;
};

// An Xvfb server of its own with the pointer placed, on which zu5.scr is then started with wine in the tests' prefix.
class WineSaver : public ProgramOnServer {
public:
    explicit WineSaver(std::pair<int, int> pointer = { 320, 240 }, int width = plainWidth, int height = plainHeight)
        : ProgramOnServer(width, height, pointer)
        , width_(width)
        , height_(height)
    {
    }
    // Wine's processes first, while their X server still runs.
    ~WineSaver()
    {
        EndPrefix();
    }
    WineSaver(const WineSaver&) = delete;
    WineSaver& operator=(const WineSaver&) = delete;

    // Starts `wine zu5.scr` with `arguments`, each a word of its own.
    bool Launch(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> argv { ZU5_WINE, ZU5_WINDOWS_PROGRAM };
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return Start(argv, WineEnvironment(server_));
    }

    bool Screenshot(ScreenImage& image, std::string& why)
    {
        // Straight off the root window: where Wine's OpenGL is installed, it leaves a window of another visual inside
        // the program's, and a dump that composes windows one by one then comes out black where the screen is not.
        if (!watch_->Grab(image, why))
            return false;
        if (image.width == width_ && image.height == height_)
            return true;
        why = "the screenshot is " + std::to_string(image.width) + " x " + std::to_string(image.height);
        return false;
    }

    // One screenshot, and the rows of the scene it shows through `colours`. The scene fills a screen of 640 x 480:
    // the virtual desktop's, or the server's once it is in the display mode that the program asked for.
    bool Look(const ScreenColours& colours, Sighting& sighting, std::string& why)
    {
        const Clock::time_point before = Clock::now();
        ScreenImage image;
        if (!watch_->Grab(image, why))
            return false;
        sighting.at = before + (Clock::now() - before) / 2;
        sighting.rows.reset();
        if (image.width != plainWidth || image.height != plainHeight)
            why = "the screen is " + std::to_string(image.width) + " x " + std::to_string(image.height);
        else if (auto picture = PictureOnScreen(image, { 1, 0, 0 }, why))
            sighting.rows = ShownRows(*picture, colours);
        return true;
    }

    // Looks until the screen shows the scene through `colours`, moving, up to `until`; the last sighting.
    std::optional<Sighting> WaitForScene(const ScreenColours& colours, Clock::time_point until, std::string& why)
    {
        Sighting last;
        const auto look = [&](std::string& wrong) -> std::optional<std::pair<int, int>> {
            if (!Look(colours, last, wrong))
                return std::nullopt;
            if (!last.rows && wrong.empty())
                wrong = "the screen shows no frame of the scene";
            return last.rows;
        };
        if (!WaitForMovingScene(SingleLook(look), *program_, until, why))
            return std::nullopt;
        return last;
    }

private:
    int width_;
    int height_;
};

// Whether zu5.scr, started with `arguments`, brought the scene with the loaded palette on the screen.
testing::AssertionResult SceneShown(WineSaver& saver, const std::vector<std::string>& arguments = { "/s" })
{
    if (!saver.Launch(arguments))
        return testing::AssertionFailure() << "Xvfb, the pointer or wine did not start";
    std::string why;
    if (!saver.WaitForScene(LoadedColours(), Clock::now() + wineShowingTime, why))
        return testing::AssertionFailure() << why;
    return testing::AssertionSuccess();
}

// Every test finds zu5.scr built and the prefix idle, and leaves it idle.
class OnWine : public testing::Test {
protected:
    void SetUp() override
    {
        struct stat built;
        ASSERT_EQ(stat(ZU5_WINDOWS_PROGRAM, &built), 0)
            << ZU5_WINDOWS_PROGRAM << " is missing; build it first: cmake --preset windows && cmake --build --preset "
            << "windows";
        ASSERT_TRUE(EndPrefix()) << "still running in the prefix:" << Describe(PrefixProcesses());
    }
    void TearDown() override
    {
        EXPECT_TRUE(EndPrefix()) << "still running in the prefix:" << Describe(PrefixProcesses());
    }
};

template <typename Case> class OnWineWith : public OnWine, public testing::WithParamInterface<Case> {
};

// --- What it shows -------------------------------------------------------------------------------------------------

// A few seconds in, the screen is a frame that the headless build composes, in the loaded palette; after the first
// transition it is again such a frame, in the palette rotated once.
TEST_F(OnWine, ShowsTheSceneAndAfterTheFirstTransitionItsColoursRotated)
{
    WineSaver saver;
    ASSERT_TRUE(saver.Launch({ "/s" }));
    std::string why;
    const std::optional<Sighting> first = saver.WaitForScene(LoadedColours(), Clock::now() + wineShowingTime, why);
    ASSERT_TRUE(first) << why;
    std::cout << "loaded palette: path rows " << first->rows->first << ", " << first->rows->second << "\n";

    // The first sighting comes after the first frame, so the transition cannot have ended before this.
    std::this_thread::sleep_until(first->at + transitionEnded);
    const std::optional<Sighting> after = saver.WaitForScene(LoadedColours(1), first->at + rotatedSceneSought, why);
    ASSERT_TRUE(after) << why;
    std::cout << "rotated palette, "
              << std::chrono::duration_cast<std::chrono::milliseconds>(after->at - first->at).count()
              << " ms later: path rows " << after->rows->first << ", " << after->rows->second << "\n";
}

// --- What ends it --------------------------------------------------------------------------------------------------

using EndsOn = OnWineWith<InputCase>;

TEST_P(EndsOn, WithExitCodeZeroAndNothingLeft)
{
    WineSaver saver(GetParam().pointer);
    ASSERT_TRUE(SceneShown(saver));
    ASSERT_TRUE(Xdotool(saver.Server(), GetParam().input));
    EXPECT_EQ(saver.Program().WaitForExit(endingTimeout), 0) << saver.Program().Errors();
    EXPECT_TRUE(WaitUntilProgramGone(endingTimeout)) << Describe(PrefixProcesses());
}

INSTANTIATE_TEST_SUITE_P(Input, EndsOn, testing::ValuesIn(EndingInputs()), CaseName());

// --- What does not -------------------------------------------------------------------------------------------------

using KeepsRunningOn = OnWineWith<InputCase>;

// After the input it still runs two seconds later, and a key press then still ends it: the input reached a live
// program.
TEST_P(KeepsRunningOn, AndAKeyEndsItAfterwards)
{
    WineSaver saver(GetParam().pointer);
    ASSERT_TRUE(SceneShown(saver));
    ASSERT_TRUE(Xdotool(saver.Server(), GetParam().input));
    ASSERT_EQ(saver.Program().WaitForExit(wineInputHeardTime), std::nullopt) << "ended by " << GetParam().name;
    ASSERT_TRUE(Xdotool(saver.Server(), { "key", "a" }));
    EXPECT_EQ(saver.Program().WaitForExit(endingTimeout), 0) << saver.Program().Errors();
}

INSTANTIATE_TEST_SUITE_P(Input, KeepsRunningOn, testing::ValuesIn(HarmlessInputs()), CaseName());

// The prefix without its virtual desktop for one test, and with it again after.
class WithoutVirtualDesktop {
public:
    WithoutVirtualDesktop()
        : off_(SetVirtualDesktop(false) && EndPrefix())
    {
    }
    ~WithoutVirtualDesktop()
    {
        EndPrefix();
        SetVirtualDesktop(true);
        EndPrefix();
    }
    bool Off() const
    {
        return off_;
    }

private:
    bool off_;
};

// A display mode of 640 x 480 offered on the server's one output beside its own, as a monitor offers several. The
// server keeps a mode that a client made only while that client stays connected, so this connection stays open.
class AddedMode {
public:
    explicit AddedMode(const XvfbServer& server)
        : display_(XOpenDisplay(server.Display().c_str()))
    {
        if (display_ == nullptr)
            return;
        const Window root = DefaultRootWindow(display_);
        XRRScreenResources* resources = XRRGetScreenResources(display_, root);
        if (resources == nullptr)
            return;
        if (resources->noutput > 0) {
            // The timings of the standard VGA mode.
            char name[] = "640x480";
            XRRModeInfo mode {};
            mode.width = plainWidth;
            mode.height = plainHeight;
            mode.dotClock = 25175000;
            mode.hSyncStart = 656;
            mode.hSyncEnd = 752;
            mode.hTotal = 800;
            mode.vSyncStart = 490;
            mode.vSyncEnd = 492;
            mode.vTotal = 525;
            mode.name = name;
            mode.nameLength = sizeof name - 1;
            mode.modeFlags = RR_HSyncNegative | RR_VSyncNegative;
            const RRMode id = XRRCreateMode(display_, root, &mode);
            XRRAddOutputMode(display_, resources->outputs[0], id);
            XSync(display_, False);
        }
        XRRFreeScreenResources(resources);
        resources = XRRGetScreenResources(display_, root);
        for (int i = 0; resources != nullptr && i < resources->nmode; ++i)
            added_ = added_ || (resources->modes[i].width == plainWidth && resources->modes[i].height == plainHeight);
        if (resources != nullptr)
            XRRFreeScreenResources(resources);
    }
    ~AddedMode()
    {
        if (display_ != nullptr)
            XCloseDisplay(display_);
    }
    AddedMode(const AddedMode&) = delete;
    AddedMode& operator=(const AddedMode&) = delete;

    bool Added() const
    {
        return added_;
    }

    // The screen's size as the server has it now.
    std::pair<int, int> ScreenSize()
    {
        Window root;
        int x, y;
        unsigned width = 0, height = 0, border, depth;
        XGetGeometry(display_, DefaultRootWindow(display_), &root, &x, &y, &width, &height, &border, &depth);
        return { static_cast<int>(width), static_cast<int>(height) };
    }

    // Waits up to `timeout` for the screen to be `size`; true when it is.
    bool WaitForScreenSize(std::pair<int, int> size, std::chrono::milliseconds timeout)
    {
        const Clock::time_point deadline = Clock::now() + timeout;
        while (ScreenSize() != size) {
            if (Clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

private:
    Display* display_;
    bool added_ = false;
};

// The size of a desktop on which Wine takes the display mode for real.
constexpr std::pair<int, int> desktopSize { 1024, 768 };

// zu5.scr on a desktop without Wine's virtual desktop whose monitor offers 640 x 480 beside its own size: Wine then
// changes the display mode, as Windows does.
class OnARealModeChange {
public:
    OnARealModeChange()
        : desktop_(std::make_unique<WithoutVirtualDesktop>())
        , saver_({ desktopSize.first / 2, desktopSize.second / 2 }, desktopSize.first, desktopSize.second)
        , mode_(saver_.Server())
    {
    }
    // Whether it is set up; else what is not.
    testing::AssertionResult Ready()
    {
        if (!desktop_->Off())
            return testing::AssertionFailure()
                << "the virtual desktop could not be turned off; running in the prefix:" << Describe(PrefixProcesses());
        if (!mode_.Added())
            return testing::AssertionFailure() << "no 640 x 480 mode beside the desktop's own";
        const std::pair<int, int> size = mode_.ScreenSize();
        if (size != desktopSize)
            return testing::AssertionFailure() << "the screen is " << size.first << " x " << size.second;
        return testing::AssertionSuccess();
    }
    WineSaver& Saver()
    {
        return saver_;
    }
    AddedMode& Mode()
    {
        return mode_;
    }

private:
    std::unique_ptr<WithoutVirtualDesktop> desktop_;
    WineSaver saver_;
    AddedMode mode_;
};

// The exact scene at 640 x 480 while it runs, and the desktop's own size back once a key has ended it with 0.
TEST_F(OnWine, OnARealModeChangeShowsTheSceneAt640x480AndGivesTheDesktopItsSizeBack)
{
    OnARealModeChange screen;
    ASSERT_TRUE(screen.Ready());
    ASSERT_TRUE(SceneShown(screen.Saver()));
    EXPECT_EQ(screen.Mode().ScreenSize(), std::make_pair(plainWidth, plainHeight));
    ASSERT_TRUE(Xdotool(screen.Saver().Server(), { "key", "a" }));
    EXPECT_EQ(screen.Saver().Program().WaitForExit(wineRealModeEndingTime), 0) << screen.Saver().Program().Errors();
    EXPECT_TRUE(screen.Mode().WaitForScreenSize(desktopSize, endingTimeout))
        << "the screen stays " << screen.Mode().ScreenSize().first << " x " << screen.Mode().ScreenSize().second;
    EXPECT_TRUE(WaitUntilProgramGone(endingTimeout)) << Describe(PrefixProcesses());
}

// --- Another program taking the screen -----------------------------------------------------------------------------

struct ScreenTakenCase {
    std::string name;
    bool realModeChange; // else in the virtual desktop
};

void PrintTo(const ScreenTakenCase& c, std::ostream* out)
{
    *out << c.name;
}

class EndsWhenAnotherWindowOpens : public OnWine, public testing::WithParamInterface<ScreenTakenCase> { };

// Another program's window takes the screen: the program ends with 0, and on a real mode change the desktop's own
// mode is back within two seconds of that window's showing. Otherwise it would draw on, unseen, with nothing left to
// end it. Wine's virtual desktop holds its programs' windows inside its own, so there only notepad's start is timed.
TEST_P(EndsWhenAnotherWindowOpens, WithExitCodeZeroAndTheDesktopBack)
{
    std::unique_ptr<OnARealModeChange> screen;
    std::unique_ptr<WineSaver> inDesktop;
    if (GetParam().realModeChange) {
        screen = std::make_unique<OnARealModeChange>();
        ASSERT_TRUE(screen->Ready());
    } else {
        inDesktop = std::make_unique<WineSaver>();
    }
    WineSaver& saver = screen ? screen->Saver() : *inDesktop;
    ASSERT_TRUE(SceneShown(saver));

    ChildProcess notepad({ ZU5_WINE, "notepad" }, WineEnvironment(saver.Server()));
    ASSERT_TRUE(notepad.Started());
    const Clock::time_point launched = Clock::now();
    std::optional<Clock::time_point> notepadShown;
    std::optional<Clock::time_point> desktopBack;
    std::optional<int> exitCode;
    while (!exitCode && Clock::now() < launched + wineShowingTime + wineRealModeEndingTime) {
        if (screen && !notepadShown && saver.Watch().FindShownWindow("Untitled - Notepad") != 0)
            notepadShown = Clock::now();
        if (notepadShown && !desktopBack && screen->Mode().ScreenSize() == desktopSize)
            desktopBack = Clock::now();
        exitCode = saver.Program().WaitForExit(20ms);
    }
    ASSERT_EQ(exitCode, 0) << "zu5.scr ran on after notepad's start; " << saver.Program().Errors();
    const auto sinceLaunch = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - launched);
    std::cout << GetParam().name << ": ended " << sinceLaunch.count() << " ms after notepad's start\n";
    if (screen) {
        ASSERT_TRUE(notepadShown) << "ended before notepad's window showed";
        if (!desktopBack && screen->Mode().WaitForScreenSize(desktopSize, endingTimeout))
            desktopBack = Clock::now();
        ASSERT_TRUE(desktopBack) << "the screen stays " << screen->Mode().ScreenSize().first << " x "
                                 << screen->Mode().ScreenSize().second;
        EXPECT_LE(*desktopBack - *notepadShown, screenGivenBackTime) << "the desktop's mode came back late";
    }
    EXPECT_TRUE(WaitUntilProgramGone(endingTimeout)) << Describe(PrefixProcesses());
}

INSTANTIATE_TEST_SUITE_P(ScreenTaken, EndsWhenAnotherWindowOpens,
    testing::Values(ScreenTakenCase { "InTheVirtualDesktop", false }, ScreenTakenCase { "OnARealModeChange", true }),
    CaseName());

// --- Its arguments -------------------------------------------------------------------------------------------------

using EndsAtOnce = OnWineWith<ArgumentCase>;

// Preview and settings requests: exit code 0 without the program's window ever made; the bound covers the start of
// a Wine session, which takes its seconds.
TEST_P(EndsAtOnce, WithExitCodeZeroAndNoWindow)
{
    WineSaver saver;
    ASSERT_TRUE(saver.Launch(GetParam().words));
    const Clock::time_point started = Clock::now();
    bool windowSeen = false;
    std::optional<int> exitCode;
    while (!exitCode && Clock::now() < started + 20s) {
        windowSeen = windowSeen || saver.Watch().AnyWindowNamed("ZU5");
        exitCode = saver.Program().WaitForExit(10ms);
    }
    std::cout << GetParam().name << ": ended after "
              << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count() << " ms\n";
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(windowSeen || saver.Watch().AnyWindowNamed("ZU5")) << "a window named ZU5 was made";
}

INSTANTIATE_TEST_SUITE_P(Arguments, EndsAtOnce, testing::ValuesIn(EndingArguments()), CaseName());

using StartsTheAnimation = OnWineWith<ArgumentCase>;

TEST_P(StartsTheAnimation, WithTheScene)
{
    WineSaver saver;
    ASSERT_TRUE(SceneShown(saver, GetParam().words));
    EXPECT_FALSE(saver.Program().WaitForExit(0ms));
}

INSTANTIATE_TEST_SUITE_P(Arguments, StartsTheAnimation, testing::ValuesIn(StartingArguments()), CaseName());

// --- Its start-up failure ------------------------------------------------------------------------------------------

// The shown part of `place` on `image`: how many of its pixels are light, and how many dark.
std::pair<int, int> LightAndDark(const ScreenImage& image, const WindowPlace& place)
{
    int light = 0;
    int dark = 0;
    for (int y = std::max(place.y, 0); y < std::min(place.y + place.height, image.height); ++y)
        for (int x = std::max(place.x, 0); x < std::min(place.x + place.width, image.width); ++x) {
            const std::uint32_t colour = image.At(x, y);
            const std::uint32_t channels[3] = { colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF };
            light += channels[0] >= 0xC0 && channels[1] >= 0xC0 && channels[2] >= 0xC0;
            dark += channels[0] < 0x40 && channels[1] < 0x40 && channels[2] < 0x40;
        }
    return { light, dark };
}

// The middle of the dark outline and lettering in the lower half of `place`, where a message box has its button.
std::optional<std::pair<int, int>> ButtonCentre(const ScreenImage& image, const WindowPlace& place)
{
    int left = image.width;
    int right = -1;
    int top = image.height;
    int bottom = -1;
    for (int y = place.y + place.height / 2; y < std::min(place.y + place.height, image.height); ++y)
        for (int x = std::max(place.x, 0); x < std::min(place.x + place.width, image.width); ++x)
            if ((image.At(x, y) & 0xC0C0C0) == 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return std::nullopt;
    return std::make_pair((left + right) / 2, (top + bottom) / 2);
}

// A screen that Wine cannot switch to 640 x 480 and no virtual desktop: the mode request fails, and the message box
// titled ZU5 shows over the program's still existing window, where the user sees it, until it is closed; then the
// program ends with 0.
TEST_F(OnWine, WithoutAVirtualDesktopTheFailureMessageShowsUntilItIsClosed)
{
    WithoutVirtualDesktop desktop;
    ASSERT_TRUE(desktop.Off());
    const int width = 1024;
    const int height = 768;
    WineSaver saver({ 512, 384 }, width, height);
    ASSERT_TRUE(saver.Launch({ "/s" }));

    std::vector<WindowPlace> shown;
    std::optional<WindowPlace> box;
    const Clock::time_point deadline = Clock::now() + wineShowingTime;
    while (!box && Clock::now() < deadline && !saver.Program().WaitForExit(50ms)) {
        shown = saver.Watch().ShownWindows("ZU5");
        for (const WindowPlace& place : shown)
            if (place.width < width / 2 && place.height < height / 2)
                box = place;
    }
    ASSERT_TRUE(box) << "no box titled ZU5 came up";
    // The program's own window, its owner, is still there beneath it.
    bool ownerShown = false;
    for (const WindowPlace& place : shown)
        ownerShown = ownerShown || (place.width == width && place.height == height);
    EXPECT_TRUE(ownerShown) << "the program's window is gone while its box is open";
    EXPECT_EQ(saver.Program().WaitForExit(wineInputHeardTime), std::nullopt) << "ended with the box still open";

    // Seen on the screen: the box's light face with its dark lettering, not a black cover.
    ScreenImage image;
    std::string why;
    ASSERT_TRUE(saver.Screenshot(image, why)) << why;
    const auto [light, dark] = LightAndDark(image, *box);
    const int area = box->width * box->height;
    std::cout << "box " << box->width << " x " << box->height << " at (" << box->x << ", " << box->y << "): " << light
              << " light and " << dark << " dark pixels\n";
    EXPECT_GT(light, area / 2) << "the box's face is not on the screen";
    EXPECT_GT(dark, 100) << "no lettering in the box on the screen";
    EXPECT_LT(dark, area / 4) << "the box is covered";

    // As a user closes it: a click on its OK button. Keys do not reach it without a window manager, and Wine lets
    // the first clicks of a few seconds after the start pass by, so the click is repeated until the box goes.
    const std::optional<std::pair<int, int>> button = ButtonCentre(image, *box);
    ASSERT_TRUE(button) << "no button in the lower half of the box";
    ASSERT_TRUE(PlacePointer(saver.Server(), button->first, button->second));
    std::optional<int> exitCode;
    int clicks = 0;
    const Clock::time_point clicking = Clock::now();
    while (!exitCode && Clock::now() < clicking + 20s) {
        ASSERT_TRUE(Xdotool(saver.Server(), { "click", "1" }));
        ++clicks;
        exitCode = saver.Program().WaitForExit(250ms);
    }
    std::cout << "closed by click " << clicks << " on (" << button->first << ", " << button->second << ")\n";
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(WaitUntilProgramGone(endingTimeout)) << Describe(PrefixProcesses());
}

// --- Its pace ------------------------------------------------------------------------------------------------------

// The spheres move one point of their 53-point paths per frame, so two screenshots less than 53 frames apart tell
// how many frames lie between them; over some seconds that gives the frame interval. The pacing waits for 20 ms of
// tick count, and Wine's tick count, like Windows' at its default timer, moves in steps of about 16 ms: a frame lasts
// two of them, some 32 ms.
TEST_F(OnWine, FrameIntervalIsTheFirstTickStepPastTwentyMilliseconds)
{
    WineSaver saver;
    ASSERT_TRUE(saver.Launch({ "/s" }));
    std::string why;
    const std::optional<Sighting> first = saver.WaitForScene(LoadedColours(), Clock::now() + wineShowingTime, why);
    ASSERT_TRUE(first) << why;

    // Both paths advance one row a frame. A row that the overlay hides is only known to be one of its path's hidden
    // rows, so each step is counted on a path whose sphere shows in both sightings.
    const std::vector<int>& hiddenA = ShippedPaths()[0].hidden;
    const std::vector<int>& hiddenB = ShippedPaths()[1].hidden;
    auto hidden
        = [](const std::vector<int>& rows, int row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); };
    const auto bothHidden = [&](const Sighting& s) {
        return hidden(hiddenA, s.rows->first) && hidden(hiddenB, s.rows->second);
    };
    // The count starts at a sighting with a sphere in view: from one with both hidden, no step could ever be counted.
    Sighting start = *first;
    Sighting last = start;
    int frames = 0;
    int looks = 0;
    int inLoadedColours = 0;
    // A sighting with a row known on both sides is what moves the count on; the first transition (its colours are
    // not the loaded ones) or a program that died gives none, and the wait must end.
    const Clock::time_point deadline = start.at + 4s + 20s;
    while (last.at < start.at + 4s) {
        if (const auto exitCode = saver.Program().WaitForExit(0ms))
            FAIL() << "zu5.scr ended with " << *exitCode << " after " << frames << " frames counted";
        ASSERT_LT(Clock::now(), deadline)
            << "zu5.scr runs, but nothing moved the count for "
            << std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - last.at).count() << " s: " << looks
            << " screenshots, " << inLoadedColours << " of them the scene in the loaded colours; last: " << why;
        Sighting next;
        ASSERT_TRUE(saver.Look(LoadedColours(), next, why)) << why;
        ++looks;
        if (!next.rows)
            continue;
        ++inLoadedColours;
        if (frames == 0 && bothHidden(last)) {
            start = last = next;
            continue;
        }
        int step;
        if (!hidden(hiddenA, last.rows->first) && !hidden(hiddenA, next.rows->first))
            step = next.rows->first - last.rows->first;
        else if (!hidden(hiddenB, last.rows->second) && !hidden(hiddenB, next.rows->second))
            step = next.rows->second - last.rows->second;
        else
            continue;
        // Less than 53 frames apart, or the count is lost.
        ASSERT_LT(next.at - last.at, 900ms) << "sightings too far apart to count the frames between them";
        frames += (step + orbitLength) % orbitLength;
        last = next;
    }
    ASSERT_GT(frames, 0);
    const double interval = std::chrono::duration<double, std::milli>(last.at - start.at).count() / frames;
    std::cout << "frame interval on Wine: " << interval << " ms over " << frames << " frames\n";
    RecordProperty("frame_interval_ms", std::to_string(interval));
    EXPECT_GE(interval, 19.5);
    EXPECT_LE(interval, 35.0);
}

// --- What Windows reads of it --------------------------------------------------------------------------------------

// Through Windows' own calls: the name the Screen Saver Settings list (string 1) and what the file's Properties show.
TEST_F(OnWine, WindowsReadsItsNameVersionAndLicence)
{
    std::string output;
    ASSERT_EQ(RunTool({ ZU5_WINE, ZU5_RESOURCE_READER, ZU5_WINDOWS_PROGRAM }, WineEnvironment(), output, 60s), 0)
        << output;
    // A Windows program's text output ends its lines in CR LF.
    output.erase(std::remove(output.begin(), output.end(), '\r'), output.end());
    const std::string version = ZU5_VERSION;
    EXPECT_EQ(output,
        "String 1: ZU5\n"
        "Fixed file version: " + version + ".0.0\n"
        "FileDescription: ZU5 screen saver\n"
        "ProductName: ZU5\n"
        "FileVersion: " + version + "\n"
        "ProductVersion: " + version + "\n"
        "LegalCopyright: Copyright (c) 2026 The ZU5 developers. Released under the MIT licence.\n"
        "OriginalFilename: zu5.scr\n"
        "CompanyName: The ZU5 developers\n");
}

// --- Runs in a row -------------------------------------------------------------------------------------------------

TEST_F(OnWine, TenRunsInARowEachEndWithZeroAndLeaveNothingRunning)
{
    WineSaver saver;
    for (int run = 1; run <= 10; ++run) {
        ASSERT_TRUE(SceneShown(saver)) << "run " << run;
        ASSERT_TRUE(Xdotool(saver.Server(), { "key", "a" }));
        ASSERT_EQ(saver.Program().WaitForExit(endingTimeout), 0) << "run " << run << ": " << saver.Program().Errors();
        ASSERT_TRUE(WaitUntilProgramGone(endingTimeout)) << "run " << run << Describe(PrefixProcesses());
    }
    // Wine's own processes and its server then end by themselves.
    EXPECT_TRUE(WaitUntilPrefixIdle(30s)) << "still running:" << Describe(PrefixProcesses());
}

} // namespace
