// Desktops as users have them, on an Xvfb server of each test's own: monitors that RandR 1.5 lists (as
// `xrandr --setmonitor` makes them) and a real window manager: openbox, xfwm4, or GNOME's and KDE's, mutter and kwin.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/linux/child_process.h"
#include "tests/linux/x_display.h"
#include "tests/desktops/resizable_server.h"
#include "tests/linux/xinerama_server.h"

// A rectangle of the screen, in root coordinates.
struct ScreenRect {
    int x;
    int y;
    int width;
    int height;
};

enum class WindowManager { none, openbox, xfwm4, mutter, kwin };

const char* Name(WindowManager manager);

class XDesktop {
public:
    // A screen of `width` x `height` with `monitors` (none: the screen's own, one) and `manager` running on it. The
    // monitors are RandR's on Xvfb, or with `xinerama` Xinerama's heads on Xorg's dummy driver, side by side.
    XDesktop(
        int width, int height, const std::vector<ScreenRect>& monitors, WindowManager manager, bool xinerama = false);
    // A screen that RandR resizes, on Xorg's dummy driver, with no window manager: its one output at the first of
    // `sizes`, which ResizeScreen changes to any of them.
    explicit XDesktop(const std::vector<ResizableServer::Size>& sizes);
    ~XDesktop();
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    // Everything came up; else Problem() says what did not.
    bool Ready() const { return problem_.empty(); }
    const std::string& Problem() const { return problem_; }
    const XvfbServer& Server() const
    {
        return xorg_ != nullptr ? xorg_->Server() : resizable_ != nullptr ? resizable_->Server() : *xvfb_;
    }
    // The monitors the user looks at: those given, or the whole screen.
    const std::vector<ScreenRect>& Monitors() const { return monitors_; }
    // Takes RandR's monitors away and makes `monitors` (none: the screen's own, one) instead, while clients run;
    // false with Problem() saying why. Not on Xinerama's heads.
    bool ChangeMonitors(const std::vector<ScreenRect>& monitors);
    // The output's mode and the screen's size made `width` x `height` (one of those it was made with), while clients
    // run; the monitors made are kept. Only on a resizable screen.
    // With `sizeOnly`, as `xrandr -s WxH` does it: RandR's older request for the screen's size alone.
    bool ResizeScreen(int width, int height, bool sizeOnly = false);

private:
    bool SetMonitors(const std::vector<ScreenRect>& monitors);
    bool StartManager(WindowManager manager);

    std::unique_ptr<XvfbServer> xvfb_;
    std::unique_ptr<XineramaServer> xorg_;
    std::unique_ptr<ResizableServer> resizable_;
    std::vector<ScreenRect> monitors_;
    // The number of monitors made so far, named zu5-0 onwards.
    std::size_t made_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::string home_;
    std::unique_ptr<ChildProcess> bus_;
    std::unique_ptr<ChildProcess> manager_;
    std::string problem_;
};

// Whether a window manager that follows the extended hints runs on `server`.
bool WindowManagerRuns(const XvfbServer& server);

// Whether the window manager on `server` manages a window mapped now, by `deadline`.
bool WindowManagerManages(const XvfbServer& server, std::chrono::steady_clock::time_point deadline);

// Where the windows named `name` that are shown lie, at any depth of the tree, in root coordinates.
std::vector<ScreenRect> ShownWindowsNamed(const XvfbServer& server, const std::string& name);

// Whether the keys typed now go to a window named `name` (or to its window manager's frame around it).
bool KeysGoToWindowNamed(const XvfbServer& server, const std::string& name);

// The part of `image` that `rect` covers.
ScreenImage Crop(const ScreenImage& image, const ScreenRect& rect);
