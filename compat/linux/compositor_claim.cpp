// One zu5 with a full-screen window of its own per Wayland compositor, as on an X screen: a second one would cover the
// first, and a key would end only one of them. The claim is an exclusive flock on a file named after the compositor's
// socket, held by a descriptor no child inherits, so the kernel drops it when the process ends, however it ends.
#include "compat/linux/compositor_claim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace sdl {

namespace {

int lockFile = -1;

} // namespace

std::string CompositorLockPath(const char* waylandDisplay, const char* runtimeDirectory)
{
    // libwayland's own default where the variable is set but empty is no compositor of ours: SDL takes none then.
    if (waylandDisplay == nullptr || *waylandDisplay == '\0')
        return {};
    const std::string display = waylandDisplay;
    if (display.front() == '/') {
        const std::size_t slash = display.rfind('/');
        return display.substr(0, slash + 1) + "zu5-" + display.substr(slash + 1) + ".lock";
    }
    if (runtimeDirectory == nullptr || *runtimeDirectory == '\0' || display.find('/') != std::string::npos)
        return {};
    return std::string(runtimeDirectory) + "/zu5-" + display + ".lock";
}

bool ClaimCompositor()
{
    if (lockFile >= 0)
        return true;
    const std::string path = CompositorLockPath(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_RUNTIME_DIR"));
    if (path.empty())
        return true;
    const int file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0)
        return true;
    int taken = 0;
    do
        taken = flock(file, LOCK_EX | LOCK_NB);
    while (taken != 0 && errno == EINTR);
    if (taken != 0) {
        const bool held = errno == EWOULDBLOCK;
        close(file);
        return !held;
    }
    lockFile = file;
    return true;
}

void ReleaseCompositor()
{
    if (lockFile < 0)
        return;
    close(lockFile);
    lockFile = -1;
}

} // namespace sdl
