// The requests that make a full-screen window cover every monitor of the X desktop.
#ifndef ZU5_COMPAT_SDL_X11_DESKTOP_H
#define ZU5_COMPAT_SDL_X11_DESKTOP_H

#include <SDL.h>

#include "compat/sdl/sdl_backend.h"

namespace sdl {

// Asks the window manager to make `window` full screen over every monitor of `desktop`.
void SpanMonitors(SDL_Window* window, const X11Desktop& desktop);
// Gives `window`, which no window manager manages, the keyboard.
void TakeKeyboard(SDL_Window* window);

} // namespace sdl

#endif
