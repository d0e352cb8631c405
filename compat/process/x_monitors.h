// The monitors of an X screen: RandR 1.5's monitors, else Xinerama's heads, else the whole screen. Read by the
// start-up as it settles the desktop and by the X11 driver as it follows their changes.
#ifndef ZU5_COMPAT_PROCESS_X_MONITORS_H
#define ZU5_COMPAT_PROCESS_X_MONITORS_H

#include <X11/Xlib.h>

#include <SDL_rect.h>

#include <vector>

namespace process {

// In root coordinates, in the server's order, without those that hold another whole; never empty.
std::vector<SDL_Rect> ReadMonitors(Display* display, int screen);
// `monitors` without those that hold another whole (of equal ones, the first stays).
std::vector<SDL_Rect> WithoutContainers(const std::vector<SDL_Rect>& monitors);

} // namespace process

#endif
