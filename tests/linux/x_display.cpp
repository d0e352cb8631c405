// Xvfb started per test on a free one of the tests' display numbers, xdotool run against it, its screen read with
// XGetImage, and an Xlib watch on its top-level windows.
#include "tests/linux/x_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// The program's name has to stay first: the launching constructor puts the display number in right
// after it and -displayfd at the end. A call with 1024, 768 and 24 gives the screen "1024x768x24".
std::vector<std::string> XvfbCommand(int width, int height, int depth, const std::vector<std::string>& extraArguments)
{
    // -noreset keeps the server's state, the pointer's place included, whenever the last of the tools' connections
    // closes.
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    std::vector<std::string> argv { ZU5_XVFB, "-screen", "0", screen, "-nolisten", "tcp", "-noreset" };
    argv.insert(argv.end(), extraArguments.begin(), extraArguments.end());
    return argv;
}

} // namespace

// Hands over to the general constructor, whose default range of the tests' display numbers
// applies.
XvfbServer::XvfbServer(int width, int height, int depth, const std::vector<std::string>& extraArguments)
    : XvfbServer(XvfbCommand(width, height, depth, extraArguments))
{
}

// Gives up by returning with display_ still empty, which is what Running() reads; server_ and
// lock_ are set together, at success. `command` must hold at least the program's name, since the
// number is inserted behind it.
XvfbServer::XvfbServer(const std::vector<std::string>& command, DisplayNumbers numbers)
{
    // The lock keeps the number from the servers and programs that read locks; a server that holds the number's
    // sockets without a lock (as servers started with -displayfd alone do) makes this one end at once, and the next
    // free number is tried.
    for (int tries = 0; tries < 10 && display_.empty(); ++tries) {
        // Declared before the server, so that leaving the loop body by any way ends the server
        // first and gives up the lock after it.
        auto lock = std::make_unique<DisplayLock>(numbers);
        if (!lock->Held())
            return;
        // `numbers` is this constructor's own copy. Moving its lower end past the number just
        // taken, say from 105 to 106, keeps the next try from picking the same one again.
        numbers.first = lock->Number() + 1;
        int pipeEnds[2];
        if (pipe2(pipeEnds, O_CLOEXEC) != 0)
            return;
        // -displayfd has the server write its number once it accepts connections.
        std::vector<std::string> argv = command;
        // The number goes in as ":105" at index 1. Descriptor 3 in the option below is where the
        // child must find the pipe's write end, passed as ChildProcess's last argument.
        argv.insert(argv.begin() + 1, ":" + std::to_string(lock->Number()));
        argv.insert(argv.end(), { "-displayfd", "3" });
        auto server = std::make_unique<ChildProcess>(argv, EnvironmentChanges {}, pipeEnds[1]);
        // This process must not keep a write end: with one still open, a server that dies would
        // give no end of file here and the loop below would wait out its 20 seconds.
        close(pipeEnds[1]);
        if (server->Started())
            lock->HandTo(server->Id());
        std::string number;
        bool ended = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Each poll lasts at most 100 ms, so the deadline is looked at again even while the server
        // stays silent. A program that did not start skips the loop with `ended` still false.
        while (server->Started() && std::chrono::steady_clock::now() < deadline) {
            pollfd ready { pipeEnds[0], POLLIN, 0 };
            if (poll(&ready, 1, 100) <= 0)
                continue;
            char c;
            // End of file before a newline: the server closed its end without announcing a number,
            // which is the case worth another display number.
            if (read(pipeEnds[0], &c, 1) != 1) {
                ended = true;
                break;
            }
            // The newline completes the number, so "105\n" becomes ":105"; digits that came
            // without it are not taken as a display.
            if (c == '\n') {
                display_ = ":" + number;
                break;
            }
            number += c;
        }
        close(pipeEnds[0]);
        if (display_.empty()) {
            // The server goes before its lock.
            server.reset();
            // A server that hung or did not start is not tried again under another number; only
            // one that ended early is.
            if (!ended)
                return;
            continue;
        }
        // The members are declared lock first, server second, and are destroyed the other way
        // round, so the number stays locked until the server has gone.
        server_ = std::move(server);
        lock_ = std::move(lock);
    }
}

