// Xvfb with RandR monitors set by xrandr, and openbox, xfwm4, mutter or kwin on it, each with a home of its own; all but
// openbox with a session bus of its own, which their settings need.
#include "tests/desktops/x_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace std::chrono_literals;

// Starts an X server for a test, lays monitors out on it and brings up a window manager, then
// looks at the result from outside through Xlib. A desktop object starts the server first, then
// the monitors and the manager in an order that depends on the manager, and a step that fails
// leaves its reason in problem_ and ends the construction. The free functions each open a
// connection of their own, swap in IgnoreErrors while they query, and put the earlier handler back
// before closing. StartManager uses two of them to tell when the manager is ready.
const char* Name(WindowManager manager)
{
    switch (manager) {
    case WindowManager::none:
        return "none";
    case WindowManager::openbox:
        return "openbox";
    case WindowManager::xfwm4:
        return "xfwm4";
    case WindowManager::mutter:
        return "mutter";
    case WindowManager::kwin:
        return "kwin";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "?";
}

namespace {

// Xlib's default handler ends the process on a protocol error such as BadWindow. Windows of other
// clients can vanish between being listed and being queried, so the queries here must survive
// that; they notice it by the failed status of the call instead. Xlib ignores the returned value.
int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

// The window that a property of `from` names, or None.
Window NamedWindow(Display* display, Window from, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window found = None;
    // The length of 1 counts 32-bit units, which is one window id. Xlib hands format 32 data back
    // as an array of long, even where long has 64 bits, so the value is read through unsigned long
    // and not through a 32-bit type.
    if (XGetWindowProperty(display, from, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data)
            == Success
        && data != nullptr && format == 32 && count == 1)
        found = static_cast<Window>(reinterpret_cast<unsigned long*>(data)[0]);
    if (data != nullptr)
        XFree(data);
    return found;
}

bool HasProperty(Display* display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // XGetWindowProperty also returns Success for a property that does not exist; only the type
    // None tells that case apart. The data is not looked at, so an empty property counts as
    // present.
    const bool found = XGetWindowProperty(display, window, property, 0, 1, False, AnyPropertyType, &type, &format,
                           &count, &after, &data)
            == Success
        && type != None;
    if (data != nullptr)
        XFree(data);
    return found;
}

} // namespace

// Maps a small window of its own and polls until it carries WM_STATE, the property that a window
// manager puts on the client windows it has taken over. This proves more than WindowManagerRuns
// does, as a manager can announce itself before it handles windows. False when the display does
// not open or the deadline passes first.
bool WindowManagerManages(const XvfbServer& server, std::chrono::steady_clock::time_point deadline)
{
    Display* display = XOpenDisplay(server.Display().c_str());
    if (display == nullptr)
        return false;
    // The handler belongs to the whole process, not to this connection, so the one found here is
    // kept and put back at the end.
    auto previous = XSetErrorHandler(IgnoreErrors);
    const Window root = DefaultRootWindow(display);
    const Window probe = XCreateSimpleWindow(display, root, 0, 0, 16, 16, 0, 0, 0);
    XMapWindow(display, probe);
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    const Atom touch = XInternAtom(display, "_ZU5_TEST_TOUCH", False);
    bool managed = false;
    while (!managed && std::chrono::steady_clock::now() < deadline) {
        // Openbox reads a request that arrives while it starts into its queue, and then sleeps until the server
        // tells it something new: a change on the root is news to every window manager.
        const unsigned long stamp = 1;
        // Format 32 makes Xlib read the data as long, which is why the stamp is an unsigned long.
        // Writing the same value again still sends a PropertyNotify, so each round of the loop is
        // news.
        XChangeProperty(display, root, touch, XA_CARDINAL, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(&stamp), 1);
        XSync(display, False);
        managed = HasProperty(display, probe, wmState);
        if (!managed)
            std::this_thread::sleep_for(50ms);
    }
    XDestroyWindow(display, probe);
    XDeleteProperty(display, root, touch);
    // Errors arrive asynchronously: the round trip brings in those of the requests above while
    // IgnoreErrors is still set, before the earlier handler could get them.
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return managed;
}

// Follows the EWMH check: the root's property names a window of the manager's, and that window's
// same property must name itself. The second step keeps a property left on the root by a manager
// that has ended from counting as a running one, since its window is gone.
bool WindowManagerRuns(const XvfbServer& server)
{
    Display* display = XOpenDisplay(server.Display().c_str());
    if (display == nullptr)
        return false;
    auto previous = XSetErrorHandler(IgnoreErrors);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Window own = NamedWindow(display, DefaultRootWindow(display), check);
    const bool runs = own != None && NamedWindow(display, own, check) == own;
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return runs;
}

// On failure the object is still constructed, with the reason in problem_, so the destructor
// cleans up whatever had started by then.
XDesktop::XDesktop(int width, int height, const std::vector<ScreenRect>& monitors, WindowManager manager, bool xinerama)
{
    if (xinerama) {
        std::vector<XineramaServer::Head> heads;
        // Only the sizes go to the server; the monitors' positions are not passed on, and width
        // and height are not used to start it.
        for (const ScreenRect& monitor : monitors)
            heads.push_back({ monitor.width, monitor.height });
        xorg_ = std::make_unique<XineramaServer>(heads);
    } else {
        xvfb_ = std::make_unique<XvfbServer>(width, height);
    }
    // Exactly one of the two pointers is set here, so the one that is not null is the server to
    // ask.
    if (!(xorg_ != nullptr ? xorg_->Running() : xvfb_->Running())) {
        problem_ = xinerama ? "Xorg did not start" : "Xvfb did not start";
        return;
    }
    width_ = width;
    height_ = height;
    monitors_ = monitors.empty() ? std::vector<ScreenRect> { { 0, 0, width, height } } : monitors;
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/zu5-desktop-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        problem_ = "no home for the window manager";
        return;
    }
    home_ = pattern;
    // Mutter and kwin take the RandR monitors they did not make away as they start.
    const bool managerFirst = manager == WindowManager::mutter || manager == WindowManager::kwin;
    // The other managers find the monitors already in place when they start. SetMonitors has
    // filled in problem_ when it fails.
    if (!xinerama && !monitors.empty() && !managerFirst && !SetMonitors(monitors))
        return;
    if (manager != WindowManager::none && !StartManager(manager))
        return;
    if (!xinerama && !monitors.empty() && managerFirst)
        SetMonitors(monitors);
}

