// Whether the desktop has the true colour that SDL's renderers and the window's surface need.
#ifndef ZU5_COMPAT_SDL_DESKTOP_DEPTH_H
#define ZU5_COMPAT_SDL_DESKTOP_DEPTH_H

namespace sdl {

// Whether the desktop's pixel format is one SDL's renderers draw on (15 bits per pixel or more), with the name SDL
// gives that format; SDL's video must be running.
bool DesktopDepthSupported(const char*& format);

} // namespace sdl

#endif
