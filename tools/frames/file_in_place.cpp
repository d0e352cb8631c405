// Files take their names only once complete: a reader never finds half a frame, and a write that fails (a full disk)
// leaves nothing behind. The temporary name lies in the folder of the file the path leads to, so that the rename
// stays on one file system and replaces that file, not a symbolic link on the way to it. What is not a regular file
// (a FIFO someone reads, a device) cannot be replaced without losing it, so it is written as it stands.
#include "tools/frames/file_in_place.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// The temporary files not yet named, for the handler of the signals that end the tool (an interrupt, the terminal
// closing, a kill): each is removed before the signal ends it as it would have. SIGKILL cannot be caught.
constexpr int temporarySlots = 4;
char temporaries[temporarySlots][PATH_MAX];
volatile std::sig_atomic_t temporaryUsed[temporarySlots];

void RemoveTemporaries(int signal)
{
    for (int slot = 0; slot < temporarySlots; ++slot) {
        if (temporaryUsed[slot] != 0)
            unlink(temporaries[slot]);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void WatchEndingSignals()
{
    static bool watching = false;
    if (watching)
        return;
    watching = true;
    for (int signal : { SIGINT, SIGTERM, SIGHUP }) {
        struct sigaction action {};
        action.sa_handler = RemoveTemporaries;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

// A slot for `path`, or -1 where none is free or it does not fit (it is then only removed at the normal end).
int Remember(const std::string& path)
{
    if (path.size() >= PATH_MAX)
        return -1;
    for (int slot = 0; slot < temporarySlots; ++slot) {
        if (temporaryUsed[slot] == 0) {
            std::memcpy(temporaries[slot], path.c_str(), path.size() + 1);
            temporaryUsed[slot] = 1;
            return slot;
        }
    }
    return -1;
}

void Forget(int slot)
{
    if (slot >= 0)
        temporaryUsed[slot] = 0;
}

// The path a chain of symbolic links leads to, whether or not the last of them leads to a file yet; the path itself
// when it is no link. False when the chain does not end (ELOOP, as the system counts).
bool FollowLinks(std::string& path, std::string& error)
{
    const std::string named = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return true;
        std::vector<char> link(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1);
        const ssize_t length = readlink(path.c_str(), link.data(), link.size());
        if (length < 0 || static_cast<std::size_t>(length) >= link.size()) {
            error = named + ": " + std::strerror(length < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        const std::filesystem::path leads(std::string(link.data(), static_cast<std::size_t>(length)));
        path = leads.is_absolute() ? leads.string() : (std::filesystem::path(path).parent_path() / leads).string();
    }
    error = named + ": " + std::strerror(ELOOP);
    return false;
}

} // namespace

FileInPlace::~FileInPlace()
{
    if (!temporary_.empty()) {
        Forget(slot_);
        unlink(temporary_.c_str());
    }
}

int FileInPlace::Create(std::string& error)
{
    target_ = path_;
    if (!FollowLinks(target_, error))
        return -1;
    struct stat existing {};
    const bool exists = stat(target_.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        error = path_ + ": " + std::strerror(EISDIR);
        return -1;
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        // What is opened is what is written: a link put there since the look is not followed, and a file that is
        // no FIFO or device any more is not written over from its start.
        const int file = open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
        if (file < 0) {
            error = path_ + ": " + (errno == ELOOP ? "it changed as it was opened" : std::strerror(errno));
            return -1;
        }
        struct stat opened {};
        if (fstat(file, &opened) != 0 || S_ISREG(opened.st_mode) || S_ISDIR(opened.st_mode)) {
            close(file);
            error = path_ + ": it changed as it was opened";
            return -1;
        }
        return file;
    }
    // A file the user may not write is not replaced behind their back, as cp would not write it.
    if (exists && access(target_.c_str(), W_OK) != 0) {
        error = path_ + ": " + std::strerror(errno);
        return -1;
    }
    const std::filesystem::path target(target_);
    // The temporary name adds 8 characters to the file's; a name too long for that gets one of the tool's own.
    const std::string own = "." + target.filename().string() + ".XXXXXX";
    const long longest = pathconf(target.parent_path().empty() ? "." : target.parent_path().c_str(), _PC_NAME_MAX);
    const std::string stem = longest > 0 && own.size() > static_cast<std::size_t>(longest) ? ".zu5-frames.XXXXXX" : own;
    std::string pattern = (target.parent_path() / stem).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    WatchEndingSignals();
    const int file = mkstemp(name.data());
    if (file < 0) {
        error = path_ + ": " + std::strerror(errno);
        return -1;
    }
    temporary_ = name.data();
    slot_ = Remember(temporary_);
    if (exists) {
        // A file written again stays the file it was: its owner's, with its permissions. Where we may not give it
        // away, it becomes ours, as with any program that writes a file anew.
        const bool othersFile = existing.st_uid != geteuid() || existing.st_gid != getegid();
        if (othersFile && fchown(file, existing.st_uid, existing.st_gid) != 0) {
            // Ours, then.
        }
        // Its permissions, without set-user-ID, set-group-ID or sticky bits: a picture is no program.
        fchmod(file, existing.st_mode & 0777);
    } else {
        // mkstemp makes the file private; a new frame gets the permissions any new file would.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(file, 0666 & ~mask);
    }
    return file;
}

bool FileInPlace::Commit(std::string& error)
{
    if (temporary_.empty())
        return true;
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error = path_ + ": " + std::strerror(errno);
        return false;
    }
    Forget(slot_);
    temporary_.clear();
    return true;
}
