// The display zu5 opens. With both an X server and a Wayland compositor (a Wayland desktop with Xwayland), X11 is
// taken: there SDL draws into shared memory for a fraction of a core and keeps the picture exact, and it is what SDL
// itself tries first. SDL_VIDEODRIVER, where set, is the user's word. Each server is asked once before SDL tries: SDL
// and libwayland would otherwise each say on standard error what they could not reach.
#include "compat/linux/display_choice.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "compat/linux/x_server.h"

namespace host {

namespace {

bool Named(const char* variable)
{
    return variable != nullptr && *variable != '\0';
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
    const XAnswer x11Answer = x11Named ? OpenXServer(x11Display) : XAnswer::no;
    const bool x11 = x11Answer == XAnswer::yes;
    const bool wayland = !x11 && waylandNamed && CompositorAnswers(waylandDisplay, runtimeDirectory);
    if (!x11 && !wayland) {
        std::string problem = "no display:";
        if (x11Answer == XAnswer::noSuchScreen) {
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

} // namespace host
