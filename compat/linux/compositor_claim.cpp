// One zu5 with a full-screen window of its own per Wayland compositor, as on an X screen: a second one would cover the
// first, and a key would end only one of them. The claim is an exclusive flock on a file named after the compositor's
// socket, held by a descriptor no child inherits, so the kernel drops it when the process ends, however it ends.
//
// The file lies in the user's own runtime directory, whatever folder the socket is in, and is readable by all: a
// flock needs only a descriptor open for reading, so a file that another user's run left there (root's, started with
// the user's environment) is checked like the user's own, and blocks nothing once its holder has ended. What stands
// at the lock's path and is not a regular file, or cannot be opened, is not followed but taken away and made anew.
#include "compat/linux/compositor_claim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

int lockFile = -1;

// A path as one file name: '%' and '/' written as %25 and %2F.
std::string AsFileName(const std::string& path)
{
    std::string name;
    for (char c : path) {
        if (c == '%')
            name += "%25";
        else if (c == '/')
            name += "%2F";
        else
            name += c;
    }
    return name;
}

// The lock's descriptor, open for reading and never through a link; -1 with errno where it cannot be had.
int OpenLock(const std::string& path, bool mayCreate)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int file = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        struct stat status { };
        if (file >= 0 && fstat(file, &status) == 0 && S_ISREG(status.st_mode))
            return file;
        const int reason = file >= 0 ? EINVAL : errno;
        if (file >= 0)
            close(file);
        if (!mayCreate)
            return errno = reason, -1;
        // A link (ELOOP), a FIFO or a folder, or a file this user may not read: taken away, not followed.
        if (reason != ENOENT && unlink(path.c_str()) != 0 && errno != ENOENT)
            return -1;
        const int made = open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (made >= 0) {
            // The mode that lets any user's run check the claim, whatever the umask.
            fchmod(made, 0644);
            return made;
        }
        // Another zu5 made it first: open that one.
        if (errno != EEXIST)
            return -1;
    }
    return errno = ELOOP, -1;
}

} // namespace

std::string CompositorLockPath(const char* waylandDisplay, const char* runtimeDirectory)
{
    // libwayland's own default where the variable is set but empty is no compositor of ours: SDL takes none then.
    if (waylandDisplay == nullptr || *waylandDisplay == '\0' || runtimeDirectory == nullptr
        || *runtimeDirectory == '\0')
        return {};
    std::string display = waylandDisplay;
    const std::string runtime = runtimeDirectory;
    // A socket in the runtime directory is one compositor by either name.
    if (display.compare(0, runtime.size() + 1, runtime + "/") == 0
        && display.find('/', runtime.size() + 1) == std::string::npos)
        display.erase(0, runtime.size() + 1);
    if (display.front() != '/' && display.find('/') != std::string::npos)
        return {};
    return runtime + "/zu5-" + AsFileName(display) + ".lock";
}

bool ClaimCompositor()
{
    if (lockFile >= 0)
        return true;
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (display == nullptr || *display == '\0')
        return true;
    const std::string path = CompositorLockPath(display, runtime);
    if (path.empty()) {
        if (runtime == nullptr || *runtime == '\0')
            std::fprintf(stderr, "zu5: not claiming the compositor for this run: XDG_RUNTIME_DIR is not set\n");
        return true;
    }
    // Only a runtime directory of this user's own is written to; in another's an existing claim is still checked.
    struct stat folder { };
    const bool own = lstat(runtime, &folder) == 0 && S_ISDIR(folder.st_mode) && folder.st_uid == geteuid();
    const int file = OpenLock(path, own);
    if (file < 0) {
        if (own)
            std::fprintf(
                stderr, "zu5: not claiming the compositor for this run: %s: %s\n", path.c_str(), std::strerror(errno));
        else
            std::fprintf(stderr,
                "zu5: not claiming the compositor for this run: XDG_RUNTIME_DIR=%s is not this user's folder\n",
                runtime);
        return true;
    }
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

} // namespace host
