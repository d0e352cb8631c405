// The X11 driver's own work: the server's keys and pointer for the input gate, its raw key events, the window
// manager's hints over several monitors, and the end of the connection.
#include "compat/sdl/driver.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstring>
#include <utility>
#include <vector>

#include "compat/process/x_monitors.h"
#include "compat/sdl/display_loss.h"
#include "compat/sdl/x11/desktop.h"
#include "compat/sdl/x11/keys_down.h"
#include "compat/sdl/x11/raw_input.h"

namespace sdl {

namespace {

int XConnectionLost(Display*)
{
    DisplayLost("X server", "DISPLAY");
}

// Whether the X server is Xwayland, which learns where the pointer is only from its compositor: newer ones have an
// extension of that name, and every one names its RandR outputs so.
bool IsXwayland(::Display* display)
{
    int opcode = 0, event = 0, error = 0;
    if (XQueryExtension(display, "XWAYLAND", &opcode, &event, &error) == True)
        return true;
    if (XQueryExtension(display, "RANDR", &opcode, &event, &error) != True)
        return false;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (resources == nullptr)
        return false;
    bool named = false;
    for (int i = 0; i < resources->noutput && !named; ++i) {
        XRROutputInfo* info = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (info == nullptr)
            continue;
        named = std::strncmp(info->name, "XWAYLAND", 8) == 0;
        XRRFreeOutputInfo(info);
    }
    XRRFreeScreenResources(resources);
    return named;
}

bool Same(const std::vector<SDL_Rect>& one, const std::vector<SDL_Rect>& other)
{
    if (one.size() != other.size())
        return false;
    for (std::size_t i = 0; i < one.size(); ++i) {
        if (!SDL_RectEquals(&one[i], &other[i]))
            return false;
    }
    return true;
}

// The layout follows the window wherever the window manager puts it.
void FollowWindow(Screen& screen)
{
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(screen.window, &x, &y);
    SDL_GetWindowSize(screen.window, &width, &height);
    screen.layout.SetWindow(x, y, width, height);
}

class X11Driver final : public Driver {
public:
    X11Driver(bool hostWindow, const X11Desktop& desktop, bool spanned, bool unmanaged)
        : host_(hostWindow)
        , desktop_(desktop)
        , spanned_(spanned)
        , unmanaged_(unmanaged)
    {
        // Set once SDL has its connection, so that the loss of the server is zu5's to tell.
        XSetIOErrorHandler(XConnectionLost);
    }
    ~X11Driver() override
    {
        // What closing the windows sent is answered while zu5's error handlers still hear it: SDL puts Xlib's own
        // handler back as its video ends, which would end the process on an error about a host's window destroyed.
        if (sdlDisplay_ != nullptr)
            XSync(sdlDisplay_, False);
    }

    void Attach(const SDL_SysWMinfo* info, PresentTarget& target, InputGate& gate) override
    {
        if (info == nullptr || info->subsystem != SDL_SYSWM_X11)
            return;
        target.x11 = info->info.x11.display;
        target.x11Window = info->info.x11.window;
        sdlDisplay_ = info->info.x11.display;
        // A host's window has its input told by the host.
        if (host_)
            return;
        display_ = info->info.x11.display;
        // The gate sees the server's key events before SDL's events made of them.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        window_ = info->info.x11.window;
        xwayland_ = IsXwayland(display_);
        gate.ServedBy(xwayland_ ? InputGate::Server::xwayland : InputGate::Server::x11);
        // Monitors that come, go or change, and the screen's size, are told as the screen's change; the changes of
        // the CRTCs and outputs come before the pointer that a smaller screen moves (SDL asks for those too, on this
        // connection, whose one selection is shared). Without RandR (Xinerama's heads) there is nothing to follow,
        // and libXrandr asked anything there keeps a record of the missing extension that is never given back.
        int error = 0;
        if (desktop_.randr && XRRQueryExtension(display_, &randrEvents_, &error) == True)
            XRRSelectInput(display_, DefaultRootWindow(display_),
                RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
        else
            randrEvents_ = -1;
    }

    void OpenFurtherScreens(Screens&, const PresentTarget&, bool) override { }

    bool Shown(Screens& screens, InputGate& gate, int& x, int& y) override
    {
        Screen& first = screens.First();
        if (spanned_)
            SpanMonitors(first.window, desktop_);
        if (unmanaged_)
            TakeKeyboard(first.window);
        if (display_ == nullptr)
            return false;
        // The keys down and the pointer where it is as the window comes up: the first gives the held keys, the
        // second the program's first position, which every later one is measured from.
        InputGate::Keys held;
        KeysDown(held);
        gate.TakeKeyboard(held);
        gate.QueryKeysWith([this](InputGate::Keys& down) { return KeysDown(down); });
        gate.QueryPointerWith([this, &screens](int& px, int& py) { return TruePointer(screens.First(), px, py); });
        if (!TruePointer(first, x, y))
            return false;
        gate.Anchor(x, y);
        return true;
    }

    bool Pump(Screens& screens, InputGate& gate) override
    {
        if (display_ == nullptr || randrEvents_ < 0)
            return false;
        // A monitor made or taken away by RRSetMonitor or RRDeleteMonitor (xrandr --setmonitor) is told to no client,
        // so the monitors are also asked for now and then.
        const Uint32 now = SDL_GetTicks();
        if (SDL_TICKS_PASSED(now, askedAt_ + askTime)) {
            askedAt_ = now;
            monitorsChanged_ = true;
        }
        if (monitorsChanged_) {
            monitorsChanged_ = false;
            std::vector<SDL_Rect> monitors = process::ReadMonitors(display_, DefaultScreen(display_));
            if (!Same(monitors, desktop_.monitors))
                FollowMonitors(screens.First(), gate, std::move(monitors));
        }
        return false;
    }

    void NoteRaw(const SDL_Event& event, InputGate& gate) override
    {
        if (display_ == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11)
            return;
        XEvent raw = event.syswm.msg->msg.x11.event;
        if (randrEvents_ >= 0
            && (raw.type == randrEvents_ + RRScreenChangeNotify || raw.type == randrEvents_ + RRNotify)) {
            XRRUpdateConfiguration(&raw);
            monitorsChanged_ = true;
            // A screen made smaller than where the pointer stood moves it inside, and that motion comes in this
            // batch, before the monitors are followed.
            gate.Resettle(SDL_GetTicks());
            return;
        }
        // The window manager re-placing the window (kwin, as an output comes back, where it had the window full
        // screen before) moves it under the pointer, and Xwayland tells the pointer's place in it only as the
        // compositor tells it, some positions later: none of those is the user's move.
        if (xwayland_ && raw.type == ConfigureNotify && raw.xconfigure.window == window_)
            gate.Resettle(SDL_GetTicks());
        gate.NoteRaw(RawInputOf(raw));
    }

    // The window with the X focus: ours, another program's (a window manager has managed it or the window it lies
    // in: it has WM_STATE), none (through Xwayland, as when a native window has the keyboard), or a window of no
    // program's (a window manager's own).
    FocusWatch::Holder FocusHolder() override
    {
        if (display_ == nullptr)
            return FocusWatch::Holder::ours;
        Window focus = None;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        if (focus == None || focus == PointerRoot)
            return xwayland_ ? FocusWatch::Holder::unknown : FocusWatch::Holder::nobody;
        const Atom wmState = XInternAtom(display_, "WM_STATE", False);
        for (Window at = focus; at != None;) {
            if (at == window_)
                return FocusWatch::Holder::ours;
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display_, at, wmState, 0, 0, False, AnyPropertyType, &type, &format, &count, &after,
                    &data)
                    == Success
                && data != nullptr)
                XFree(data);
            if (type != None)
                return FocusWatch::Holder::other;
            Window root = None, parent = None;
            Window* children = nullptr;
            unsigned childCount = 0;
            if (!XQueryTree(display_, at, &root, &parent, &children, &childCount))
                break;
            if (children != nullptr)
                XFree(children);
            at = parent == root ? None : parent;
        }
        return FocusWatch::Holder::nobody;
    }

