// zu5 under a window manager when another window comes: the focus moving to it, as a user's click on it or the
// manager's switcher gives it, ends zu5 with exit code 0, as another program taking the foreground does on Windows;
// its window minimised by the manager, out of view, ends it the same way.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>

#include "tests/desktops/saver_on_desktop.h"
#include "tests/desktops/x_desktop.h"
#include "tests/linux/test_times.h"

using namespace std::chrono_literals;

namespace {

enum class Taken { focusElsewhere, minimised };

struct TakenCase {
    std::string name;
    WindowManager manager;
    Taken taken;
};

void PrintTo(const TakenCase& c, std::ostream* out)
{
    *out << c.name;
}

// The name of the window that has the keyboard focus now.
std::string FocusedWindowName(const XvfbServer& server)
{
    std::string name;
    if (RunTool({ ZU5_XDOTOOL, "getwindowfocus", "getwindowname" }, server.Environment(), name) != 0)
        return "";
    while (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}

// A window of another client in a corner away from the pointer, one that takes the keyboard as a text editor does.
class OtherWindow {
public:
    explicit OtherWindow(const XvfbServer& server)
        : display_(XOpenDisplay(server.Display().c_str()))
    {
        if (display_ == nullptr)
            return;
        const Window window
            = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 120, 120, 0, 0, WhitePixel(display_, 0));
        XStoreName(display_, window, "another program");
        XWMHints hints {};
        hints.flags = InputHint;
        hints.input = True;
        XSetWMHints(display_, window, &hints);
        XMapWindow(display_, window);
        XSync(display_, False);
    }
    ~OtherWindow()
    {
        if (display_ != nullptr)
            XCloseDisplay(display_);
    }
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;

private:
    Display* display_;
};

// Gives the other window the focus through the window manager, as a user's click on it would; true once it has it.
bool FocusOn(const XvfbServer& server, const std::string& name)
{
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        Xdotool(server, { "search", "--name", "^" + name + "$", "windowactivate" });
        if (FocusedWindowName(server) == name)
            return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

class WhenAnotherWindowComes : public testing::TestWithParam<TakenCase> { };

TEST_P(WhenAnotherWindowComes, ItEndsWithZero)
{
    const TakenCase& c = GetParam();
    XDesktop desktop(1280, 1024, {}, c.manager);
    ASSERT_TRUE(desktop.Ready()) << desktop.Problem();
    ASSERT_TRUE(PlacePointer(desktop.Server(), 640, 512));
    SaverOnDesktop saver(desktop);
    ASSERT_TRUE(saver.Launch());
    std::string why;
    ASSERT_TRUE(saver.WaitForSceneOnEveryMonitor(why)) << why;

    if (c.taken == Taken::minimised) {
        ASSERT_TRUE(Xdotool(desktop.Server(), { "search", "--name", "^ZU5$", "windowminimize" }));
        EXPECT_EQ(saver.Program().WaitForExit(inputEndingTime), 0) << saver.Program().Errors();
        return;
    }
    // Past the first moments, in which the manager may hand the focus about as the window comes up.
    ASSERT_TRUE(saver.SettlesShowingTheScene(why)) << why;
    OtherWindow other(desktop.Server());
    ASSERT_TRUE(FocusOn(desktop.Server(), "another program")) << "the other window never took the focus";
    EXPECT_EQ(saver.Program().WaitForExit(inputEndingTime), 0) << saver.Program().Errors();
}

INSTANTIATE_TEST_SUITE_P(Desktops, WhenAnotherWindowComes,
    testing::Values(TakenCase { "FocusElsewhereOpenbox", WindowManager::openbox, Taken::focusElsewhere },
        TakenCase { "FocusElsewhereXfwm4", WindowManager::xfwm4, Taken::focusElsewhere },
        TakenCase { "MinimisedOpenbox", WindowManager::openbox, Taken::minimised },
        TakenCase { "MinimisedXfwm4", WindowManager::xfwm4, Taken::minimised }),
    [](const testing::TestParamInfo<TakenCase>& info) { return info.param.name; });

} // namespace
