// A file written where its path leads: a regular file (or none yet) under a temporary name in the same folder, which
// takes the real name only once it is complete; a FIFO, a device or any other file that is not regular, directly.
#pragma once

#include <string>

class FileInPlace {
public:
    explicit FileInPlace(std::string path)
        : path_(std::move(path))
    {
    }
    // Removes the temporary file unless it took its name.
    ~FileInPlace();
    FileInPlace(const FileInPlace&) = delete;
    FileInPlace& operator=(const FileInPlace&) = delete;

    // Opens what is to be written: a temporary file beside the file the path leads to (through its symbolic links),
    // with that file's permissions (but set-ID and sticky bits) or those a new file gets, or the path's own FIFO or
    // device, as it is when opened. A folder, a file the user may not write and a path that changed as it was opened
    // are refused. SIGINT, SIGTERM and SIGHUP remove the temporary file before they end the process.
    // Its descriptor, or -1 with a reason in error. The descriptor belongs to the caller, who closes it before Commit.
    int Create(std::string& error);
    // Gives the complete file its name; false with a reason in error.
    bool Commit(std::string& error);

private:
    std::string path_;
    std::string target_;
    std::string temporary_;
    // Where the handler of the ending signals finds the temporary file; -1 for nowhere.
    int slot_ = -1;
};
