// The X desktop as a full-screen window of zu5's own finds it: the screen's monitors, depth and extensions, and the
// window manager's extended hints (_NET_SUPPORTING_WM_CHECK, _NET_SUPPORTED).
#include "compat/linux/desktop_read.h"

#include <X11/Xatom.h>

#include "compat/process/x_monitors.h"

namespace host {

namespace {

// The window that the window manager names as its own, when that window names itself again: else a stale property.
bool WindowManagerRuns(Display* display, Window root)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    auto read = [&](Window from, Window& found) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        found = None;
        if (XGetWindowProperty(display, from, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data)
                == Success
            && data != nullptr && format == 32 && count == 1)
            found = static_cast<Window>(reinterpret_cast<unsigned long*>(data)[0]);
        if (data != nullptr)
            XFree(data);
        return found != None;
    };
    Window own = None, again = None;
    // An error from a window that went away is the answer "no".
    auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const bool runs = read(root, own) && read(own, again) && again == own;
    XSync(display, False);
    XSetErrorHandler(previous);
    return runs;
}

bool Supports(Display* display, Window root, const char* name)
{
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    const Atom wanted = XInternAtom(display, name, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, root, supported, 0, 4096, False, XA_ATOM, &type, &format, &count, &after, &data)
            == Success
        && data != nullptr && format == 32) {
        const auto* atoms = reinterpret_cast<unsigned long*>(data);
        for (unsigned long i = 0; i < count && !found; ++i)
            found = atoms[i] == wanted;
    }
    if (data != nullptr)
        XFree(data);
    return found;
}

} // namespace

sdl::X11Desktop ReadDesktop(Display* display, int screen)
{
    sdl::X11Desktop desktop;
    const Window root = RootWindow(display, screen);
    desktop.severalScreens = ScreenCount(display) > 1;
    desktop.depth = DefaultDepth(display, screen);
    int opcode = 0, event = 0, error = 0;
    desktop.randr = XQueryExtension(display, "RANDR", &opcode, &event, &error);
    desktop.monitors = process::ReadMonitors(display, screen);
    desktop.managed = WindowManagerRuns(display, root);
    desktop.spansMonitors = desktop.managed && Supports(display, root, "_NET_WM_FULLSCREEN_MONITORS");
    return desktop;
}

} // namespace host
