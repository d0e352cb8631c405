// What zu5 needs of the display's colours: a true-colour desktop for its renderer, readable colours for its box.
#ifndef ZU5_COMPAT_SDL_DISPLAY_DEPTH_H
#define ZU5_COMPAT_SDL_DISPLAY_DEPTH_H

#include <SDL.h>

namespace sdl {

// Whether the desktop's pixel format is one SDL's renderers draw on (15 bits per pixel or more), with the name SDL
// gives that format; SDL's video must be running.
bool DesktopDepthSupported(const char*& format);
// Colours for a message box on $DISPLAY: null where SDL's own serve, else black on white in the server's own black
// and white pixels.
const SDL_MessageBoxColorScheme* MessageBoxColours();

} // namespace sdl

#endif
