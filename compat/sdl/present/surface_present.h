// Presenting into the window's own surface where the processor draws: only the window pixels whose picture pixels
// changed are drawn and sent to the display.
#ifndef ZU5_COMPAT_SDL_PRESENT_SURFACE_PRESENT_H
#define ZU5_COMPAT_SDL_PRESENT_SURFACE_PRESENT_H

#include <SDL.h>

#include "compat/sdl/present/picture_fit.h"
#include "compat/sdl/present/present_conversion.h"

namespace sdl {

class SurfacePresent {
public:
    SurfacePresent(int pictureWidth, int pictureHeight);

    // Takes `window`'s surface; false, with nothing taken, where its pixels are not 32-bit XRGB or ARGB.
    bool Open(SDL_Window* window);
    void Close()
    {
        window_ = nullptr;
        surface_ = nullptr;
    }
    bool IsOpen() const { return window_ != nullptr; }

    // Shows what `picture`'s last Update rewrote, or all of it, bars included, on a new or resized surface.
    void Present(const PresentConversion& picture);

    // Follows the window's size and lost contents, and puts pointer positions in picture coordinates.
    void Notice(SDL_Event& event);

private:
    static constexpr int rectCapacity = 16;

    void Resize(int width, int height);

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    bool repaint_ = true;
    // The window size that fit_ was made for.
    int width_ = 0;
    int height_ = 0;
    PictureFit fit_;
    SDL_Rect rects_[rectCapacity] = {};
};

} // namespace sdl

#endif
