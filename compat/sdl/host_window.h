// Drawing into a window that an X11 screen-saver host owns: finding it, and SDL's view of it.
#ifndef ZU5_COMPAT_SDL_HOST_WINDOW_H
#define ZU5_COMPAT_SDL_HOST_WINDOW_H

#include <SDL.h>

#include <string>

#include "compat/linux/host_options.h"

namespace sdl {

// The X window that `options` name on the display in DISPLAY (the root window for Target::RootWindow); false with
// `error` when there is no X display or no such window.
bool FindHostWindow(const HostOptions& options, unsigned long& window, std::string& error);

// Makes the presenter draw into `window` instead of a window of its own; called before the display opens.
void UseHostWindow(unsigned long window);
// Whether the presenter draws into a host's window.
bool DrawsOnHostWindow();

// SDL's window onto the host's window, listening only to its size; null with the reason in SDL_GetError().
SDL_Window* OpenHostWindow();
// Whether the host's window has gone since OpenHostWindow took it.
bool HostWindowGone();

} // namespace sdl

#endif
