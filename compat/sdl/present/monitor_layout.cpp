// The monitors' fits, each monitor's picture fitted into it.
#include "compat/sdl/present/monitor_layout.h"

#include <algorithm>
#include <climits>

namespace sdl {

// Chooses which monitors the window shows the picture on and turns their places into window
// coordinates. Both setters store their input and run Fit, which rebuilds monitors_ from given_
// and window_. The rectangle getters read that result, so an index holds only until the next Fit.
MonitorLayout::MonitorLayout(int pictureWidth, int pictureHeight)
    : pictureWidth_(pictureWidth)
    , pictureHeight_(pictureHeight)
{
    Fit();
}

void MonitorLayout::SetMonitors(const std::vector<SDL_Rect>& monitors)
{
    given_ = monitors;
    Fit();
}

void MonitorLayout::SetWindow(int x, int y, int width, int height)
{
    const SDL_Rect window { x, y, width, height };
    // An unchanged window keeps the generation as it is.
    if (window.x == window_.x && window.y == window_.y && window.w == window_.w && window.h == window_.h)
        return;
    window_ = window;
    Fit();
}

void MonitorLayout::Fit()
{
    // A monitor the window does not cover whole would be drawn outside it.
    std::vector<SDL_Rect> screens;
    for (const SDL_Rect& monitor : given_) {
        if (monitor.x >= window_.x && monitor.y >= window_.y && monitor.x + monitor.w <= window_.x + window_.w
            && monitor.y + monitor.h <= window_.y + window_.h)
            screens.push_back(monitor);
    }
    // Keeps monitors_ from being empty, so index 0 is valid even before a setter has run.
    if (screens.empty())
        screens.push_back(window_);
    ++generation_;
    // Fits take memory; they are made again only when a monitor's size changes.
    monitors_.resize(screens.size(), Monitor { {}, PictureFit(pictureWidth_, pictureHeight_) });
    for (std::size_t i = 0; i < screens.size(); ++i) {
        Monitor& monitor = monitors_[i];
        // Entries are reused by position. A new one has a zero-sized screen, so any real size
        // differs and its fit is made here; the old size must be compared before screen is
        // overwritten.
        if (monitor.screen.w != screens[i].w || monitor.screen.h != screens[i].h)
            monitor.fit.Resize(screens[i].w, screens[i].h);
        monitor.screen = screens[i];
    }
}

SDL_Rect MonitorLayout::Bounds() const
{
    // Measures the monitors given, including those Fit left out.
    if (given_.empty())
        return window_;
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const SDL_Rect& monitor : given_) {
        left = std::min(left, monitor.x);
        top = std::min(top, monitor.y);
        right = std::max(right, monitor.x + monitor.w);
        bottom = std::max(bottom, monitor.y + monitor.h);
    }
    return { left, top, right - left, bottom - top };
}

SDL_Rect MonitorLayout::MonitorInWindow(std::size_t index) const
{
    const SDL_Rect& screen = monitors_[index].screen;
    return { screen.x - window_.x, screen.y - window_.y, screen.w, screen.h };
}

SDL_Rect MonitorLayout::PictureInWindow(std::size_t index) const
{
    const SDL_Rect monitor = MonitorInWindow(index);
    const SDL_Rect& area = monitors_[index].fit.Area();
    // A 640 x 480 picture on a 1920 x 1080 monitor at x 1920, window at 0, gives x 1920 + 240 =
    // 2160 and width 1440.
    return { monitor.x + area.x, monitor.y + area.y, area.w, area.h };
}

} // namespace sdl
