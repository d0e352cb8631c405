// A Wayland client that keeps the session from going idle while its window shows: SDL asks the compositor's idle
// inhibitor for each of its windows unless SDL_HINT_VIDEO_ALLOW_SCREENSAVER says otherwise (and the session bus has
// no org.freedesktop.ScreenSaver to ask first). It says "shown" on standard output once its window has a picture,
// and runs until SIGTERM.
#include <SDL.h>

#include <cstdio>

int main(int, char**)
{
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "idle_inhibitor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window
        = SDL_CreateWindow("idle inhibitor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 320, 240, 0);
    if (window == nullptr) {
        std::fprintf(stderr, "idle_inhibitor: %s\n", SDL_GetError());
        return 1;
    }
    // A surface without a buffer is not shown, and an inhibitor counts only on a shown surface.
    const auto draw = [window] {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (surface == nullptr)
            return false;
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 40, 90, 160));
        return SDL_UpdateWindowSurface(window) == 0;
    };
    if (!draw()) {
        std::fprintf(stderr, "idle_inhibitor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_PumpEvents();
    std::puts("shown");
    std::fflush(stdout);
    SDL_Event event;
    while (SDL_WaitEvent(&event) != 0 && event.type != SDL_QUIT) {
        if (event.type == SDL_WINDOWEVENT
            && (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
            draw();
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
