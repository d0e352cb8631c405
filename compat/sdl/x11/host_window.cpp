// The host's window taken over by SDL for its contents and its size alone; what SDL adds to it is taken away again.
#include "compat/sdl/x11/host_window.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

#include "compat/process/x_errors.h"

namespace sdl {

namespace {

unsigned long hostWindow = 0;

// Once the window is drawn into, an error about it means that the host took it away.
bool hostWindowGone = false;
int (*handlerBeforeDrawing)(Display*, XErrorEvent*) = nullptr;

int NoteWindowGone(Display* display, XErrorEvent* error)
{
    if (error->resourceid == hostWindow) {
        hostWindowGone = true;
        return 0;
    }
    // What was made on the window (SDL's GC and images, the presenter's pictures) went with it, and each request on
    // them fails until the hack has ended.
    if (hostWindowGone)
        return 0;
    return handlerBeforeDrawing != nullptr ? handlerBeforeDrawing(display, error) : 0;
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

SDL_Window* OpenHostWindow(unsigned long window, _XDisplay* lent, int screen)
{
    hostWindow = window;
    // SDL names the windows it takes and offers them for drag and drop; the window's properties are the host's, so
    // what SDL adds is taken away again, on the start-up's connection, which SDL's requests do not hold up.
    if (lent == nullptr) {
        SDL_SetError("cannot open the X display \"%s\"", XDisplayName(nullptr));
        return nullptr;
    }
    SDL_EventState(SDL_DROPFILE, SDL_DISABLE);
    SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);
    // Xlib would end the process on an error about the window, which the host may destroy at any moment; here the
    // take-over fails instead.
    process::WatchErrors(hostWindow);
    const std::vector<Atom> hostProperties = Properties(lent, hostWindow);
    SDL_Window* view = SDL_CreateWindowFrom(reinterpret_cast<const void*>(hostWindow));
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (view == nullptr || !SDL_GetWindowWMInfo(view, &info) || info.subsystem != SDL_SYSWM_X11) {
        hostWindowGone = !process::StopWatching(lent);
        if (view != nullptr) {
            SDL_DestroyWindow(view);
            SDL_SetError("the host's window is not an X window");
        }
        return nullptr;
    }
    // What SDL asked of the window and was refused is undone below anyway; only the requests from here on tell
    // whether the window is still there.
    XSync(info.info.x11.display, False);
    process::ForgetErrors();
    // Of the window's events only its size and its lost contents are followed, whatever SDL asked for: the input
    // belongs to the host.
    XSelectInput(info.info.x11.display, hostWindow, StructureNotifyMask | ExposureMask);
    // Other clients add to the root window's properties at any time, so there nothing is taken away.
    if (hostWindow != RootWindow(lent, screen))
        for (Atom property : Properties(lent, hostWindow))
            if (std::find(hostProperties.begin(), hostProperties.end(), property) == hostProperties.end())
                XDeleteProperty(lent, hostWindow, property);
    XSync(lent, False);
    if (!process::StopWatching(info.info.x11.display)) {
        hostWindowGone = true;
        SDL_DestroyWindow(view);
        SDL_SetError("the host's window %s is gone", process::Hex(hostWindow).c_str());
        return nullptr;
    }
    handlerBeforeDrawing = XSetErrorHandler(NoteWindowGone);
    return view;
}

bool HostWindowGone()
{
    return hostWindowGone;
}

} // namespace sdl
