// The display zu5 opens. With both an X server and a Wayland compositor (a Wayland desktop with Xwayland), X11 is
// taken: there SDL draws into shared memory for a fraction of a core and keeps the picture exact, and it is what SDL
// itself tries first. SDL_VIDEODRIVER, where set, is the user's word. Each server is asked once before SDL tries: SDL
// and libwayland would otherwise each say on standard error what they could not reach.
#include "compat/linux/display_choice.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "compat/linux/x_server.h"

namespace host {

namespace {

bool Named(const char* variable)
{
    return variable != nullptr && *variable != '\0';
}

// How long a compositor may take to answer the first request of a client.
constexpr int answerTime = 5000;

// Whether the compositor on `connection` answers a round trip within answerTime: wl_display.sync (object 1, request
// 0) with a new callback (object 2), answered by that callback's done event (object 2, event 0). A socket that a
// program accepts and closes, or keeps silent, is no compositor: SDL's own start on it would crash or wait for ever.
bool AnswersRoundTrip(int connection)
{
    const std::uint32_t sync[] = { 1, 12u << 16 | 0, 2 };
    if (send(connection, sync, sizeof sync, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof sync))
        return false;
    std::uint8_t received[4096];
    std::size_t held = 0;
    for (int waited = 0;;) {
        // The events before the callback's (the display's errors, say) are passed over by their sizes.
        while (held >= 8) {
            std::uint32_t header[2];
            std::memcpy(header, received, sizeof header);
            const std::size_t size = header[1] >> 16;
            if (header[0] == 2 && (header[1] & 0xFFFF) == 0)
                return true;
            if (size < 8 || size > held)
                break;
            std::memmove(received, received + size, held - size);
            held -= size;
        }
        if (held == sizeof received)
            return false;
        pollfd ready { connection, POLLIN, 0 };
        const auto start = std::chrono::steady_clock::now();
        const int polled = poll(&ready, 1, answerTime - waited);
        waited += static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0 || waited >= answerTime)
            return false;
        const ssize_t read = recv(connection, received + held, sizeof received - held, 0);
        if (read <= 0)
            return false;
        held += static_cast<std::size_t>(read);
    }
}

// A compositor listens on a unix socket and answers a round trip. Without a runtime directory a relative name names
// nothing (libwayland would refuse it with a message of its own).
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
    const bool answered = connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
        && AnswersRoundTrip(connection);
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
        } else if (x11Answer == XAnswer::silent)
            problem += std::string(" the X server at DISPLAY=") + x11Display + " does not answer";
        else if (x11Named)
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