    // A host's window has its positions as SDL gives them, in the window's pixels.
    bool Admit(SDL_Event& event, const Screen&, Screens&, InputGate& gate) override
    {
        return display_ == nullptr || gate.Admit(event);
    }

private:
    // The window over every monitor there is now, each with the picture fitted into it; the pointer, which stayed
    // where it was, continues from where the program last heard it.
    void FollowMonitors(Screen& screen, InputGate& gate, std::vector<SDL_Rect> monitors)
    {
        desktop_.monitors = std::move(monitors);
        screen.layout.SetMonitors(desktop_.monitors);
        const SDL_Rect bounds = screen.layout.Bounds();
        // SDL's full screen keeps to one monitor; over several the window is as large as all of them.
        if ((SDL_GetWindowFlags(screen.window) & SDL_WINDOW_FULLSCREEN) != 0)
            SDL_SetWindowFullscreen(screen.window, 0);
        SDL_SetWindowBordered(screen.window, SDL_FALSE);
        SDL_SetWindowPosition(screen.window, bounds.x, bounds.y);
        SDL_SetWindowSize(screen.window, bounds.w, bounds.h);
        if (desktop_.spansMonitors)
            SpanMonitors(screen.window, desktop_);
        XSync(display_, False);
        int x = 0, y = 0;
        if (!TruePointer(screen, x, y))
            return;
        gate.Rebase(x, y);
        // SDL may still hand over a position it took before the change.
        gate.Resettle(SDL_GetTicks());
    }

    // Where the pointer really is, in window coordinates, from the server's root coordinates.
    bool TruePointer(Screen& screen, int& x, int& y)
    {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
        unsigned mask = 0;
        const int number = DefaultScreen(display_);
        if (!XQueryPointer(
                display_, RootWindow(display_, number), &root, &child, &rootX, &rootY, &windowX, &windowY, &mask))
            return false;
        FollowWindow(screen);
        int left = 0, top = 0;
        SDL_GetWindowPosition(screen.window, &left, &top);
        x = rootX - left;
        y = rootY - top;
        return true;
    }

    bool KeysDown(InputGate::Keys& down)
    {
        down = KeysDownUnheard(display_);
        return true;
    }

    bool host_;
    X11Desktop desktop_;
    bool spanned_;
    bool unmanaged_;
    // SDL's connection and the window, on a window of zu5's own, and whether the server is Xwayland.
    ::Display* display_ = nullptr;
    ::Display* sdlDisplay_ = nullptr;
    Window window_ = None;
    bool xwayland_ = false;
    // RandR's first event number; -1 without RandR.
    int randrEvents_ = -1;
    bool monitorsChanged_ = false;
    // How often the monitors are asked for, in ms, and when they last were.
    static constexpr Uint32 askTime = 250;
    Uint32 askedAt_ = 0;
};

} // namespace

std::unique_ptr<Driver> MakeX11Driver(bool hostWindow, const X11Desktop& desktop, bool spanned, bool unmanaged)
{
    return std::make_unique<X11Driver>(hostWindow, desktop, spanned, unmanaged);
}

} // namespace sdl
