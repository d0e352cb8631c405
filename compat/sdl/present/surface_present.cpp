// The window's surface as the presenter's target: black bars painted when it is made, then the changed pixels only.
#include "compat/sdl/present/surface_present.h"

#include <cstdint>

namespace sdl {

namespace {

bool Takes32BitPixels(const SDL_Surface* surface)
{
    return surface->format->format == SDL_PIXELFORMAT_RGB888 || surface->format->format == SDL_PIXELFORMAT_ARGB8888;
}

} // namespace

SurfacePresent::SurfacePresent(int pictureWidth, int pictureHeight)
    : fit_(pictureWidth, pictureHeight)
{
}

bool SurfacePresent::Open(SDL_Window* window)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr || !Takes32BitPixels(surface))
        return false;
    window_ = window;
    surface_ = surface;
    // The pointer is mapped from the start, before the first picture.
    Resize(surface->w, surface->h);
    return true;
}

void SurfacePresent::Resize(int width, int height)
{
    fit_.Resize(width, height);
    width_ = width;
    height_ = height;
    repaint_ = true;
}

void SurfacePresent::Present(const PresentConversion& picture)
{
    // SDL makes the surface over after the window's size changed; its address may then be the old one.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    // A picture that cannot be shown leaves the window behind by more than the next picture's changes.
    if (surface == nullptr || !Takes32BitPixels(surface)) {
        repaint_ = true;
        return;
    }
    if (surface->w != width_ || surface->h != height_)
        Resize(surface->w, surface->h);
    if (surface != surface_)
        repaint_ = true;
    surface_ = surface;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        repaint_ = true;
        return;
    }
    if (repaint_)
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    const int count = fit_.Draw(
        picture, repaint_, static_cast<std::uint32_t*>(surface->pixels), surface->pitch / 4, rects_, rectCapacity);
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    if (repaint_)
        SDL_UpdateWindowSurface(window_);
    else if (count > 0)
        SDL_UpdateWindowSurfaceRects(window_, rects_, count);
    repaint_ = false;
}

void SurfacePresent::Notice(SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        // What covered the window took its pixels with it; a new size is a new surface, and a new fit for the pointer.
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
            repaint_ = true;
        else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            Resize(event.window.data1, event.window.data2);
        break;
    case SDL_MOUSEMOTION:
        fit_.ToPicture(event.motion.x, event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        fit_.ToPicture(event.button.x, event.button.y);
        break;
    default:
        break;
    }
}

} // namespace sdl
