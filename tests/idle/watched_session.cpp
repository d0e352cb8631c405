// The idle watcher as the tests run it.
#include "tests/idle/watched_session.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/linux/test_times.h"
#include "tests/linux/tested_program.h"

using namespace std::chrono_literals;

// Runs the idle watcher against a private session bus and observes it from outside, through its
// standard error and the process table. The waits for text, for a saver, for no saver and for the
// bus socket all go through WaitUntil, which polls a condition. Savers are found as live children
// of the watcher's process, read from /proc by ReadStat. A SessionBus must be Ready before its
// address is of use, and must outlive the programs that connect to it.
std::string WatcherProgram()
{
    const std::string& zu5 = Zu5Program();
    return zu5.substr(0, zu5.rfind('/') + 1) + "zu5-idle";
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline)
{
    // The condition is tested before the clock, so it gets one look even when the deadline has
    // already passed.
    for (;;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(50ms);
    }
}

namespace {

// The parent and the state of the process `id`, from /proc; false where it is gone.
bool ReadStat(pid_t id, pid_t& parent, char& state)
{
    const int file = open(("/proc/" + std::to_string(id) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    char buffer[1024];
    const ssize_t length = read(file, buffer, sizeof buffer - 1);
    close(file);
    if (length <= 0)
        return false;
    const std::string text(buffer, static_cast<std::size_t>(length));
    // The name, in parentheses, may hold spaces and parentheses itself: the fields follow the last one.
    const std::size_t end = text.rfind(')');
    if (end == std::string::npos)
        return false;
    // After the name come the state and then the parent: "12 (a) b) S 7" leaves " S 7", so state
    // is 'S' and parent 7.
    std::istringstream fields(text.substr(end + 1));
    long parentId = 0;
    if (!(fields >> state >> parentId))
        return false;
    parent = static_cast<pid_t>(parentId);
    return true;
}

} // namespace

std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    for (pid_t id : RunningProcesses()) {
        pid_t itsParent = 0;
        char state = 0;
        // A process may end between the listing and this read; ReadStat then fails and it is
        // passed over. A zombie has ended too, though its entry stays until its parent waits for
        // it.
        if (ReadStat(id, itsParent, state) && itsParent == parent && state != 'Z')
            children.push_back(id);
    }
    return children;
}

bool Gone(pid_t id)
{
    pid_t parent = 0;
    char state = 0;
    return !ReadStat(id, parent, state) || state == 'Z';
}

SessionBus::SessionBus()
{
    char folder[] = "/tmp/zu5-idle-bus.XXXXXX";
    // mkdtemp writes the name it chose over the X's, so the array must be writable.
    if (mkdtemp(folder) == nullptr) {
        problem_ = "no folder for the bus";
        return;
    }
    // Set only once the folder exists, so the destructor never removes a folder that was not made.
    folder_ = folder;
    const std::string socket = folder_ + "/bus";
    address_ = "unix:path=" + socket;
    // With --nofork the daemon stays the very process started here instead of leaving a detached
    // one behind.
    daemon_ = std::make_unique<ChildProcess>(
        std::vector<std::string> { ZU5_DBUS_DAEMON, "--session", "--nofork", "--address=" + address_ },
        EnvironmentChanges {});
    // The socket file's appearance is the sign that the daemon has come up; clients started
    // earlier would find nothing to connect to.
    if (!WaitUntil([&] { return access(socket.c_str(), F_OK) == 0; }, std::chrono::steady_clock::now() + 10s))
        problem_ = "dbus-daemon made no socket in 10 s: " + daemon_->Errors();
}

SessionBus::~SessionBus()
{
    // The daemon goes first, as its socket lies in the folder removed next.
    daemon_.reset();
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

Folder::Folder()
{
    char folder[] = "/tmp/zu5-idle-test.XXXXXX";
    if (mkdtemp(folder) != nullptr)
        path_ = folder;
}

Folder::~Folder()
{
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

bool Folder::Holds(const std::string& name, const std::string& text)
{
    const std::string file = path_ + "/" + name;
    {
        // The inner block closes the file before it is made executable: Linux refuses to execute a
        // program file that is still open for writing.
        std::ofstream out(file);
        out << text;
        if (!out)
            return false;
    }
    return chmod(file.c_str(), 0755) == 0;
}

bool Folder::HoldsACopyOf(const std::string& program, const std::string& name)
{
    std::error_code error;
    std::filesystem::copy_file(program, path_ + "/" + name, error);
    return !error && chmod((path_ + "/" + name).c_str(), 0755) == 0;
}

namespace {

EnvironmentChanges WithProgramsOwn(EnvironmentChanges changes)
{
    for (auto& change : ProgramEnvironment())
        changes.push_back(change);
    return changes;
}

} // namespace

Watcher::Watcher(const std::string& minutes, const EnvironmentChanges& environment)
    : process_({ WatcherProgram(), minutes }, WithProgramsOwn(environment))
{
}

bool Watcher::Says(const std::string& text)
{
    return WaitUntil([&] { return process_.Errors().find(text) != std::string::npos; },
        std::chrono::steady_clock::now() + sceneShowingTime);
}

std::optional<pid_t> Watcher::WaitForSaver(std::chrono::steady_clock::time_point deadline)
{
    std::optional<pid_t> saver;
    // The result can be dropped, because saver stays empty exactly when the deadline passes
    // without a child.
    WaitUntil(
        [&] {
            const std::vector<pid_t> children = ChildrenOf(process_.Id());
            if (!children.empty())
                saver = children.front();
            return saver.has_value();
        },
        deadline);
    return saver;
}

bool Watcher::WaitForNoSaver(std::chrono::steady_clock::time_point deadline)
{
    // True at once if no saver has started yet, so to see one end, call WaitForSaver first.
    return WaitUntil([&] { return ChildrenOf(process_.Id()).empty(); }, deadline);
}

std::optional<int> Watcher::End()
{
    // The signal reaches the watcher alone, not the zu5 it started; whether that one ended too is
    // for Gone to tell.
    kill(process_.Id(), SIGTERM);
    return process_.WaitForExit(endingTimeout + endingTimeout);
}
