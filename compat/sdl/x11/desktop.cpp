// The full-screen requests sent as the window manager's extended hints describe them: _NET_WM_STATE to add
// _NET_WM_STATE_FULLSCREEN, _NET_WM_FULLSCREEN_MONITORS with the Xinerama indices of the topmost, bottommost, leftmost
// and rightmost monitors.
#include "compat/sdl/x11/desktop.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>

namespace sdl {

namespace {

void SendToRoot(Display* display, Window window, const char* message, const long (&data)[5])
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, message, False);
    event.xclient.format = 32;
    for (int i = 0; i < 5; ++i)
        event.xclient.data.l[i] = data[i];
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

// The X connection and window behind SDL's window; false where SDL draws through another system.
bool X11WindowOf(SDL_Window* window, Display*& display, Window& own)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    display = info.info.x11.display;
    own = info.info.x11.window;
    return true;
}

} // namespace

void SpanMonitors(SDL_Window* window, const X11Desktop& desktop)
{
    Display* display = nullptr;
    Window own = 0;
    if (!X11WindowOf(window, display, own))
        return;
    // The hints number monitors as Xinerama does.
    int count = 0;
    XineramaScreenInfo* heads = XineramaQueryScreens(display, &count);
    if (heads == nullptr)
        return;
    long top = -1, bottom = -1, left = -1, right = -1;
    for (int i = 0; i < count; ++i) {
        const XineramaScreenInfo& head = heads[i];
        bool listed = false;
        for (const SDL_Rect& monitor : desktop.monitors)
            listed = listed
                || (monitor.x == head.x_org && monitor.y == head.y_org && monitor.w == head.width
                    && monitor.h == head.height);
        if (!listed)
            continue;
        if (top < 0 || head.y_org < heads[top].y_org)
            top = i;
        if (bottom < 0 || head.y_org + head.height > heads[bottom].y_org + heads[bottom].height)
            bottom = i;
        if (left < 0 || head.x_org < heads[left].x_org)
            left = i;
        if (right < 0 || head.x_org + head.width > heads[right].x_org + heads[right].width)
            right = i;
    }
    XFree(heads);
    if (top < 0)
        return;
    constexpr long add = 1;
    constexpr long fromApplication = 1;
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    SendToRoot(display, own, "_NET_WM_FULLSCREEN_MONITORS", { top, bottom, left, right, fromApplication });
    SendToRoot(display, own, "_NET_WM_STATE", { add, static_cast<long>(fullscreen), 0, fromApplication, 0 });
    XFlush(display);
}

void TakeKeyboard(SDL_Window* window)
{
    Display* display = nullptr;
    Window own = 0;
    if (!X11WindowOf(window, display, own))
        return;
    // The window must be viewable for either; SDL has waited for its mapping.
    XSetInputFocus(display, own, RevertToParent, CurrentTime);
    XGrabKeyboard(display, own, True, GrabModeAsync, GrabModeAsync, CurrentTime);
    XFlush(display);
}

} // namespace sdl