// A bare server without a window manager. The sizes must not be empty, as the first becomes the
// screen's size; home_ stays empty, so the destructor has no directory to remove.
XDesktop::XDesktop(const std::vector<ResizableServer::Size>& sizes)
{
    resizable_ = std::make_unique<ResizableServer>(sizes);
    if (!resizable_->Running()) {
        problem_ = "Xorg did not start";
        return;
    }
    // Xorg may start the screen at the largest size its modes need.
    ResizeScreen(sizes.front().width, sizes.front().height);
}

XDesktop::~XDesktop()
{
    // The window manager before its bus, both before the server.
    manager_.reset();
    bus_.reset();
    xorg_.reset();
    resizable_.reset();
    xvfb_.reset();
    if (!home_.empty()) {
        // The directory goes after the processes that use it. With the error code, a removal that
        // fails does not throw out of the destructor.
        std::error_code error;
        std::filesystem::remove_all(home_, error);
    }
}

// Names the monitors zu5-0, zu5-1 and so on by their index, and records their number in made_,
// from which ChangeMonitors rebuilds the same names to delete them. An empty list runs nothing and
// succeeds with made_ at 0.
bool XDesktop::SetMonitors(const std::vector<ScreenRect>& monitors)
{
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const ScreenRect& m = monitors[i];
        // Sizes in millimetres as a monitor of about 96 dots an inch has them.
        const std::string geometry = std::to_string(m.width) + "/" + std::to_string(m.width * 254 / 960) + "x"
            + std::to_string(m.height) + "/" + std::to_string(m.height * 254 / 960) + "+" + std::to_string(m.x) + "+"
            + std::to_string(m.y);
        std::string output;
        if (RunTool({ ZU5_XRANDR, "--setmonitor", "zu5-" + std::to_string(i), geometry, "none" },
                Server().Environment(), output)
            != 0) {
            problem_ = "xrandr --setmonitor " + geometry + " failed";
            return false;
        }
    }
    made_ = monitors.size();
    return true;
}

// Deletes the monitors made before, then sets the new ones, so that the names can be used again
// from zu5-0. An empty list leaves the whole screen as the one monitor.
bool XDesktop::ChangeMonitors(const std::vector<ScreenRect>& monitors)
{
    if (xorg_ != nullptr) {
        problem_ = "Xinerama's heads do not change";
        return false;
    }
    for (std::size_t i = 0; i < made_; ++i) {
        std::string output;
        if (RunTool({ ZU5_XRANDR, "--delmonitor", "zu5-" + std::to_string(i) }, Server().Environment(), output) != 0) {
            problem_ = "xrandr --delmonitor zu5-" + std::to_string(i) + " failed";
            return false;
        }
    }
    made_ = 0;
    if (!SetMonitors(monitors))
        return false;
    monitors_ = monitors.empty() ? std::vector<ScreenRect> { { 0, 0, width_, height_ } } : monitors;
    return true;
}

