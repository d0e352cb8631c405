// The SDL2 back end's face to the start-up and to tests: what the display is to be, and a call after each picture
// it hands to the display.
#ifndef ZU5_COMPAT_SDL_BACKEND_H
#define ZU5_COMPAT_SDL_BACKEND_H

namespace sdl {

// What OpenDisplay opens, settled by the start-up before the program runs.
struct DisplayRequest {
    // The X window of a screen-saver host to draw into as it is: mapped by the host, its pointer and input the
    // host's. 0 for a full-screen window of zu5's own.
    unsigned long hostWindow = 0;
    // The start-up's claim on the screen, run as the display opens, before anything is taken (it may end the
    // process), and its release once the display is given back or could not be opened; null for none.
    void (*claimScreen)() = nullptr;
    void (*releaseScreen)() = nullptr;
};
// Takes `request` for the displays opened from here on; without one, a full-screen window of zu5's own.
void SetDisplayRequest(const DisplayRequest& request);

// Calls `observer` once each present has been handed to the display; null removes it.
void SetPresentObserver(void (*observer)());

} // namespace sdl

#endif
