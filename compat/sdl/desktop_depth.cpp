// The desktop's depth: SDL's renderers need a true-colour desktop, and an 8-bit colour-mapped one is a format SDL has
// no name for.
#include "compat/sdl/desktop_depth.h"

#include <SDL.h>

namespace sdl {

namespace {

constexpr int leastBitsPerPixel = 15;

} // namespace

bool DesktopDepthSupported(const char*& format)
{
    SDL_DisplayMode mode;
    // Without an answer the renderer is left to find out for itself.
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return true;
    format = SDL_GetPixelFormatName(mode.format);
    return mode.format != SDL_PIXELFORMAT_UNKNOWN && SDL_BITSPERPIXEL(mode.format) >= leastBitsPerPixel;
}

} // namespace sdl