bool XDesktop::ResizeScreen(int width, int height, bool sizeOnly)
{
    if (resizable_ == nullptr) {
        problem_ = "the screen is resized only on Xorg's dummy driver";
        return false;
    }
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::string output;
    // With sizeOnly, xrandr picks a screen size alone; otherwise the output's mode and the
    // framebuffer are set together, so that the screen is exactly as large as the mode.
    const std::vector<std::string> argv = sizeOnly
        ? std::vector<std::string> { ZU5_XRANDR, "-s", size }
        : std::vector<std::string> { ZU5_XRANDR, "--output", ResizableServer::Output(), "--mode", size, "--fb", size };
    if (RunTool(argv, Server().Environment(), output) != 0) {
        problem_ = "xrandr --output " + std::string(ResizableServer::Output()) + " --mode " + size + " failed";
        return false;
    }
    width_ = width;
    height_ = height;
    // Without monitors of SetMonitors' making, the single monitor follows the screen; those that
    // were made keep their geometry.
    if (made_ == 0)
        monitors_ = { { 0, 0, width, height } };
    return true;
}

// Needs a running server and an existing home_. True only once the manager has both claimed the
// screen and taken over a probe window.
bool XDesktop::StartManager(WindowManager manager)
{
    EnvironmentChanges environment = Server().Environment();
    environment.insert(environment.end(),
        { { "HOME", home_ }, { "XDG_CONFIG_HOME", home_ + "/.config" }, { "XDG_CACHE_HOME", home_ + "/.cache" },
            { "XDG_RUNTIME_DIR", std::nullopt }, { "NO_AT_BRIDGE", "1" }, { "GTK_A11Y", "none" } });
    std::vector<std::string> argv;
    if (manager == WindowManager::openbox) {
        argv = { ZU5_OPENBOX, "--sm-disable" };
    } else {
        // xfwm4, mutter and kwin keep their settings behind a session bus, and end without one.
        const std::string address = "unix:path=" + home_ + "/bus";
        bus_ = std::make_unique<ChildProcess>(
            std::vector<std::string> { ZU5_DBUS_DAEMON, "--session", "--nofork", "--address=" + address }, environment);
        const auto busDeadline = std::chrono::steady_clock::now() + 10s;
        // The socket's appearance shows that the bus can be reached. Running out of time is no
        // failure here: the manager is started anyway, and the loop below reports how that went.
        while (!std::filesystem::exists(home_ + "/bus") && std::chrono::steady_clock::now() < busDeadline)
            std::this_thread::sleep_for(20ms);
        environment.push_back({ "DBUS_SESSION_BUS_ADDRESS", address });
        // Settings stay in the manager's own memory and are not stored.
        environment.push_back({ "GSETTINGS_BACKEND", "memory" });
        if (manager == WindowManager::xfwm4)
            argv = { ZU5_XFWM4, "--compositor=off", "--sm-client-disable" };
        else if (manager == WindowManager::mutter)
            argv = { ZU5_MUTTER_X11, "--x11", "--replace", "--sm-disable" };
        else
            argv = { ZU5_KWIN_X11, "--replace" };
    }
    manager_ = std::make_unique<ChildProcess>(argv, environment);
    // One deadline for both phases: a manager that claims the screen after 15 seconds has 5 left
    // to take over the probe window.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (WindowManagerRuns(Server())) {
            // It has claimed the screen; a saver started now must find it done with starting, as a user's is.
            if (WindowManagerManages(Server(), deadline))
                return true;
            problem_ = std::string(Name(manager)) + " took the screen but manages no window";
            return false;
        }
        // The wait also paces the loop. Any exit counts as a failure, even with code 0, because
        // the test is whether there is a code at all.
        if (manager_->WaitForExit(100ms)) {
            problem_ = std::string(Name(manager)) + " ended: " + manager_->Errors();
            return false;
        }
    }
    problem_ = std::string(Name(manager)) + " did not take the screen";
    return false;
}

