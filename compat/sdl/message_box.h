// The message box on the SDL back end: colours it can be read in on any visual.
#ifndef ZU5_COMPAT_SDL_MESSAGE_BOX_H
#define ZU5_COMPAT_SDL_MESSAGE_BOX_H

#include <SDL.h>

#include "compat/sdl/sdl_backend.h"

namespace sdl {

// SDL's colour scheme for `colours`: null where SDL's own serve, else black on white in the server's own pixels.
const SDL_MessageBoxColorScheme* MessageBoxColours(const BoxColours& colours);

} // namespace sdl

#endif
