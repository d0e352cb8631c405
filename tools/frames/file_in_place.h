// A file written under a temporary name in its own folder, which takes its real name only once it is complete.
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

    // Creates the temporary file, with the permissions a new file gets; its descriptor, or -1 with a reason in error.
    // The descriptor belongs to the caller, who closes it before Commit.
    int Create(std::string& error);
    // Gives the complete file its name; false with a reason in error.
    bool Commit(std::string& error);

private:
    std::string path_;
    std::string temporary_;
};
