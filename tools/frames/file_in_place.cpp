// Files take their names only once complete: a reader never finds half a frame, and a write that fails (a full disk)
// leaves nothing behind. The temporary name lies in the folder of the file the path leads to, so that the rename
// stays on one file system and replaces that file, not a symbolic link on the way to it. What is not a regular file
// (a FIFO someone reads, a device) cannot be replaced without losing it, so it is written as it stands.
#include "tools/frames/file_in_place.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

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
    if (!temporary_.empty())
        unlink(temporary_.c_str());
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
        const int file = open(target_.c_str(), O_WRONLY | O_CLOEXEC);
        if (file < 0)
            error = path_ + ": " + std::strerror(errno);
        return file;
    }
    const std::filesystem::path target(target_);
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int file = mkstemp(name.data());
    if (file < 0) {
        error = path_ + ": " + std::strerror(errno);
        return -1;
    }
    temporary_ = name.data();
    if (exists) {
        // A file written again stays the file it was: its owner's, with its permissions. Where we may not give it
        // away, it becomes ours, as with any program that writes a file anew.
        const bool othersFile = existing.st_uid != geteuid() || existing.st_gid != getegid();
        if (othersFile && fchown(file, existing.st_uid, existing.st_gid) != 0) {
            // Ours, then.
        }
        fchmod(file, existing.st_mode & 07777);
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
    temporary_.clear();
    return true;
}