std::string XvfbServer::Errors() const
{
    // Without a server that came up there is nothing to ask, and the text is empty.
    return server_ != nullptr ? server_->Errors() : std::string();
}

EnvironmentChanges XvfbServer::Environment() const
{
    // WAYLAND_DISPLAY has no value here, so that a toolkit which prefers Wayland does not open its
    // window in the session the tests are run from.
    return { { "DISPLAY", display_ }, { "WAYLAND_DISPLAY", std::nullopt } };
}

bool Xdotool(const XvfbServer& server, const std::vector<std::string>& arguments)
{
    // Its output is dropped. RunTool's result is optional, and an empty one is unequal to 0, so a
    // run without an exit code counts as a failure.
    std::vector<std::string> argv { ZU5_XDOTOOL };
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::string output;
    return RunTool(argv, server.Environment(), output) == 0;
}

std::vector<std::string> PointerMoves(
    const std::vector<std::pair<int, int>>& points, std::chrono::milliseconds apart)
{
    // xdotool's sleep takes seconds: 50 ms becomes "0.050000". The commands are chained in one
    // argument list, so a single xdotool process makes all the moves, with a pause after the last
    // one too.
    const std::string pause = std::to_string(apart.count() / 1000.0);
    std::vector<std::string> arguments;
    for (const auto& [x, y] : points)
        arguments.insert(arguments.end(), { "mousemove", std::to_string(x), std::to_string(y), "sleep", pause });
    return arguments;
}

