// One zu5 with a full-screen window of its own per Wayland compositor, as on an X screen: a second one would cover the
// first, and a key would end only one of them. The claim is a name in the abstract socket namespace made of the
// compositor's socket's device and inode: every name of the socket leads to the same one, every user's run sees it,
// no file is made anywhere, and the kernel drops it when the socket held by a descriptor no child inherits closes,
// however the process ends.
#include "compat/linux/compositor_claim.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

int claim = -1;

} // namespace

std::string CompositorSocketPath(const char* waylandDisplay, const char* runtimeDirectory)
{
    // libwayland's own default where the variable is set but empty is no compositor of ours: SDL takes none then.
    if (waylandDisplay == nullptr || *waylandDisplay == '\0')
        return {};
    if (*waylandDisplay == '/')
        return waylandDisplay;
    if (runtimeDirectory == nullptr || *runtimeDirectory == '\0')
        return {};
    return std::string(runtimeDirectory) + "/" + waylandDisplay;
}

std::string CompositorClaimName(const std::string& path, const char* kind)
{
    struct stat socket { };
    if (path.empty() || stat(path.c_str(), &socket) != 0 || !S_ISSOCK(socket.st_mode))
        return {};
    char name[96];
    std::snprintf(name, sizeof name, "%s-%llx-%llx", kind, static_cast<unsigned long long>(socket.st_dev),
        static_cast<unsigned long long>(socket.st_ino));
    return name;
}

int HoldAbstractName(const std::string& name)
{
    const int held = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (held < 0)
        return -1;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (name.size() + 1 > sizeof address.sun_path) {
        close(held);
        errno = ENAMETOOLONG;
        return -1;
    }
    // The leading NUL puts the name in the abstract namespace.
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (bind(held, reinterpret_cast<const sockaddr*>(&address), size) == 0)
        return held;
    const int reason = errno;
    close(held);
    errno = reason;
    return -1;
}

bool ClaimCompositor()
{
    if (claim >= 0)
        return true;
    const std::string name = CompositorClaimName(
        CompositorSocketPath(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_RUNTIME_DIR")));
    if (name.empty())
        return true;
    claim = HoldAbstractName(name);
    if (claim >= 0)
        return true;
    if (errno == EADDRINUSE)
        return false;
    std::fprintf(stderr, "zu5: not claiming the compositor for this run: %s\n", std::strerror(errno));
    return true;
}

void ReleaseCompositor()
{
    if (claim < 0)
        return;
    close(claim);
    claim = -1;
}

} // namespace host
