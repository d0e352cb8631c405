// What the X desktop offers a full-screen window of zu5's own over several monitors.
#ifndef ZU5_COMPAT_LINUX_DESKTOP_READ_H
#define ZU5_COMPAT_LINUX_DESKTOP_READ_H

#include <X11/Xlib.h>

#include "compat/sdl/sdl_backend.h"

namespace host {

// `screen`'s monitors, its depth, whether the display has others and RandR, and whether a window manager runs and
// spans a full-screen window over monitors, read through `display`.
sdl::X11Desktop ReadDesktop(Display* display, int screen);

} // namespace host

#endif
