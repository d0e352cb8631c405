// The host's window, checked on the start-up's connection before the program starts.
#include "compat/linux/host_window_lookup.h"

#include <X11/Xlib.h>

#include "compat/linux/x_server.h"
#include "compat/process/x_errors.h"

namespace host {

bool FindHostWindow(const HostOptions& options, unsigned long& window, std::string& error)
{
    const char* name = XDisplayName(nullptr);
    if (OpenXServer(name) != XAnswer::yes) {
        error = std::string("cannot open the X display \"") + name + "\" that holds the window to draw on";
        return false;
    }
    Display* display = XServer();
    bool found = true;
    if (options.target == Target::RootWindow) {
        window = RootWindow(display, XScreen());
    } else {
        process::WatchErrors(options.window);
        XWindowAttributes attributes;
        found = XGetWindowAttributes(display, options.window, &attributes) != 0;
        found = process::StopWatching(display) && found;
        // An input-only window has no pixels to draw into; drawing there would end in Xlib's BadGC.
        const bool drawable = found && attributes.c_class == InputOutput;
        if (drawable)
            window = options.window;
        else if (found)
            error = "the window " + process::Hex(options.window) + " is an input-only window, which cannot be drawn on";
        else
            error = "no window " + process::Hex(options.window) + " on the X display \"" + name + "\"";
        found = drawable;
    }
    // The connection stays for the display's settling, which takes this window.
    if (!found)
        CloseXServer();
    return found;
}

} // namespace host
