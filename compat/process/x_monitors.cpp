// Monitors from RandR 1.5 (XRRGetMonitors, which also lists the monitors that `xrandr --setmonitor` made), Xinerama's
// heads where the server has no RandR 1.5, and the whole screen where it has neither.
#include "compat/process/x_monitors.h"

#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

namespace process {

namespace {

bool HasRandrMonitors(Display* display)
{
    // Asked of the server first: Xlib's RandR calls complain on standard error where it is missing.
    int opcode = 0, event = 0, error = 0, major = 0, minor = 0;
    return XQueryExtension(display, "RANDR", &opcode, &event, &error) && XRRQueryVersion(display, &major, &minor)
        && (major > 1 || (major == 1 && minor >= 5));
}

std::vector<SDL_Rect> RandrMonitors(Display* display, int screen)
{
    std::vector<SDL_Rect> found;
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, RootWindow(display, screen), True, &count);
    if (monitors == nullptr)
        return found;
    for (int i = 0; i < count; ++i) {
        const SDL_Rect rect { monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height };
        if (rect.w <= 0 || rect.h <= 0)
            continue;
        found.push_back(rect);
    }
    XRRFreeMonitors(monitors);
    return found;
}

// Xinerama speaks of the whole display; its heads are those of the one screen it joins.
std::vector<SDL_Rect> XineramaHeads(Display* display)
{
    std::vector<SDL_Rect> found;
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(display, "XINERAMA", &opcode, &event, &error) || !XineramaIsActive(display))
        return found;
    int count = 0;
    XineramaScreenInfo* heads = XineramaQueryScreens(display, &count);
    if (heads == nullptr)
        return found;
    for (int i = 0; i < count; ++i) {
        const SDL_Rect rect { heads[i].x_org, heads[i].y_org, heads[i].width, heads[i].height };
        // Mirrored heads show the same part of the screen once.
        const bool again = std::any_of(found.begin(), found.end(), [&](const SDL_Rect& other) {
            return other.x == rect.x && other.y == rect.y && other.w == rect.w && other.h == rect.h;
        });
        if (rect.w > 0 && rect.h > 0 && !again)
            found.push_back(rect);
    }
    XFree(heads);
    return found;
}

} // namespace

// A monitor that holds another whole is not one the user looks at: the server's own monitor of an output that
// `xrandr --setmonitor` split, or a mirror. Of equal ones the first stays.
std::vector<SDL_Rect> WithoutContainers(const std::vector<SDL_Rect>& monitors)
{
    auto holds = [](const SDL_Rect& outer, const SDL_Rect& inner) {
        return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w
            && inner.y + inner.h <= outer.y + outer.h;
    };
    std::vector<SDL_Rect> kept;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        bool container = false;
        for (std::size_t j = 0; j < monitors.size() && !container; ++j) {
            const bool equal = holds(monitors[i], monitors[j]) && holds(monitors[j], monitors[i]);
            container = j != i && holds(monitors[i], monitors[j]) && (!equal || j < i);
        }
        if (!container)
            kept.push_back(monitors[i]);
    }
    return kept;
}

std::vector<SDL_Rect> ReadMonitors(Display* display, int screen)
{
    std::vector<SDL_Rect> monitors;
    if (HasRandrMonitors(display))
        monitors = WithoutContainers(RandrMonitors(display, screen));
    if (monitors.empty() && ScreenCount(display) == 1)
        monitors = WithoutContainers(XineramaHeads(display));
    if (monitors.empty())
        monitors.push_back({ 0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen) });
    return monitors;
}

} // namespace process
