// Starting, waiting for and ending the screen tests' child processes, and reading back what they wrote.
#include "tests/linux/child_process.h"
#include "tests/linux/tested_program.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

// Runs a child with its output and errors sent to unnamed files, which can be read during and
// after its run and, unlike a pipe, need no reader to keep it from blocking. The constructor
// prepares the arguments and environment and spawns; waiting polls and records the exit code; the
// destructor ends a child not yet reaped and closes the files. RunTool joins these steps into one
// call.
extern char** environ;

namespace {

// An unnamed file for a child's output: created, unlinked at once, read back by position.
int CaptureFile()
{
    // A writable array, since mkostemp puts the chosen name in place of the X's. Close-on-exec
    // keeps this descriptor out of started programs; the child gets copies as 1 and 2.
    char path[] = "/tmp/zu5-screen-XXXXXX";
    int fd = mkostemp(path, O_CLOEXEC);
    if (fd >= 0)
        unlink(path);
    return fd;
}

std::string ReadAll(int fd)
{
    std::string text;
    if (fd < 0)
        return text;
    char buffer[4096];
    off_t at = 0;
    for (;;) {
        // The child's descriptor shares its file offset with this one, so a plain read would move
        // the place where the child writes next; pread leaves it alone.
        ssize_t got = pread(fd, buffer, sizeof buffer, at);
        if (got <= 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(got));
        at += got;
    }
}

std::vector<std::string> ChangedEnvironment(const EnvironmentChanges& changes)
{
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool changed = false;
        for (const auto& change : changes)
            changed = changed || change.first == name;
        // Inherited entries named in the changes are dropped, so a new value replaces the old one
        // instead of standing beside it.
        if (!changed)
            result.push_back(text);
    }
    for (const auto& change : changes)
        if (change.second)
            result.push_back(change.first + "=" + *change.second);
    return result;
}

// The pointers lead into the given strings, which must stay alive and unchanged while the array is
// used; the closing null marks its end.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (auto& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// A child ended by SIGTERM, signal 15, gives 143.
int ExitCode(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const EnvironmentChanges& changes, int passedFd)
{
    outputFd_ = CaptureFile();
    errorsFd_ = CaptureFile();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outputFd_, 1);
    posix_spawn_file_actions_adddup2(&actions, errorsFd_, 2);
    if (passedFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, passedFd, 3);

    std::vector<std::string> arguments = argv;
    std::vector<std::string> environment = ChangedEnvironment(changes);
    std::vector<char*> argPointers = Pointers(arguments);
    std::vector<char*> envPointers = Pointers(environment);
    pid_t id;
    // On failure id_ stays -1, so Started() is false and the destructor signals nothing.
    if (posix_spawn(&id, argPointers[0], &actions, nullptr, argPointers.data(), envPointers.data()) == 0)
        id_ = id;
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess()
{
    // A recorded exit code means the child is already reaped and its id may belong to another
    // process, so it must not be signalled.
    if (Started() && !exitCode_) {
        kill(id_, SIGTERM);
        if (!WaitForExit(std::chrono::seconds(2))) {
            kill(id_, SIGKILL);
            int status;
            waitpid(id_, &status, 0);
        }
    }
    if (outputFd_ >= 0)
        close(outputFd_);
    if (errorsFd_ >= 0)
        close(errorsFd_);
}

std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds timeout)
{
    if (!Started() || exitCode_)
        return exitCode_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status;
        // Asked before the deadline is checked, so a zero timeout still notices a child that has
        // ended. A child can be reaped once, hence the stored code for later calls.
        if (waitpid(id_, &status, WNOHANG) == id_) {
            exitCode_ = ExitCode(status);
            return exitCode_;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::string ChildProcess::Output() const { return ReadAll(outputFd_); }

std::string ChildProcess::Errors() const { return ReadAll(errorsFd_); }

std::optional<int> RunTool(const std::vector<std::string>& argv, const EnvironmentChanges& changes,
                           std::string& output, std::chrono::milliseconds timeout)
{
    ChildProcess tool(argv, changes);
    std::optional<int> code = tool.WaitForExit(timeout);
    // Read before the tool's destructor runs, so after a timeout this holds what was written up to
    // then.
    output = tool.Output();
    return code;
}

EnvironmentChanges ProgramEnvironment()
{
    if (Zu5Preload().empty())
        return {};
    return {{"LD_PRELOAD", Zu5Preload()}};
}

std::string LastOf(const std::string& written, std::size_t kept)
{
    return written.size() > kept ? written.substr(written.size() - kept) : written;
}

std::vector<pid_t> RunningProcesses()
{
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return found;
    while (dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long id = std::strtol(entry->d_name, &end, 10);
        // Skips the other entries of /proc: a name without leading digits, such as self, gives 0,
        // and one with more after its digits leaves end short of the null.
        if (id > 0 && *end == '\0')
            found.push_back(static_cast<pid_t>(id));
    }
    closedir(proc);
    return found;
}
