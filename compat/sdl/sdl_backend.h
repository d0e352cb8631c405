// What tests may ask of the SDL2 presenter beyond the seam: a call after each picture it hands to the display.
#ifndef ZU5_COMPAT_SDL_BACKEND_H
#define ZU5_COMPAT_SDL_BACKEND_H

namespace sdl {

// Calls `observer` once each present has been handed to the display; null removes it.
void SetPresentObserver(void (*observer)());

} // namespace sdl

#endif
