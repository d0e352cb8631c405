// The message box on the SDL back end: colours it can be read in on any visual.
#ifndef ZU5_COMPAT_SDL_MESSAGE_BOX_H
#define ZU5_COMPAT_SDL_MESSAGE_BOX_H

#include <SDL.h>

namespace sdl {

// Colours for a message box on $DISPLAY: null where SDL's own serve, else black on white in the server's own black
// and white pixels.
const SDL_MessageBoxColorScheme* MessageBoxColours();

} // namespace sdl

#endif
