// Programs the screen tests start: each with its own environment and captured output, waited for with a deadline
// and ended by its process id.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Variables to set (a value) or to remove (nullopt) in a child's copy of the test's environment.
using EnvironmentChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

class ChildProcess {
public:
    // Starts argv[0], a path, with standard input from /dev/null and its output and errors kept in files;
    // `passedFd`, when not -1, reaches the child as descriptor 3.
    ChildProcess(const std::vector<std::string>& argv, const EnvironmentChanges& changes, int passedFd = -1);
    // Ends the process if it still runs (SIGTERM, then SIGKILL after two seconds), by its id, and reaps it.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return id_ > 0; }
    pid_t Id() const { return id_; }
    // Waits up to `timeout` for the end: the exit code (128 + the signal for a process killed by one), or nullopt
    // while it still runs.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
    // What it has written so far on standard output and on standard error.
    std::string Output() const;
    std::string Errors() const;

private:
    pid_t id_ = -1;
    std::optional<int> exitCode_;
    int outputFd_ = -1;
    int errorsFd_ = -1;
};

// Runs a tool to its end (at most `timeout`, then it is ended): its exit code, or nullopt if it had to be ended;
// `output` receives what it wrote on standard output.
std::optional<int> RunTool(const std::vector<std::string>& argv, const EnvironmentChanges& changes,
                           std::string& output, std::chrono::milliseconds timeout = std::chrono::seconds(20));

// What zu5 gets in its environment besides a test's choices: a sanitized zu5 has Mesa's driver preloaded after the
// sanitizers' runtime (tests/linux/tested_program.h): SDL unloads it before the leak check at exit, and what it leaves
// behind could then no longer be told from our own leaks by the library's name.
EnvironmentChanges ProgramEnvironment();

// The end of what a program wrote, at most `kept` characters of it, for a failure's message.
std::string LastOf(const std::string& written, std::size_t kept = 2000);

// The ids of every process running now, as /proc lists them.
std::vector<pid_t> RunningProcesses();
