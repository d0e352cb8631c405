// The SDL2 back end's face to the start-up and to tests: the description of what to open, which the start-up
// settles, and a call after each picture it hands to the display.
#ifndef ZU5_COMPAT_SDL_BACKEND_H
#define ZU5_COMPAT_SDL_BACKEND_H

#include <SDL_rect.h>

#include <string>
#include <vector>

// Xlib's connection, named without its header.
struct _XDisplay;

namespace sdl {

// What the X desktop offers a full-screen window over several monitors.
struct X11Desktop {
    // The screen's monitors in root coordinates; empty where there is no X display.
    std::vector<SDL_Rect> monitors;
    // A window manager that follows the extended hints runs.
    bool managed = false;
    // It spans full-screen windows over the monitors they name (_NET_WM_FULLSCREEN_MONITORS).
    bool spansMonitors = false;
    // The X display has more screens than the one DISPLAY names.
    bool severalScreens = false;
    // The server has RandR.
    bool randr = false;
    // The screen's depth in bits; 0 where there is no X display.
    int depth = 0;
};

// The message box's colours on a colour-mapped visual, where the server takes SDL's packed colours as colour-map
// indices: the server's own pixels for black and white, which every colour map holds.
struct BoxColours {
    // False where SDL's own colours serve (a true-colour visual, or no X display).
    bool serverPixels = false;
    unsigned long black = 0;
    unsigned long white = 0;
};

// What OpenDisplay opens, as the start-up settled it.
struct HostDisplay {
    // Why no display can be had, as zu5 tells it; empty where one answered.
    std::string problem;
    // SDL's video driver to take ("x11" or "wayland"); empty where SDL_VIDEODRIVER is the user's own choice.
    std::string driver;
    // The X window of a screen-saver host to draw into as it is: mapped by the host, its pointer and input the
    // host's. 0 for a full-screen window of zu5's own.
    unsigned long hostWindow = 0;
    // The start-up's X connection and the screen DISPLAY names, lent until the display is given back; null where no
    // X server answered. SDL opens its own.
    _XDisplay* x11 = nullptr;
    int x11Screen = 0;
    // Read for a window of zu5's own.
    X11Desktop desktop;
    BoxColours boxColours;
};

// How the start-up settles the display: `settle` as the display opens (before anything is taken; it may end the
// process, where another zu5 has the screen), `release` once the display is given back or could not be opened, for
// what the settling took.
struct DisplayRequest {
    HostDisplay (*settle)() = nullptr;
    void (*release)() = nullptr;
};
// Takes `request` for the displays opened from here on; without one a display cannot be opened.
void SetDisplayRequest(const DisplayRequest& request);

// Calls `observer` once each present has been handed to the display; null removes it.
void SetPresentObserver(void (*observer)());

} // namespace sdl

#endif
