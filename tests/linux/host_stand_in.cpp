// The test's own host window, made and inspected through an Xlib connection of its own.
#include "tests/linux/host_stand_in.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <sstream>
#include <vector>

// Makes a mapped window on a test's X server over a private connection, changes it on request, and
// describes it as text that a test can compare before and after another program has run. The other
// methods need the open display and the window, so Made() must hold before they are called.
// Requests that change the window end in XSync, because Xlib buffers them and another process
// could otherwise look before the server has acted. Xlib's Display stays inside this struct, which
// keeps that library's macros out of the header.
struct HostStandIn::Connection {
    Display* display = nullptr;
};

HostStandIn::HostStandIn(const XvfbServer& server, int width, int height, bool takesButtonPresses, int left, int top)
    : connection_(std::make_unique<Connection>())
{
    Display* display = XOpenDisplay(server.Display().c_str());
    // window_ is still 0 here, which is how Made() reports the failure.
    if (display == nullptr)
        return;
    connection_->display = display;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), left, top, static_cast<unsigned>(width),
        static_cast<unsigned>(height), 0, 0, 0x808080);
    // The server refuses a second client that selects ButtonPress on the same window, so this
    // choice decides whether another program can have it. The mask also shows in the "all events"
    // figure of State().
    XSelectInput(display, window, (takesButtonPresses ? ButtonPressMask : 0) | ExposureMask | StructureNotifyMask);
    XMapWindow(display, window);
    XSync(display, False);
    window_ = window;
}

HostStandIn::~HostStandIn()
{
    // Closing the connection also makes the server destroy the window if it still exists.
    if (connection_->display != nullptr)
        XCloseDisplay(connection_->display);
}

void HostStandIn::Resize(int width, int height)
{
    XResizeWindow(connection_->display, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(connection_->display, False);
}

void HostStandIn::Destroy()
{
    XDestroyWindow(connection_->display, window_);
    XSync(connection_->display, False);
}

std::string HostStandIn::State()
{
    Display* display = connection_->display;
    std::ostringstream state;
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window_, &a))
        return "gone";
    state << "geometry " << a.x << ',' << a.y << ' ' << a.width << 'x' << a.height << " border " << a.border_width
          << " map state " << a.map_state << " override " << a.override_redirect << " colormap " << a.colormap
          << " all events " << a.all_event_masks << " do not propagate " << a.do_not_propagate_mask << " gravity "
          << a.bit_gravity << '/' << a.win_gravity << " backing " << a.backing_store << '\n';
    Window root;
    Window parent;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window_, &root, &parent, &children, &count))
        state << "children " << count << '\n';
    if (children != nullptr)
        XFree(children);
    int propertyCount = 0;
    Atom* atoms = XListProperties(display, window_, &propertyCount);
    // A window without properties gives a null list and a count of 0, which makes an empty vector.
    std::vector<Atom> properties(atoms, atoms + propertyCount);
    if (atoms != nullptr)
        XFree(atoms);
    // X promises no order for the list, so sorting by atom keeps equal states equal as text.
    std::sort(properties.begin(), properties.end());
    for (Atom property : properties) {
        char* name = XGetAtomName(display, property);
        state << "property " << (name != nullptr ? name : "?") << " =";
        if (name != nullptr)
            XFree(name);
        Atom type;
        int format;
        unsigned long items;
        unsigned long after;
        unsigned char* value = nullptr;
        // The length counts 32-bit units, so up to 4096 bytes of a value are shown. False leaves
        // the property in place.
        if (XGetWindowProperty(
                display, window_, property, 0, 1024, False, AnyPropertyType, &type, &format, &items, &after, &value)
                == Success
            && value != nullptr) {
            // Xlib hands back format 32 items as longs, whatever their size on the wire: two of
            // them fill 16 bytes where long has 8. Five items of format 8 are 5 bytes.
            const std::size_t bytes = items * static_cast<std::size_t>(format == 32 ? sizeof(long) : format / 8);
            for (std::size_t i = 0; i < bytes; ++i)
                state << ' ' << static_cast<int>(value[i]);
            XFree(value);
        }
        state << '\n';
    }
    return state.str();
}
