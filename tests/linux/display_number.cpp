// Display numbers held through lock files as X servers hold theirs: written beside the lock and linked into place, so
// that a lock is either absent or whole.
#include "tests/linux/display_number.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// A file in `directory` holding `holder` as a lock file does (the id in ten characters and a newline), to be linked
// or renamed into place; empty when it cannot be made.
std::string LockText(const std::string& directory, pid_t holder)
{
    std::string path = directory + "/.zu5-display-lock-XXXXXX";
    const int fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        return {};
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(holder));
    const bool written = write(fd, text, length) == length && fchmod(fd, 0444) == 0;
    close(fd);
    if (!written) {
        unlink(path.c_str());
        return {};
    }
    return path;
}

// The process a lock file names, or nullopt when it is not a lock file's text.
std::optional<pid_t> LockHolder(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    char text[12] = {};
    const ssize_t got = read(fd, text, 11);
    close(fd);
    char* end = nullptr;
    const long id = std::strtol(text, &end, 10);
    if (got != 11 || end != text + 10 || *end != '\n' || id <= 0)
        return std::nullopt;
    return static_cast<pid_t>(id);
}

bool Ended(pid_t process)
{
    return kill(process, 0) != 0 && errno == ESRCH;
}

} // namespace

DisplayLock::DisplayLock(DisplayNumbers numbers, const std::string& directory)
    : directory_(directory)
{
    const pid_t self = getpid();
    const std::string mine = LockText(directory_, self);
    if (mine.empty())
        return;
    for (int number = numbers.first; number <= numbers.last && number_ < 0; ++number) {
        const std::string path = Path(number);
        // A second try after clearing away the lock of a process that has ended.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (link(mine.c_str(), path.c_str()) == 0) {
                number_ = number;
                holder_ = self;
                break;
            }
            if (errno != EEXIST)
                break;
            const std::optional<pid_t> holder = LockHolder(path);
            if (!holder || !Ended(*holder))
                break;
            unlink(path.c_str());
        }
    }
    unlink(mine.c_str());
}

DisplayLock::~DisplayLock()
{
    if (Held() && LockHolder(Path(number_)) == holder_)
        unlink(Path(number_).c_str());
}

bool DisplayLock::HandTo(pid_t holder)
{
    if (!Held())
        return false;
    const std::string text = LockText(directory_, holder);
    if (text.empty())
        return false;
    if (rename(text.c_str(), Path(number_).c_str()) != 0) {
        unlink(text.c_str());
        return false;
    }
    holder_ = holder;
    return true;
}

std::string DisplayLock::Path(int number) const
{
    return directory_ + "/.X" + std::to_string(number) + "-lock";
}
