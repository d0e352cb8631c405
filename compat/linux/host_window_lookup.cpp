// The host's window, checked on a connection of its own before the program starts.
#include "compat/linux/host_window_lookup.h"

#include <X11/Xlib.h>

#include "compat/linux/x_errors.h"

namespace sdl {

bool FindHostWindow(const HostOptions& options, unsigned long& window, std::string& error)
{
    const char* name = XDisplayName(nullptr);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        error = std::string("cannot open the X display \"") + name + "\" that holds the window to draw on";
        return false;
    }
    bool found = true;
    if (options.target == Target::RootWindow) {
        window = DefaultRootWindow(display);
    } else {
        WatchErrors(options.window);
        XWindowAttributes attributes;
        found = XGetWindowAttributes(display, options.window, &attributes) != 0;
        found = StopWatching(display) && found;
        // An input-only window has no pixels to draw into; drawing there would end in Xlib's BadGC.
        const bool drawable = found && attributes.c_class == InputOutput;
        if (drawable)
            window = options.window;
        else if (found)
            error = "the window " + Hex(options.window) + " is an input-only window, which cannot be drawn on";
        else
            error = "no window " + Hex(options.window) + " on the X display \"" + name + "\"";
        found = drawable;
    }
    XCloseDisplay(display);
    return found;
}

} // namespace sdl
