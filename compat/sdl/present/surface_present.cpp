// The window's surface as the presenter's target: black bars painted when it is made, then the changed pixels only,
// monitor by monitor.
#include "compat/sdl/present/surface_present.h"

#include <cstdint>

namespace sdl {

namespace {

bool Takes32BitPixels(const SDL_Surface* surface)
{
    return surface->format->format == SDL_PIXELFORMAT_RGB888 || surface->format->format == SDL_PIXELFORMAT_ARGB8888;
}

} // namespace

bool SurfacePresent::Open(const PresentTarget& target)
{
    SDL_Window* window = target.window;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr || !Takes32BitPixels(surface))
        return false;
    window_ = window;
    surface_ = surface;
    repaint_ = true;
    return true;
}

void SurfacePresent::Present(const PresentConversion& picture, RowSpan, const MonitorLayout& layout)
{
    // SDL makes the surface over after the window's size changed; its address may then be the old one.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    // A picture that cannot be shown leaves the window behind by more than the next picture's changes.
    if (surface == nullptr || !Takes32BitPixels(surface)) {
        repaint_ = true;
        return;
    }
    const Uint32 now = SDL_GetTicks();
    if (surface != surface_ || surface->w != width_ || surface->h != height_ || layout.Generation() != generation_
        || SDL_TICKS_PASSED(now, paintedAt_ + refreshTime))
        repaint_ = true;
    surface_ = surface;
    width_ = surface->w;
    height_ = surface->h;
    generation_ = layout.Generation();
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        repaint_ = true;
        return;
    }
    if (repaint_)
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    auto* pixels = static_cast<std::uint32_t*>(surface->pixels);
    const int pitch = surface->pitch / 4;
    int count = 0;
    for (std::size_t i = 0; i < layout.Monitors().size(); ++i) {
        const SDL_Rect monitor = layout.MonitorInWindow(i);
        // The layout keeps only monitors the window covers; a surface that lags behind the window's size is skipped.
        if (monitor.x < 0 || monitor.y < 0 || monitor.x + monitor.w > surface->w || monitor.y + monitor.h > surface->h)
            continue;
        std::uint32_t* corner = pixels + static_cast<std::ptrdiff_t>(monitor.y) * pitch + monitor.x;
        // Each monitor's rectangles go after the last one's; the last rectangle takes in the rest when they run out.
        const int room = rectCapacity - count;
        const int first = room > 0 ? count : rectCapacity - 1;
        SDL_Rect spare = rects_[first];
        const int drawn
            = layout.Monitors()[i].fit.Draw(picture, repaint_, corner, pitch, rects_ + first, room > 0 ? room : 1);
        for (int r = first; r < first + drawn; ++r) {
            rects_[r].x += monitor.x;
            rects_[r].y += monitor.y;
        }
        if (room > 0) {
            count += drawn;
        } else if (drawn > 0) {
            SDL_UnionRect(&spare, &rects_[first], &rects_[first]);
        } else {
            rects_[first] = spare;
        }
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    if (repaint_) {
        SDL_UpdateWindowSurface(window_);
        paintedAt_ = now;
    }
    else if (count > 0) {
        // The X server copies a shared image's rows with one copy each only where a put starts at its column 0 and
        // spans its width; a wide rectangle costs less sent whole-width that way than cut out of the rows.
        for (int r = 0; r < count; ++r) {
            if (rects_[r].w * 2 > surface->w) {
                rects_[r].x = 0;
                rects_[r].w = surface->w;
            }
        }
        SDL_UpdateWindowSurfaceRects(window_, rects_, count);
    }
    repaint_ = false;
}

void SurfacePresent::Notice(const SDL_Event& event)
{
    // What covered the window took its pixels with it.
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
        repaint_ = true;
}

} // namespace sdl
