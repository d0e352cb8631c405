// Drawing into a window that an X11 screen-saver host owns: SDL's view of it, for its contents and its size alone.
#ifndef ZU5_COMPAT_SDL_X11_HOST_WINDOW_H
#define ZU5_COMPAT_SDL_X11_HOST_WINDOW_H

#include <SDL.h>

namespace sdl {

// SDL's window onto the host's X window `window`, listening only to its size; null with the reason in SDL_GetError().
SDL_Window* OpenHostWindow(unsigned long window);
// Whether the host's window has gone since OpenHostWindow took it.
bool HostWindowGone();

} // namespace sdl

#endif
