// What the X desktop offers a full-screen window over several monitors: its monitors, whether a window manager runs
// and whether it spans a full-screen window over several; and the requests that make the window cover them all.
#ifndef ZU5_COMPAT_SDL_X11_DESKTOP_H
#define ZU5_COMPAT_SDL_X11_DESKTOP_H

#include <SDL.h>

#include <vector>

namespace sdl {

struct X11Desktop {
    // The default screen's monitors in root coordinates; empty where there is no X display.
    std::vector<SDL_Rect> monitors;
    // A window manager that follows the extended hints runs.
    bool managed = false;
    // It spans full-screen windows over the monitors they name (_NET_WM_FULLSCREEN_MONITORS).
    bool spansMonitors = false;
    // The X display has more screens than the one DISPLAY names.
    bool severalScreens = false;
    // The server has RandR.
    bool randr = false;
    // The default screen's depth in bits; 0 where there is no X display.
    int depth = 0;
};

// Read through a connection of its own to the display in DISPLAY.
X11Desktop ReadX11Desktop();

// Asks the window manager to make `window` full screen over every monitor of `desktop`.
void SpanMonitors(SDL_Window* window, const X11Desktop& desktop);
// Gives `window`, which no window manager manages, the keyboard.
void TakeKeyboard(SDL_Window* window);

} // namespace sdl

#endif
