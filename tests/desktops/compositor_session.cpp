// What every headless compositor session has: its home, its bus, its environment, and a look at Xwayland's windows.
#include "tests/desktops/compositor_session.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <thread>

#include "tests/linux/test_times.h"

using namespace std::chrono_literals;

// Members go in dependency order: the compositor while its bus still runs, then the bus, and last
// the directory, which holds the bus's socket and the compositor's home.
CompositorSession::~CompositorSession()
{
    // The compositor ends its Xwayland with it.
    compositor_.reset();
    bus_.reset();
    if (!directory_.empty()) {
        // With an error_code a failed removal is dropped instead of thrown out of a destructor.
        std::error_code error;
        std::filesystem::remove_all(directory_, error);
    }
}

// A place is a numbered lock file, and the first one free is taken: 16 processors give 5 places,
// files 0 to 4.
CompositorSession::StartSlot::StartSlot()
{
    // A third as many as the processors, at least two: on two processors the starts were never the trouble.
    const long places = std::max(2L, sysconf(_SC_NPROCESSORS_ONLN) / 3);
    const auto deadline = std::chrono::steady_clock::now() + sessionShowingTime;
    do {
        for (long place = 0; place < places && held_ < 0; ++place) {
            const std::string path = "/tmp/zu5-compositor-start-" + std::to_string(place) + ".lock";
            // flock belongs to the open file, which a child's inherited descriptor would share:
            // without O_CLOEXEC a compositor started under the slot would keep the place after the
            // slot closed it.
            const int file = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
            if (file < 0)
                continue;
            // Any user's tests take the same places, whatever the umask of the one who made the file.
            fchmod(file, 0644);
            // LOCK_NB makes a taken place fail at once, so that the loop tries the next one
            // instead of queueing here.
            if (flock(file, LOCK_EX | LOCK_NB) == 0)
                held_ = file;
            else
                close(file);
        }
        if (held_ < 0)
            std::this_thread::sleep_for(50ms);
    } while (held_ < 0 && std::chrono::steady_clock::now() < deadline);
    // Past the deadline the start goes ahead without a place: waiting is not what the tests test.
}

CompositorSession::StartSlot::~StartSlot()
{
    // Closing drops the lock. The file stays, so that later starts lock the same one.
    if (held_ >= 0)
        close(held_);
}

// xDisplay_ must be set before this. The deadline is looked at only after a try, so there is at
// least one, and the last may overrun it by the tool's 10 s.
bool CompositorSession::XwaylandAnswers(std::chrono::steady_clock::time_point deadline)
{
    std::string why;
    do {
        std::string output;
        const std::optional<int> answered
            = RunTool({ ZU5_XDOTOOL, "getdisplaygeometry" }, Environment(true), output, std::chrono::seconds(10));
        if (answered == 0)
            return true;
        why = answered ? "xdotool ended with " + std::to_string(*answered) : "xdotool had no answer in 10 s";
        std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < deadline);
    problem_ = "Xwayland at " + xDisplay_ + " does not answer: " + why + "; the compositor's errors: " + LastErrors();
    return false;
}

bool CompositorSession::MakeHome(const std::string& compositor)
{
    std::string pattern = "/tmp/zu5-" + compositor + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        problem_ = "no runtime directory";
        return false;
    }
    directory_ = pattern;
    // For example /tmp/zu5-kwin-Ab12Cd gives zu5-zu5-kwin-Ab12Cd, a name unlike that of another
    // session.
    waylandDisplay_ = "zu5-" + std::filesystem::path(directory_).filename().string();
    busAddress_ = "unix:path=" + directory_ + "/bus";
    EnvironmentChanges environment = CompositorEnvironment();
    // Drops the last entry, DBUS_SESSION_BUS_ADDRESS, which is for the bus's clients and not the
    // bus itself.
    environment.pop_back();
    bus_ = std::make_unique<ChildProcess>(
        std::vector<std::string> { ZU5_DBUS_DAEMON, "--session", "--nofork", "--address=" + busAddress_ }, environment);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The socket's appearing marks the bus as up. WaitForExit is both the pause between looks and
    // the check for a daemon that ended early, with whatever code.
    while (!std::filesystem::exists(directory_ + "/bus")) {
        if (std::chrono::steady_clock::now() > deadline || bus_->WaitForExit(20ms)) {
            problem_ = "no session bus: " + bus_->Errors();
            return false;
        }
    }
    return true;
}

EnvironmentChanges CompositorSession::CompositorEnvironment() const
{
    // The bus address has to stay last, as MakeHome takes it off with pop_back.
    return { { "HOME", directory_ }, { "XDG_RUNTIME_DIR", directory_ }, { "XDG_CONFIG_HOME", directory_ + "/.config" },
        { "XDG_CACHE_HOME", directory_ + "/.cache" }, { "XDG_DATA_HOME", directory_ + "/.local" },
        { "DISPLAY", std::nullopt }, { "WAYLAND_DISPLAY", std::nullopt }, { "XAUTHORITY", std::nullopt },
        { "GSETTINGS_BACKEND", "memory" }, { "NO_AT_BRIDGE", "1" }, { "DBUS_SESSION_BUS_ADDRESS", busAddress_ } };
}

EnvironmentChanges CompositorSession::Environment(bool x) const
{
    // The bus address is not among these; a client that needs it gets it from BusAddress().
    return { { "XDG_RUNTIME_DIR", directory_ }, { "HOME", directory_ }, { "XDG_CONFIG_HOME", std::nullopt },
        { "WAYLAND_DISPLAY", waylandDisplay_ }, { "DISPLAY", x ? std::optional(xDisplay_) : std::nullopt },
        { "XAUTHORITY", x && !xAuthority_.empty() ? std::optional(xAuthority_) : std::nullopt } };
}

// xdotool reads the name as a regular expression: the anchors keep "zu5" from matching a longer
// title, and special characters in `name` would act as a pattern. `why` may hold an earlier look's
// failure even when this returns true.
bool CompositorSession::XWindowShown(
    const std::string& name, std::chrono::steady_clock::time_point deadline, std::string& why)
{
    do {
        std::string output;
        const std::optional<int> found = RunTool(
            { ZU5_XDOTOOL, "search", "--onlyvisible", "--name", "^" + name + "$" }, Environment(true), output);
        if (found == 0 && !output.empty())
            return true;
        why = found ? "xdotool's search ended with " + std::to_string(*found) : "xdotool's search did not end";
        std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

std::string CompositorSession::LastErrors() const
{
    // No compositor was started, or EndCompositor has already ended it.
    if (!compositor_)
        return {};
    return LastOf(compositor_->Errors());
}

// Looks once without waiting, so a window still coming up has to be awaited with XWindowShown
// first.
bool CompositorSession::XWindowImage(const std::string& name, ScreenImage& image, std::string& why)
{
    std::string id;
    if (RunTool({ ZU5_XDOTOOL, "search", "--onlyvisible", "--name", "^" + name + "$" }, Environment(true), id) != 0
        || id.empty()) {
        why = "no window named " + name;
        return false;
    }
    // xdotool prints one id a line and the first is taken: "4194307\n6291459\n" gives 4194307.
    return TakeImage(xDisplay_, xAuthority_, std::stoul(id.substr(0, id.find('\n'))), image, why);
}
