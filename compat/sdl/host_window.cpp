// The host's window: checked on a connection of its own before the program starts, then taken over by SDL for its
// contents and its size alone.
#include "compat/sdl/host_window.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace sdl {

namespace {

unsigned long hostWindow = 0;

// Errors about the host's window are answered by the calls that caused them, never by ending the process, which is
// what Xlib does unless told otherwise.
unsigned long watchedWindow = 0;
bool watchedWindowFailed = false;
int (*previousHandler)(Display*, XErrorEvent*) = nullptr;

int NoteError(Display* display, XErrorEvent* error)
{
    if (error->resourceid == watchedWindow) {
        watchedWindowFailed = true;
        return 0;
    }
    return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

void WatchErrors(unsigned long window)
{
    watchedWindow = window;
    watchedWindowFailed = false;
    previousHandler = XSetErrorHandler(NoteError);
}

bool StopWatching(Display* display)
{
    XSync(display, False);
    XSetErrorHandler(previousHandler);
    previousHandler = nullptr;
    watchedWindow = 0;
    return !watchedWindowFailed;
}

// Once the window is drawn into, an error about it means that the host took it away.
bool hostWindowGone = false;
int (*handlerBeforeDrawing)(Display*, XErrorEvent*) = nullptr;

int NoteWindowGone(Display* display, XErrorEvent* error)
{
    if (error->resourceid == hostWindow) {
        hostWindowGone = true;
        return 0;
    }
    return handlerBeforeDrawing != nullptr ? handlerBeforeDrawing(display, error) : 0;
}

std::string Hex(unsigned long id)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

std::vector<Atom> Properties(Display* display, unsigned long window)
{
    int count = 0;
    Atom* atoms = XListProperties(display, window, &count);
    std::vector<Atom> properties(atoms, atoms + count);
    if (atoms != nullptr)
        XFree(atoms);
    return properties;
}

} // namespace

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
        if (found)
            window = options.window;
        else
            error = "no window " + Hex(options.window) + " on the X display \"" + name + "\"";
    }
    XCloseDisplay(display);
    return found;
}

void UseHostWindow(unsigned long window)
{
    hostWindow = window;
    // The window is an X window, whatever other desktop the environment names.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // Presenting the window's surface through OpenGL would have SDL make the window over, renamed, as its own.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

bool DrawsOnHostWindow()
{
    return hostWindow != 0;
}

SDL_Window* OpenHostWindow()
{
    // SDL names the windows it takes and offers them for drag and drop; the window's properties are the host's, so
    // what SDL adds is taken away again.
    Display* own = XOpenDisplay(nullptr);
    if (own == nullptr) {
        SDL_SetError("cannot open the X display \"%s\"", XDisplayName(nullptr));
        return nullptr;
    }
    SDL_EventState(SDL_DROPFILE, SDL_DISABLE);
    SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);
    const std::vector<Atom> hostProperties = Properties(own, hostWindow);
    // Xlib would end the process on an error about the window; here the take-over fails instead.
    WatchErrors(hostWindow);
    SDL_Window* window = SDL_CreateWindowFrom(reinterpret_cast<const void*>(hostWindow));
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        XSetErrorHandler(previousHandler);
        XCloseDisplay(own);
        if (window != nullptr) {
            SDL_DestroyWindow(window);
            SDL_SetError("the host's window is not an X window");
        }
        return nullptr;
    }
    // What SDL asked of the window and was refused is undone below anyway; only the requests from here on tell
    // whether the window is still there.
    XSync(info.info.x11.display, False);
    watchedWindowFailed = false;
    // Of the window's events only its size and its lost contents are followed, whatever SDL asked for: the input
    // belongs to the host.
    XSelectInput(info.info.x11.display, hostWindow, StructureNotifyMask | ExposureMask);
    // Other clients add to the root window's properties at any time, so there nothing is taken away.
    if (hostWindow != DefaultRootWindow(own))
        for (Atom property : Properties(own, hostWindow))
            if (std::find(hostProperties.begin(), hostProperties.end(), property) == hostProperties.end())
                XDeleteProperty(own, hostWindow, property);
    XSync(own, False);
    XCloseDisplay(own);
    if (!StopWatching(info.info.x11.display)) {
        SDL_DestroyWindow(window);
        SDL_SetError("the host's window %s is gone", Hex(hostWindow).c_str());
        return nullptr;
    }
    handlerBeforeDrawing = XSetErrorHandler(NoteWindowGone);
    return window;
}

bool HostWindowGone()
{
    return hostWindowGone;
}

} // namespace sdl
