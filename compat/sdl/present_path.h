// Which of SDL's renderers the presenter draws with.
#ifndef ZU5_COMPAT_SDL_RENDERER_CHOICE_H
#define ZU5_COMPAT_SDL_RENDERER_CHOICE_H

#include <SDL.h>

namespace sdl {

// A renderer for `window`: SDL's own choice where a graphics processor draws it or the user named one in
// SDL_RENDER_DRIVER, and SDL's software renderer where OpenGL itself runs on the processor; null on failure.
SDL_Renderer* CreateRenderer(SDL_Window* window);

// Whether `renderer` is SDL's software renderer putting the window's surface on the display without OpenGL; the
// presenter can then draw into that surface itself.
bool DrawsOnWindowSurface(SDL_Renderer* renderer);

} // namespace sdl

#endif