bool PlacePointer(const XvfbServer& server, int x, int y)
{
    // Compared as a prefix, as --shell prints further lines after these two. The newline after Y
    // is part of it, so Y=7 is not mistaken for Y=70.
    const std::string expected = "X=" + std::to_string(x) + "\nY=" + std::to_string(y) + "\n";
    // The move is sent again at every attempt, not just the question. Fifty attempts with 50 ms
    // between them give it at least 2.5 seconds.
    for (int attempt = 0; attempt < 50; ++attempt) {
        std::string location;
        if (Xdotool(server, { "mousemove", std::to_string(x), std::to_string(y) })
            && RunTool({ ZU5_XDOTOOL, "getmouselocation", "--shell" }, server.Environment(), location) == 0
            && location.compare(0, expected.size(), expected) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

namespace {

// How far a colour channel's mask lies from bit 0; the channels are 8 bits wide at depth 24.
int Shift(std::uint32_t mask)
{
    // 0xFF0000 gives 16 and 0xFF gives 0. A mask of 0 has no lowest bit to find; the test for it
    // keeps the loop from running forever.
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

} // namespace

// Defined here so that the header can do without Xlib's own. `created` and `mapped` only grow,
// filled by ReadEvents().
struct WindowWatch::Connection {
    Display* display = nullptr;
    int created = 0;
    // One id for each map event, so a window that is hidden and shown again stands here twice.
    std::vector<unsigned long> mapped;
};

namespace {

// Other clients' windows may go at any moment between a listing and a look at one of them; such a look just fails.
int IgnoreError(Display*, XErrorEvent*)
{
    // Xlib's default handler would print the error and exit the whole test process; with this one
    // the failed call returns and its result tells. Xlib ignores the value returned here.
    return 0;
}

} // namespace

// Shared by TakeImage() and WindowWatch::Grab(). The caller must have installed IgnoreError
// before, as a window that is gone or not viewable raises an X error on the way. `image` is
// written only once the grab has succeeded.
static bool ImageOf(Display* display, unsigned long window, ScreenImage& image, std::string& error)
{
    XWindowAttributes attributes;
    XImage* grabbed = nullptr;
    // XGetImage needs the size in advance. If the window shrinks between the two calls the server
    // refuses the rectangle, and `grabbed` is null as for a window that has gone.
    if (XGetWindowAttributes(display, window, &attributes))
        grabbed = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (grabbed == nullptr) {
        error = "the window's image could not be read";
        return false;
    }
    image.width = attributes.width;
    image.height = attributes.height;
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0);
    const int visualClass = attributes.visual->c_class;
    // Looks at the first byte in memory of the number 1: it is 1 on a little-endian machine and 0
    // on a big-endian one.
    const bool littleEndian = [] {
        const std::uint32_t one = 1;
        unsigned char first = 0;
        std::memcpy(&first, &one, 1);
        return first == 1;
    }();
    // A plain memory copy gives the right values only if the pixel size, the byte order and all
    // three masks match; any other direct-colour layout takes the per-pixel branch below.
    if ((visualClass == TrueColor || visualClass == DirectColor) && grabbed->bits_per_pixel == 32
        && grabbed->byte_order == (littleEndian ? LSBFirst : MSBFirst) && grabbed->red_mask == 0xFF0000
        && grabbed->green_mask == 0xFF00 && grabbed->blue_mask == 0xFF) {
        // 0x00RRGGBB words in this machine's order, as every depth-24 screen here has them: copied row by row.
        for (int y = 0; y < image.height; ++y) {
            // The server may pad its rows, so the source advances by bytes_per_line while the
            // target advances by exactly `width` pixels.
            const char* row = grabbed->data + static_cast<std::size_t>(y) * grabbed->bytes_per_line;
            std::uint32_t* to = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
            std::memcpy(to, row, static_cast<std::size_t>(image.width) * 4);
            // The fourth byte of a pixel carries no colour and may hold anything. Clearing it lets
            // callers compare whole values, as CoverTheScreenAWhile() does with 0xFFFFFF.
            for (int x = 0; x < image.width; ++x)
                to[x] &= 0xFFFFFF;
        }
    } else if (visualClass == TrueColor || visualClass == DirectColor) {
        // Taken red, green, blue, each pushing the former ones up by 8 bits. With the masks 0xFF,
        // 0xFF00 and 0xFF0000 the pixel 0x112233 has red 0x33, green 0x22 and blue 0x11, and
        // becomes 0x332211.
        const unsigned long masks[3] = { grabbed->red_mask, grabbed->green_mask, grabbed->blue_mask };
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const unsigned long pixel = XGetPixel(grabbed, x, y);
                std::uint32_t rgb = 0;
                for (unsigned long mask : masks)
                    rgb = rgb << 8 | (((pixel & mask) >> Shift(static_cast<std::uint32_t>(mask))) & 0xFF);
                image.pixels[static_cast<std::size_t>(y) * image.width + x] = rgb;
            }
    } else {
        // Indices into the window's colour map, read through it.
        const int entries = attributes.visual->map_entries;
        // XQueryColors reads the `pixel` of each entry and fills in its colours, so the indices
        // have to be set before the call.
        std::vector<XColor> colours(static_cast<std::size_t>(entries));
        for (int i = 0; i < entries; ++i)
            colours[i].pixel = static_cast<unsigned long>(i);
        XQueryColors(display, attributes.colormap, colours.data(), entries);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const unsigned long pixel = XGetPixel(grabbed, x, y);
                std::uint32_t rgb = 0;
                // An index beyond the map has no colour to look up and stays black.
                if (pixel < colours.size()) {
                    // X gives 16 bits to a channel; the upper byte is kept, so 0xFFFF becomes
                    // 0xFF.
                    const XColor& c = colours[pixel];
                    rgb = static_cast<std::uint32_t>(c.red >> 8) << 16 | static_cast<std::uint32_t>(c.green >> 8) << 8
                        | static_cast<std::uint32_t>(c.blue >> 8);
                }
                image.pixels[static_cast<std::size_t>(y) * image.width + x] = rgb;
            }
    }
    // Frees the pixel data along with the structure, so it has to come after the last read of
    // `grabbed`.
    XDestroyImage(grabbed);
    return true;
}

bool TakeImage(const std::string& displayName, const std::string& authority, unsigned long window, ScreenImage& image,
    std::string& error)
{
    // Both the error handler and the environment changed below belong to the whole process, not to
    // this connection.
    XSetErrorHandler(IgnoreError);
    // Xlib reads the authority file's name from the environment as it connects.
    const char* was = std::getenv("XAUTHORITY");
    // Copied because setenv may invalidate the text that getenv pointed to; afterwards `was`
    // serves only to tell unset from empty.
    const std::string previous = was != nullptr ? was : "";
    if (!authority.empty())
        setenv("XAUTHORITY", authority.c_str(), 1);
    Display* display = XOpenDisplay(displayName.c_str());
    // Put back before the connection is checked, so that a failed one leaves the environment as it
    // was too.
    if (!authority.empty()) {
        if (was != nullptr)
            setenv("XAUTHORITY", previous.c_str(), 1);
        else
            unsetenv("XAUTHORITY");
    }
    if (display == nullptr) {
        error = "cannot connect to " + displayName;
        return false;
    }
    const bool taken = ImageOf(display, window != 0 ? window : DefaultRootWindow(display), image, error);
    XCloseDisplay(display);
    return taken;
}

bool TakeScreenshot(const XvfbServer& server, ScreenImage& image, std::string& error)
{
    return TakeImage(server.Display(), "", 0, image, error);
}

bool TakeWindowScreenshot(const XvfbServer& server, unsigned long window, ScreenImage& image, std::string& error)
{
    return TakeImage(server.Display(), "", window, image, error);
}

WindowWatch::WindowWatch(const XvfbServer& server)
    : connection_(std::make_unique<Connection>())
{
    // On failure the display stays null. Callers have to ask Connected() first, since the other
    // methods use the connection without checking it.
    XSetErrorHandler(IgnoreError);
    connection_->display = XOpenDisplay(server.Display().c_str());
    if (connection_->display == nullptr)
        return;
    // Selected on the root, this mask reports its direct children only, which is why the counts
    // are of top-level windows. The XSync makes sure the server has the selection before the
    // constructor returns, so windows made from then on are seen.
    XSelectInput(connection_->display, DefaultRootWindow(connection_->display), SubstructureNotifyMask);
    XSync(connection_->display, False);
}

WindowWatch::~WindowWatch()
{
    if (connection_->display != nullptr)
        XCloseDisplay(connection_->display);
}

bool WindowWatch::Connected() const
{
    return connection_->display != nullptr;
}

void WindowWatch::ReadEvents()
{
    Display* display = connection_->display;
    // The round trip brings in the events of everything the server did before it; False keeps them
    // in the queue for the loop. Other kinds of event are taken out and dropped.
    XSync(display, False);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify)
            ++connection_->created;
        if (event.type == MapNotify)
            connection_->mapped.push_back(event.xmap.window);
    }
}

