// The display that goes away under zu5 (its X server or its Wayland compositor ended): one line, and the exit code
// that says so, rather than Xlib's raw report or a quiet end.
#ifndef ZU5_COMPAT_SDL_DISPLAY_LOSS_H
#define ZU5_COMPAT_SDL_DISPLAY_LOSS_H

struct wl_display;

namespace sdl {

// The exit code of a zu5 whose display went away.
constexpr int displayLostExit = 2;

// Makes the loss of any X connection of the process end it so.
void WatchX11Connections();
// Ends the process so where `display`'s connection has broken; returns otherwise.
void CheckWaylandConnection(wl_display* display);

} // namespace sdl

#endif
