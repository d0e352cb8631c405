// The display zu5 opens. With both an X server and a Wayland compositor (a Wayland desktop with Xwayland), X11 is
// taken: there SDL draws into shared memory for a fraction of a core and keeps the picture exact, and it is what SDL
// itself tries first. SDL_VIDEODRIVER, where set, is the user's word. Each server is asked once, on a connection of
// its own that is closed again, before SDL tries: SDL and libwayland would otherwise each say on standard error what
// they could not reach.
#include "compat/sdl/display_choice.h"

#include <X11/Xlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace sdl {

namespace {

bool Named(const char* variable)
{
    return variable != nullptr && *variable != '\0';
}

// The connection that asked the X server stays open until SDL has its own: a server whose only client it was resets
// as it closes, and the connections made meanwhile (the claim on the screen's among them) are refused.
Display* probe = nullptr;

enum class XAnswer { Yes, NoSuchScreen, No };

// Xlib refuses a display name whose screen the server does not have, though the server answers: the server is asked
// without the screen first, and that connection is kept while the screen's is made, for the reset's sake.
XAnswer XServerAnswers(const char* display)
{
    const std::string name = display;
    const std::size_t colon = name.rfind(':');
    const std::size_t dot = colon == std::string::npos ? std::string::npos : name.find('.', colon);
    Display* server = XOpenDisplay(name.substr(0, dot).c_str());
    if (server == nullptr)
        return XAnswer::No;
    if (dot != std::string::npos) {
        char* end = nullptr;
        const long screen = std::strtol(name.c_str() + dot + 1, &end, 10);
        const bool exists = *end == '\0' && screen >= 0 && screen < ScreenCount(server);
        Display* onScreen = exists ? XOpenDisplay(display) : nullptr;
        XCloseDisplay(server);
        if (onScreen == nullptr)
            return exists ? XAnswer::No : XAnswer::NoSuchScreen;
        server = onScreen;
    }
    EndDisplayProbe();
    probe = server;
    return XAnswer::Yes;
}

// A compositor listens on a unix socket; a connection accepted is one that answers. Without a runtime directory a
// relative name names nothing (libwayland would refuse it with a message of its own).
bool CompositorAnswers(const char* display, const char* runtimeDirectory)
{
    std::string path = display;
    if (path.front() != '/') {
        if (!Named(runtimeDirectory))
            return false;
        path = std::string(runtimeDirectory) + "/" + path;
    }
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection < 0)
        return false;
    const bool answered = connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(connection);
    return answered;
}

} // namespace

DisplayChoice ChooseDisplay(
    const char* x11Display, const char* waylandDisplay, const char* runtimeDirectory, const char* namedDriver)
{
    const bool x11Named = Named(x11Display);
    const bool waylandNamed = Named(waylandDisplay);
    if (!x11Named && !waylandNamed)
        return { "", "no display: neither DISPLAY nor WAYLAND_DISPLAY is set" };
    const XAnswer x11Answer = x11Named ? XServerAnswers(x11Display) : XAnswer::No;
    const bool x11 = x11Answer == XAnswer::Yes;
    const bool wayland = !x11 && waylandNamed && CompositorAnswers(waylandDisplay, runtimeDirectory);
    if (!x11 && !wayland) {
        std::string problem = "no display:";
        if (x11Answer == XAnswer::NoSuchScreen) {
            const std::string name = x11Display;
            problem += " the X server at DISPLAY=" + name + " answers, but its screen " +
                name.substr(name.find('.', name.rfind(':')) + 1) + " does not exist";
        } else if (x11Named)
            problem += std::string(" no X server answers at DISPLAY=") + x11Display;
        if (x11Named && waylandNamed)
            problem += ",";
        if (waylandNamed)
            problem += std::string(" no Wayland compositor answers at WAYLAND_DISPLAY=") + waylandDisplay;
        return { "", problem };
    }
    if (Named(namedDriver))
        return { "", "" };
    return { x11 ? "x11" : "wayland", "" };
}

DisplayChoice ChooseDisplay()
{
    return ChooseDisplay(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_RUNTIME_DIR"),
        std::getenv("SDL_VIDEODRIVER"));
}

void EndDisplayProbe()
{
    if (probe != nullptr)
        XCloseDisplay(probe);
    probe = nullptr;
}

} // namespace sdl
