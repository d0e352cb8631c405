// Presenting into the window's own surface where the processor draws: only the window pixels whose picture pixels
// changed are drawn and sent to the display, on every monitor the window covers.
#ifndef ZU5_COMPAT_SDL_PRESENT_SURFACE_PRESENT_H
#define ZU5_COMPAT_SDL_PRESENT_SURFACE_PRESENT_H

#include <SDL.h>

#include "compat/sdl/present/monitor_layout.h"
#include "compat/sdl/present/present_conversion.h"
#include "compat/sdl/presenter.h"

namespace sdl {

class SurfacePresent final : public Presenter {
public:
    // Takes `window`'s surface; false, with nothing taken, where its pixels are not 32-bit XRGB or ARGB.
    bool Open(const PresentTarget& target) override;
    void Close() override
    {
        window_ = nullptr;
        surface_ = nullptr;
    }
    bool IsOpen() const { return window_ != nullptr; }
    // Draws through the picture's colours.
    bool NeedsArgb() const override { return false; }

    // Shows what `picture`'s last Update rewrote on each of `layout`'s monitors, or all of it, bars included, on a new
    // or resized surface or a new layout, and once every `refreshTime` ms.
    void Present(const PresentConversion& picture, RowSpan rows, const MonitorLayout& layout) override;

    // A compositing window manager (mutter on X11, under load) can drop the window's first pixels as it takes the
    // window over, without an expose to tell; the whole picture again this often makes good what was lost.
    static constexpr Uint32 refreshTime = 2000;

    // Follows the window's lost contents.
    void Notice(const SDL_Event& event) override;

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