int WindowWatch::WindowsCreated()
{
    ReadEvents();
    return connection_->created;
}

int WindowWatch::WindowsMappedBesides(unsigned long except)
{
    ReadEvents();
    // Counts map events: with 5, 7 and 5 recorded, leaving out 7 gives 2.
    int count = 0;
    for (unsigned long window : connection_->mapped)
        count += window != except ? 1 : 0;
    return count;
}

namespace {

// The title's bytes, whatever its encoding: SDL's message boxes give theirs as UTF-8, which XFetchName refuses.
bool Named(Display* display, Window window, const std::string& name)
{
    // Zeroed, so that `value` is still null if the window has no title or has gone. The length
    // comes from nitems, and the whole title has to match.
    XTextProperty title {};
    const bool named = XGetWMName(display, window, &title) && title.value != nullptr
        && std::string(reinterpret_cast<const char*>(title.value), title.nitems) == name;
    if (title.value != nullptr)
        XFree(title.value);
    return named;
}

// The children of `window`, bottom of the stack first; empty when it has gone.
std::vector<Window> Children(Display* display, Window window)
{
    Window root;
    Window parent;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    // Copied before Xlib's list is freed. The root and the parent are required by the call but not
    // used.
    if (XQueryTree(display, window, &root, &parent, &children, &count))
        result.assign(children, children + count);
    if (children != nullptr)
        XFree(children);
    return result;
}

} // namespace

