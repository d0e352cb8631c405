// Drawing into a window that an X11 screen-saver host owns: SDL's view of it, for its contents and its size alone.
#ifndef ZU5_COMPAT_SDL_X11_HOST_WINDOW_H
#define ZU5_COMPAT_SDL_X11_HOST_WINDOW_H

#include <SDL.h>

#include "compat/sdl/sdl_backend.h"

namespace sdl {

// SDL's window onto the host's X window `window`, listening only to its size; null with the reason in SDL_GetError().
// `lent` is the start-up's connection to the window's server and `screen` the screen DISPLAY names.
SDL_Window* OpenHostWindow(unsigned long window, _XDisplay* lent, int screen);
// Whether the host's window has gone since OpenHostWindow began to take it.
bool HostWindowGone();

} // namespace sdl

#endif
