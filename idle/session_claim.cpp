// The claim is the compositor's own claim name with the watcher's prefix, held in the abstract socket namespace; on
// X11 the ownership of the selection ZU5_IDLE by a window of a connection the process keeps.
#include "idle/session_claim.h"

#include <X11/Xlib.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "compat/linux/compositor_claim.h"
#include "compat/linux/selection_claim.h"

namespace idle {

namespace {

bool ClaimDisplay(Display* x)
{
    if (x == nullptr) {
        x = XOpenDisplay(nullptr);
        if (x == nullptr)
            return true;
        fcntl(ConnectionNumber(x), F_SETFD, FD_CLOEXEC);
    }
    const Atom selection = XInternAtom(x, "ZU5_IDLE", False);
    const Window own = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    return host::OwnSelection(x, selection, own);
}

} // namespace

bool ClaimSession(Display* x)
{
    const std::string socket
        = host::CompositorSocketPath(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_RUNTIME_DIR"));
    const std::string name = host::CompositorClaimName(socket, "zu5-idle");
    if (!name.empty()) {
        // Where the namespace refuses the claim for another reason, the watch goes on unclaimed.
        return host::HoldAbstractName(name) >= 0 || errno != EADDRINUSE;
    }
    return ClaimDisplay(x);
}

} // namespace idle
