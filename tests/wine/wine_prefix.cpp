// The tests' Wine prefix: the environment that points wine at it, the processes found in it through /proc, and the
// wineserver that ends them.
#include "tests/wine/wine_prefix.h"


#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

// Finds the processes of one Wine prefix by scanning /proc for its exact WINEPREFIX entry in their
// environment, and builds the waiting and ending calls on that scan. No state is kept between
// calls: PrefixProcesses reads /proc afresh each time, so the waits poll it until the list, or the
// part of it that names zu5.scr, is empty. A /proc file that cannot be opened reads as empty text,
// which counts as no match.
std::string ReadProcFile(pid_t id, const char* name)
{
    std::ifstream file("/proc/" + std::to_string(id) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The NUL-separated entries of a /proc file.
std::vector<std::string> Entries(const std::string& text)
{
    std::vector<std::string> entries;
    std::size_t start = 0;
    // A NUL ends an entry, so the last one opens no further entry: "a\0b\0" gives a and b. Two
    // NULs in a row keep the empty entry between them, and text without a final NUL still yields
    // its last entry.
    while (start < text.size()) {
        std::size_t end = text.find('\0', start);
        if (end == std::string::npos)
            end = text.size();
        entries.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

bool WineTool(const std::vector<std::string>& argv)
{
    std::string output;
    return RunTool(argv, WineEnvironment(), output, std::chrono::seconds(60)) == 0;
}

} // namespace

EnvironmentChanges WineEnvironment()
{
    // mscoree and mshtml left out keep Wine from asking to install its .NET and HTML engines. A session bus that
    // is not there: with none named, libdbus starts one for Wine through the X server, which outlives the run and,
    // started with the prefix's environment, counts as a process of the prefix.
    return { { "WINEPREFIX", ZU5_WINE_PREFIX }, { "WINEDEBUG", "-all" }, { "WINEDLLOVERRIDES", "mscoree,mshtml=" },
        { "DISPLAY", std::nullopt }, { "WAYLAND_DISPLAY", std::nullopt },
        { "DBUS_SESSION_BUS_ADDRESS", std::string("unix:path=") + ZU5_WINE_PREFIX + "/no-session-bus" } };
}

EnvironmentChanges WineEnvironment(const XvfbServer& server)
{
    EnvironmentChanges environment = WineEnvironment();
    // The base list already holds DISPLAY without a value; the server's entry is appended so that
    // it comes after that one.
    environment.push_back({ "DISPLAY", server.Display() });
    return environment;
}

std::vector<PrefixProcess> PrefixProcesses()
{
    // Compared with whole entries, so a prefix whose path merely begins with ours does not match.
    const std::string ours = std::string("WINEPREFIX=") + ZU5_WINE_PREFIX;
    std::vector<PrefixProcess> found;
    for (pid_t id : RunningProcesses()) {
        bool inPrefix = false;
        for (const std::string& variable : Entries(ReadProcFile(id, "environ")))
            inPrefix = inPrefix || variable == ours;
        if (!inPrefix)
            continue;
        std::string commandLine;
        for (const std::string& word : Entries(ReadProcFile(id, "cmdline")))
            commandLine += (commandLine.empty() ? "" : " ") + word;
        found.push_back({ id, commandLine });
    }
    return found;
}

bool ProgramRunning()
{
    for (const PrefixProcess& process : PrefixProcesses())
        if (process.commandLine.find("zu5.scr") != std::string::npos)
            return true;
    return false;
}

bool WaitUntilProgramGone(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (ProgramRunning()) {
        // Checked only after a scan, so even a timeout of zero looks once, and a program that goes
        // during the last sleep still counts as gone.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool WaitUntilPrefixIdle(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (PrefixProcesses().empty())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool EndPrefix()
{
    if (PrefixProcesses().empty())
        return true;
    std::string output;
    // The tool's exit status is not used: whether the prefix is empty within 20 s decides the
    // result.
    RunTool({ ZU5_WINESERVER, "-k" }, WineEnvironment(), output);
    return WaitUntilPrefixIdle(std::chrono::seconds(20));
}

bool SetVirtualDesktop(bool on)
{
    const std::string key = "HKCU\\Software\\Wine\\Explorer";
    // /f keeps reg from asking before it overwrites or deletes the value.
    if (on)
        return WineTool({ ZU5_WINE, "reg", "add", key, "/v", "Desktop", "/d", "Default", "/f" });
    return WineTool({ ZU5_WINE, "reg", "delete", key, "/v", "Desktop", "/f" });
}
