// The monitors of an X screen: RandR 1.5's monitors, else Xinerama's heads, else the whole screen.
#ifndef ZU5_COMPAT_SDL_X11_MONITORS_H
#define ZU5_COMPAT_SDL_X11_MONITORS_H

#include <X11/Xlib.h>

#include <SDL_rect.h>

#include <vector>

namespace sdl {

// In root coordinates, in the server's order, without those that hold another whole; never empty.
std::vector<SDL_Rect> ReadMonitors(Display* display, int screen);
// `monitors` without those that hold another whole (of equal ones, the first stays).
std::vector<SDL_Rect> WithoutContainers(const std::vector<SDL_Rect>& monitors);

} // namespace sdl

#endif
