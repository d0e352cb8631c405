// The display numbers the tests' own X servers take, and the lock files through which they hold one as X servers do.
#pragma once

#include <sys/types.h>

#include <string>

// From :100 up: the low numbers stay for servers that other programs start and that search only there (a
// compositor's Xwayland takes one of :0 to :32). Above this range the tests keep numbers that no server holds.
struct DisplayNumbers {
    int first;
    int last;
};
constexpr DisplayNumbers testDisplayNumbers { 100, 499 };

// A display number held by a lock file named .X<n>-lock in `directory` (X servers keep theirs in /tmp) that holds the
// holder's process id as X servers write it. Made with link(), so that of two takers of one number only one gets it.
class DisplayLock {
public:
    // Takes the first number of `numbers` whose lock no running process holds, for this process; a lock whose process
    // has ended is taken over, and one that cannot be read counts as held. Held() is false when every number is.
    explicit DisplayLock(DisplayNumbers numbers, const std::string& directory = "/tmp");
    // Removes the lock if it still names its holder.
    ~DisplayLock();
    DisplayLock(const DisplayLock&) = delete;
    DisplayLock& operator=(const DisplayLock&) = delete;

    bool Held() const { return number_ >= 0; }
    int Number() const { return number_; }
    // Names `holder`, the server now running on the number, in place of this process, in one step.
    bool HandTo(pid_t holder);

private:
    std::string Path(int number) const;

    std::string directory_;
    int number_ = -1;
    pid_t holder_ = 0;
};