unsigned long WindowWatch::FindShownWindow(const std::string& name)
{
    const std::vector<WindowPlace> shown = ShownWindows(name);
    // The first is the lowest in the stack when several share the name. 0 is free to mean none, as
    // no window has that id.
    return shown.empty() ? 0 : shown.front().id;
}

std::vector<WindowPlace> WindowWatch::ShownWindows(const std::string& name)
{
    Display* display = connection_->display;
    std::vector<WindowPlace> found;
    for (Window child : Children(display, DefaultRootWindow(display))) {
        XWindowAttributes attributes;
        // IsViewable means the window and its ancestors are mapped. The parent is the root, so x
        // and y are already screen coordinates, and the order of the children carries over into
        // the result.
        if (XGetWindowAttributes(display, child, &attributes) && attributes.map_state == IsViewable
            && Named(display, child, name))
            found.push_back({ child, attributes.x, attributes.y, attributes.width, attributes.height });
    }
    return found;
}

bool WindowWatch::AnyWindowNamed(const std::string& name)
{
    Display* display = connection_->display;
    // A walk with a stack of its own instead of recursion, beginning with the root itself and
    // ending at the first match. Windows that vanish meanwhile have no name and no children.
    std::vector<Window> pending { DefaultRootWindow(display) };
    while (!pending.empty()) {
        const Window window = pending.back();
        pending.pop_back();
        if (Named(display, window, name))
            return true;
        for (Window child : Children(display, window))
            pending.push_back(child);
    }
    return false;
}

void WindowWatch::RequestClose(unsigned long window)
{
    Display* display = connection_->display;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // Format 32 makes the event's data an array of longs: the protocol asked for, then a
    // timestamp.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window. It would otherwise wait in Xlib's buffer, hence the flush.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

bool WindowWatch::Grab(ScreenImage& image, std::string& error)
{
    return ImageOf(connection_->display, DefaultRootWindow(connection_->display), image, error);
}

bool WindowWatch::PointerVisible()
{
    XFixesCursorImage* cursor = XFixesGetCursorImage(connection_->display);
    if (cursor == nullptr)
        return false;
    bool visible = false;
    // Each element holds one ARGB pixel with alpha in bits 24 to 31: opaque black, 0xFF000000,
    // counts as visible, and 0 does not.
    for (std::size_t i = 0; i < static_cast<std::size_t>(cursor->width) * cursor->height; ++i)
        visible = visible || (cursor->pixels[i] >> 24) != 0;
    // The pixels lie in the same allocation as the structure, so this one call frees both.
    XFree(cursor);
    return visible;
}

bool CoverTheScreenAWhile(const XvfbServer& server, std::string& why)
{
    Display* display = XOpenDisplay(server.Display().c_str());
    if (display == nullptr) {
        why = "cannot connect to " + server.Display();
        return false;
    }
    const int screen = DefaultScreen(display);
    const int width = DisplayWidth(display, screen);
    const int height = DisplayHeight(display, screen);
    XSetWindowAttributes attributes {};
    // Keeps a window manager from moving, resizing or framing the window, which has to cover the
    // screen exactly.
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(display, screen);
    const Window cover = XCreateWindow(display, RootWindow(display, screen), 0, 0, width, height, 0, CopyFromParent,
        InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, cover);
    XSync(display, False);
    bool shown = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Looks again every 20 ms for up to 10 seconds, until one screenshot is white in each pixel.
    // `why` may hold text from an earlier look even on success, so it means something only with
    // false.
    while (!shown && std::chrono::steady_clock::now() < deadline) {
        ScreenImage image;
        if (!TakeScreenshot(server, image, why))
            break;
        shown = image.width == width && image.height == height;
        for (std::size_t i = 0; shown && i < image.pixels.size(); ++i)
            shown = image.pixels[i] == 0xFFFFFF;
        if (!shown) {
            why = "the white window over the screen never showed whole";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Reached after a failed screenshot as well. The XSync has the server remove the window before
    // the function returns, so the next look at the screen no longer finds it.
    XUnmapWindow(display, cover);
    XDestroyWindow(display, cover);
    XSync(display, False);
    XCloseDisplay(display);
    return shown;
}
