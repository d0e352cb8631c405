// Files take their names only once complete: a reader never finds half a frame, and a write that fails (a full disk)
// leaves nothing behind. The temporary name lies in the same folder, so that the rename stays on one file system.
#include "tools/frames/file_in_place.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

FileInPlace::~FileInPlace()
{
    if (!temporary_.empty())
        unlink(temporary_.c_str());
}

int FileInPlace::Create(std::string& error)
{
    const std::filesystem::path target(path_);
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int file = mkstemp(name.data());
    if (file < 0) {
        error = path_ + ": " + std::strerror(errno);
        return -1;
    }
    temporary_ = name.data();
    // mkstemp makes the file private; a finished frame gets the permissions any new file would.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(file, 0666 & ~mask);
    return file;
}

bool FileInPlace::Commit(std::string& error)
{
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        error = path_ + ": " + std::strerror(errno);
        return false;
    }
    temporary_.clear();
    return true;
}
