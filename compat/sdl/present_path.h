// How the back end's pictures reach its window: the one decision of the present path.
#ifndef ZU5_COMPAT_SDL_PRESENT_PATH_H
#define ZU5_COMPAT_SDL_PRESENT_PATH_H

#include <SDL.h>

#include <memory>

#include "compat/sdl/presenter.h"

namespace sdl {

enum class PresentPath {
    // SDL's own renderer, drawn by a graphics processor (or the one the user named in SDL_RENDER_DRIVER).
    GpuRenderer,
    // The X server scaling a small picture of zu5's own into the window with RENDER, drawn by ServerScaledPresent:
    // where the processor draws on X11, the cheapest way, since only the 640 x 480 picture's changes cross to the
    // server and a server with a graphics processor scales them there.
    ServerScaled,
    // The window's own surface, drawn into by SurfacePresent: where the processor draws and the X server has no
    // RENDER.
    WindowSurface,
    // SDL's software renderer: where the window's surface cannot be drawn into.
    SoftwareRenderer,
    // Shared-memory buffers of zu5's own on the window's Wayland surface, drawn into by SharedMemoryPresent: where
    // the processor draws on Wayland, whose window surface SDL makes with OpenGL.
    SharedMemory,
};

struct PresentChoice {
    PresentPath path;
    // The renderer made while choosing, kept for GpuRenderer and SoftwareRenderer; null for WindowSurface, or when
    // SDL could make none.
    SDL_Renderer* renderer;
};

// Chooses the present path for `window`. A host's window (`hostWindow`) is scaled into by the X server, or failing
// RENDER drawn into through its surface, which works with whatever visual it has. A window of zu5's own takes SDL's
// renderer unless that is OpenGL run on the processor (Mesa's llvmpipe, softpipe or swrast, as under Xvfb or in a
// virtual machine), which costs a multiple of the X server's scaling, or of drawing into the window's surface, or on
// Wayland into shared-memory buffers. Any choice of ServerScaled or WindowSurface also tells SDL to keep OpenGL out of
// the window's surface, which is the fallback of both.
PresentChoice ChoosePresentPath(SDL_Window* window, bool hostWindow);

struct PresenterChoice {
    // Null where none could be opened; `failedStep` then names the SDL call that failed.
    std::unique_ptr<Presenter> presenter;
    PresentPath path;
    const char* failedStep;
};

// The presenter of the path chosen for `target`'s window, opened: the X server's scaling falls back on the window's
// surface, the window's surface on SDL's software renderer where its pixels are not 32-bit, the shared memory on
// whatever renderer SDL can make.
PresenterChoice ChoosePresenter(const PresentTarget& target, int pictureWidth, int pictureHeight);

} // namespace sdl

#endif