// The rectangle must lie within the image, as nothing is clipped.
ScreenImage Crop(const ScreenImage& image, const ScreenRect& rect)
{
    ScreenImage part;
    part.width = rect.width;
    part.height = rect.height;
    part.pixels.reserve(static_cast<std::size_t>(rect.width) * rect.height);
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        // Pixels lie row by row without padding: in an image 1280 wide, the row y = 10 of a
        // rectangle at x = 640 starts at 10 * 1280 + 640 = 13440.
        const auto row = image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width + rect.x;
        part.pixels.insert(part.pixels.end(), row, row + rect.width);
    }
    return part;
}

// Gives position and size, without the border, of each viewable window whose name is exactly
// `name`. Viewable means that its ancestors are mapped too, so a window inside a hidden frame is
// left out.
std::vector<ScreenRect> ShownWindowsNamed(const XvfbServer& server, const std::string& name)
{
    std::vector<ScreenRect> found;
    Display* display = XOpenDisplay(server.Display().c_str());
    if (display == nullptr)
        return found;
    auto previous = XSetErrorHandler(IgnoreErrors);
    const Window root = DefaultRootWindow(display);
    // Window managers put the window into frames of their own: the whole tree is searched.
    std::vector<Window> pending { root };
    while (!pending.empty()) {
        const Window window = pending.back();
        pending.pop_back();
        char* windowName = nullptr;
        XWindowAttributes attributes;
        if (window != root && XFetchName(display, window, &windowName) && windowName != nullptr && name == windowName
            && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
            int x = 0, y = 0;
            Window child = None;
            // The attributes' own x and y are relative to the parent, which may be a frame;
            // translating the window's origin gives its place on the screen.
            XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
            found.push_back({ x, y, attributes.width, attributes.height });
        }
        if (windowName != nullptr)
            XFree(windowName);
        Window parent = None, rootReturn = None;
        Window* children = nullptr;
        unsigned count = 0;
        // A window that has gone since it was listed fails here and adds no children, and the
        // search goes on with the rest.
        if (XQueryTree(display, window, &rootReturn, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i)
                pending.push_back(children[i]);
            if (children != nullptr)
                XFree(children);
        }
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return found;
}

namespace {

bool HasName(Display* display, Window window, const std::string& name)
{
    char* windowName = nullptr;
    const bool named = XFetchName(display, window, &windowName) && windowName != nullptr && name == windowName;
    if (windowName != nullptr)
        XFree(windowName);
    return named;
}

// Whether `window` or one of its ancestors below the root is named `name`.
bool WithinNamed(Display* display, Window window, const std::string& name)
{
    const Window root = DefaultRootWindow(display);
    // The climb stops at the root without looking at its name. A window that vanishes on the way
    // ends it with false.
    while (window != None && window != root) {
        if (HasName(display, window, name))
            return true;
        Window parent = None, rootReturn = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count))
            return false;
        if (children != nullptr)
            XFree(children);
        window = parent;
    }
    return false;
}

// Whether a window named `name` lies in `window`'s tree, `window` included.
bool HoldsNamed(Display* display, Window window, const std::string& name)
{
    std::vector<Window> pending { window };
    while (!pending.empty()) {
        const Window each = pending.back();
        pending.pop_back();
        if (HasName(display, each, name))
            return true;
        Window parent = None, rootReturn = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, each, &rootReturn, &parent, &children, &count)) {
            // For a window without children this is an empty range, which adds nothing.
            pending.insert(pending.end(), children, children + count);
            if (children != nullptr)
                XFree(children);
        }
    }
    return false;
}

} // namespace

// Looks for the name both above and below the focused window. The root is ruled out first, because
// its tree holds the windows of all clients and would match wherever the focus was. No focus at
// all gives false.
bool KeysGoToWindowNamed(const XvfbServer& server, const std::string& name)
{
    Display* display = XOpenDisplay(server.Display().c_str());
    if (display == nullptr)
        return false;
    auto previous = XSetErrorHandler(IgnoreErrors);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // With the focus on the pointer's root, keys go to the window under the pointer.
    if (focus == PointerRoot) {
        Window rootReturn = None, child = None;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned mask = 0;
        XQueryPointer(display, DefaultRootWindow(display), &rootReturn, &child, &rootX, &rootY, &x, &y, &mask);
        // This is the root's direct child under the pointer, often a manager's frame, or None over
        // the bare root.
        focus = child;
    }
    // A window manager may focus its frame around the window, or the window inside it.
    const bool named = focus != None && focus != DefaultRootWindow(display)
        && (WithinNamed(display, focus, name) || HoldsNamed(display, focus, name));
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return named;
}
