// The Wine prefix that the tests run zu5.scr in: its environment, the processes that live in it, and ending them.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/linux/child_process.h"
#include "tests/linux/x_display.h"

// For wine and its tools on `server`, quiet, in the tests' prefix; without a server for the tools that need none.
EnvironmentChanges WineEnvironment(const XvfbServer& server);
EnvironmentChanges WineEnvironment();

struct PrefixProcess {
    pid_t id;
    std::string commandLine; // its words joined by spaces
};

// Every process on the machine whose environment names the tests' prefix: the program, Wine's own processes and its
// wineserver.
std::vector<PrefixProcess> PrefixProcesses();
// Whether a process of the prefix runs zu5.scr.
bool ProgramRunning();
// Waits up to `timeout` until no process of the prefix runs zu5.scr; true when none does. Wine reports the program's
// exit once the program has ended, and its process may still be tearing down its connections a moment longer.
bool WaitUntilProgramGone(std::chrono::milliseconds timeout);
// Waits up to `timeout` until no process of the prefix is left; true when none is.
bool WaitUntilPrefixIdle(std::chrono::milliseconds timeout);
// Ends every process of the prefix at once (wineserver -k), then waits until none is left; true when none is.
bool EndPrefix();
// Turns the prefix's 640 x 480 virtual desktop on or off for the programs started from now on; true on success.
bool SetVirtualDesktop(bool on);
