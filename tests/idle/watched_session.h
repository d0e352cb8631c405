// The idle watcher as the tests run it: the program beside the zu5 under test, a session bus of the test's own, and
// the zu5 it starts, found among its children.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/linux/child_process.h"

// zu5-idle beside the zu5 under test, as the build and the package put it.
std::string WatcherProgram();

// Whether `done` comes true by `deadline`, looked at every 50 ms.
bool WaitUntil(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline);

// The processes whose parent is `parent` now.
std::vector<pid_t> ChildrenOf(pid_t parent);
// Whether the process `id` has ended (or is a zombie no one waits for).
bool Gone(pid_t id);

// A session bus of the test's own: dbus-daemon's session configuration, at a socket in a folder of its own.
class SessionBus {
public:
    SessionBus();
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    bool Ready() const { return problem_.empty(); }
    const std::string& Problem() const { return problem_; }
    const std::string& Address() const { return address_; }
    // DBUS_SESSION_BUS_ADDRESS for a client.
    EnvironmentChanges Environment() const { return { { "DBUS_SESSION_BUS_ADDRESS", address_ } }; }

private:
    std::string folder_;
    std::string address_;
    std::unique_ptr<ChildProcess> daemon_;
    std::string problem_;
};

// A folder of the test's own, removed with what it holds.
class Folder {
public:
    Folder();
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const std::string& Path() const { return path_; }
    // An executable file `name` in it holding `text`.
    bool Holds(const std::string& name, const std::string& text);
    // A copy of the program at `program`, executable, named `name`.
    bool HoldsACopyOf(const std::string& program, const std::string& name);

private:
    std::string path_;
};

// zu5-idle started with `minutes` in `environment`, with what the tested program's runs need, and the zu5 it starts.
class Watcher {
public:
    Watcher(const std::string& minutes, const EnvironmentChanges& environment);

    // Whether its standard error holds `text`, within the start's time.
    bool Says(const std::string& text);
    std::string Errors() const { return process_.Errors(); }
    pid_t Id() const { return process_.Id(); }
    // The zu5 it runs, once one runs, by `deadline`; nullopt where none came.
    std::optional<pid_t> WaitForSaver(std::chrono::steady_clock::time_point deadline);
    // Whether no zu5 of its runs by `deadline`.
    bool WaitForNoSaver(std::chrono::steady_clock::time_point deadline);
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout) { return process_.WaitForExit(timeout); }
    // Ends it with SIGTERM: its exit code, nullopt where it did not end in time.
    std::optional<int> End();

private:
    ChildProcess process_;
};
