// Which display zu5 opens: the servers that the environment names and that answer, settled before SDL looks, so that
// a display that cannot be had is told in one line of zu5's own, and the one that works best is SDL's first.
#ifndef ZU5_COMPAT_LINUX_DISPLAY_CHOICE_H
#define ZU5_COMPAT_LINUX_DISPLAY_CHOICE_H

#include <string>

namespace host {

struct DisplayChoice {
    // SDL's video driver to take ("x11" or "wayland"); empty where SDL_VIDEODRIVER names the user's own choice, or
    // where there is no display.
    std::string driver;
    // Why no display can be had, as zu5 tells it; empty where one answered.
    std::string problem;
};

// What answers at `x11Display` (DISPLAY) and `waylandDisplay` (WAYLAND_DISPLAY, a socket's name in
// `runtimeDirectory` or an absolute path); null or empty for unset. `namedDriver` is SDL_VIDEODRIVER. An X server that
// answers is asked on the start-up's connection (x_server), which stays open.
DisplayChoice ChooseDisplay(
    const char* x11Display, const char* waylandDisplay, const char* runtimeDirectory, const char* namedDriver);

// The same from the process's environment.
DisplayChoice ChooseDisplay();

} // namespace host

#endif
