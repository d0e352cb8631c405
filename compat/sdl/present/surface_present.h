// Presenting into the window's own surface where the processor draws: only the window pixels whose picture pixels
// changed are drawn and sent to the display, on every monitor the window covers.
#ifndef ZU5_COMPAT_SDL_PRESENT_SURFACE_PRESENT_H
#define ZU5_COMPAT_SDL_PRESENT_SURFACE_PRESENT_H

#include <SDL.h>

#include "compat/sdl/present/monitor_layout.h"
#include "compat/sdl/present/present_conversion.h"

namespace sdl {

class SurfacePresent {
public:
    // Takes `window`'s surface; false, with nothing taken, where its pixels are not 32-bit XRGB or ARGB.
    bool Open(SDL_Window* window);
    void Close()
    {
        window_ = nullptr;
        surface_ = nullptr;
    }
    bool IsOpen() const { return window_ != nullptr; }

    // Shows what `picture`'s last Update rewrote on each of `layout`'s monitors, or all of it, bars included, on a new
    // or resized surface or a new layout, and once every `refreshTime` ms.
    void Present(const PresentConversion& picture, const MonitorLayout& layout);

    // A compositing window manager (mutter on X11, under load) can drop the window's first pixels as it takes the
    // window over, without an expose to tell; the whole picture again this often makes good what was lost.
    static constexpr Uint32 refreshTime = 2000;

    // Follows the window's lost contents.
    void Notice(const SDL_Event& event);

private:
    static constexpr int rectCapacity = 16;

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    bool repaint_ = true;
    Uint32 paintedAt_ = 0;
    // The surface size and the layout that the window was last painted for.
    int width_ = 0;
    int height_ = 0;
    unsigned generation_ = 0;
    SDL_Rect rects_[rectCapacity] = {};
};

} // namespace sdl

#endif
