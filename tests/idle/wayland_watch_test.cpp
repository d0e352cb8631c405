// zu5-idle on headless sway, kwin and mutter, each through what it offers (org_kde_kwin_idle, ext_idle_notifier_v1,
// GNOME's idle monitor on the session's bus): zu5 starts once the idle time has passed and not before, input before
// it starts the count again, input after it ends zu5 and the watch arms again, round after round; a Wayland client's
// idle inhibitor holds it off while it shows; a second watcher, the compositor's end and a session without its bus.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/desktops/compositor_session.h"
#include "tests/desktops/kwin_session.h"
#include "tests/desktops/sway_session.h"
#include "tests/desktops/zu5_on_compositor.h"
#include "tests/idle/watched_session.h"
#include "tests/linux/child_process.h"
#include "tests/linux/test_times.h"
#include "tests/linux/tested_program.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// 3 s, in the minutes the watcher takes.
constexpr const char* idleMinutes = "0.05";
constexpr auto idleTime = 3s;
// Input this far into the idle time; no zu5 may come until this far into the one that was cut short.
constexpr auto inputAt = 2s;
constexpr auto heldOffThrough = 3500ms;
// The compositor's timer before its time by its own rounding, and the watcher's start of zu5 after it on a loaded
// machine.
constexpr auto earlyBy = 500ms;
constexpr auto startLate = 5s;
// How long the watcher gives zu5 to end before it kills it, and the watcher's own end after that.
constexpr auto watcherEndTime = 5s + endingTimeout;
constexpr std::uint32_t keysymA = 0x61;

enum class Compositor { sway, kwin, mutter };

void PrintTo(Compositor compositor, std::ostream* out)
{
    *out << (compositor == Compositor::sway ? "sway" : compositor == Compositor::kwin ? "kwin" : "mutter");
}

std::string Named(const testing::TestParamInfo<Compositor>& info)
{
    return info.param == Compositor::sway ? "Sway" : info.param == Compositor::kwin ? "Kwin" : "Mutter";
}

// `base` with each of `changes` in place of what it says of the same variable.
EnvironmentChanges With(EnvironmentChanges base, const EnvironmentChanges& changes)
{
    for (const auto& change : changes) {
        base.erase(std::remove_if(base.begin(), base.end(), [&](const auto& set) { return set.first == change.first; }),
            base.end());
        base.push_back(change);
    }
    return base;
}

// Whether process `id` runs a program named `name`: a zombie runs none.
bool Runs(pid_t id, const std::string& name = "zu5")
{
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/" + std::to_string(id) + "/exe", error);
    return !error && program.filename() == name;
}

// The children of `parent` that run zu5.
std::vector<pid_t> SaversOf(pid_t parent)
{
    std::vector<pid_t> found;
    for (pid_t id : RunningProcesses()) {
        std::ifstream stat("/proc/" + std::to_string(id) + "/stat");
        std::string line;
        std::getline(stat, line);
        // The command's name in parentheses may hold anything: the fields come after its last parenthesis.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(line.substr(close + 1));
        char state = 0;
        pid_t parentId = 0;
        if (fields >> state >> parentId && parentId == parent && Runs(id))
            found.push_back(id);
    }
    return found;
}

// The sockets that process `id` holds, by their inodes.
std::vector<std::string> SocketsOf(pid_t id)
{
    std::vector<std::string> sockets;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(id) + "/fd", error)) {
        std::error_code unread;
        const std::string target = std::filesystem::read_symlink(entry.path(), unread).string();
        if (!unread && target.rfind("socket:", 0) == 0)
            sockets.push_back(target);
    }
    std::sort(sockets.begin(), sockets.end());
    return sockets;
}

long long Milliseconds(Clock::duration time)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(time).count();
}

// The signals that process `id` blocks now, as its status gives them.
unsigned long long BlockedSignals(pid_t id)
{
    std::ifstream status("/proc/" + std::to_string(id) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigBlk:", 0) == 0)
            return std::stoull(line.substr(7), nullptr, 16);
    return 0;
}

// The processor time that process `id` has used so far, its own and the kernel's for it.
std::chrono::milliseconds ProcessorTime(pid_t id)
{
    std::ifstream stat("/proc/" + std::to_string(id) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return {};
    // utime and stime are the 14th and 15th fields; the 3rd, the state, is the first after the name.
    std::istringstream fields(line.substr(close + 1));
    std::string skipped;
    for (int field = 3; field < 14; ++field)
        fields >> skipped;
    long long user = 0;
    long long kernel = 0;
    fields >> user >> kernel;
    return std::chrono::milliseconds((user + kernel) * 1000 / sysconf(_SC_CLK_TCK));
}

// The zu5 that `watcher` started by `deadline`; none where it started none or the watcher ended.
std::optional<pid_t> WaitForSaver(ChildProcess& watcher, Clock::time_point deadline)
{
    do {
        const std::vector<pid_t> savers = SaversOf(watcher.Id());
        if (!savers.empty())
            return savers.front();
    } while (Clock::now() < deadline && !watcher.WaitForExit(50ms));
    return std::nullopt;
}

// That `watcher` runs and has started no zu5 until `until`.
testing::AssertionResult NoSaverUntil(ChildProcess& watcher, Clock::time_point until)
{
    if (const std::optional<pid_t> saver = WaitForSaver(watcher, until))
        return testing::AssertionFailure()
            << "zu5 started " << Milliseconds(until - Clock::now()) << " ms before its time";
    if (const std::optional<int> code = watcher.WaitForExit(0ms))
        return testing::AssertionFailure() << "the watcher ended with " << *code << ": " << LastOf(watcher.Errors());
    return testing::AssertionSuccess();
}

// When `text` was first seen in what `watcher` wrote on standard error, by `deadline`.
std::optional<Clock::time_point> WaitForLine(ChildProcess& watcher, const std::string& text, Clock::time_point deadline)
{
    do {
        if (watcher.Errors().find(text) != std::string::npos)
            return Clock::now();
    } while (Clock::now() < deadline && !watcher.WaitForExit(20ms));
    if (watcher.Errors().find(text) != std::string::npos)
        return Clock::now();
    return std::nullopt;
}

// The value that `environment` gives `name`, empty where none.
std::string ValueIn(const EnvironmentChanges& environment, const std::string& name)
{
    for (const auto& [variable, value] : environment)
        if (variable == name)
            return value.value_or("");
    return {};
}

// A headless session of one compositor, as the watcher meets it.
class Desk {
public:
    virtual ~Desk() = default;
    virtual bool Ready() const = 0;
    virtual std::string Problem() const = 0;
    // The watcher, for the idle time, as a client of the session, its environment changed by `changes`.
    virtual std::unique_ptr<ChildProcess> StartWatcher(const EnvironmentChanges& changes = {}) = 0;
    // The inhibiting client: natively, with its protocol log on standard error, and on mutter on the session's bus,
    // where the watcher serves org.freedesktop.ScreenSaver.
    virtual std::unique_ptr<ChildProcess> StartInhibitor() = 0;
    // Whether `inhibitor` shows its window and holds its inhibitor.
    virtual bool Inhibits(ChildProcess& inhibitor) const
    {
        return inhibitor.Output().find("shown") != std::string::npos
            && inhibitor.Errors().find(".create_inhibitor(") != std::string::npos;
    }
    // The user's input: the pointer moved, each time somewhere else, or a key.
    virtual bool Move() = 0;
    virtual bool Key() = 0;
    // zu5, started by `watcher`, shows its picture (where the compositor shows a test none, has its window up by its
    // protocol log in the watcher's errors after `logFrom`).
    virtual testing::AssertionResult SaverShown(ChildProcess& watcher, std::size_t logFrom) = 0;
    virtual void EndCompositor() = 0;
    // Ends the session's bus, where it has one.
    virtual void EndBus() { }
    // What the session's clients have in their environment, with `x` Xwayland's display.
    virtual EnvironmentChanges Session(bool x = false) const = 0;
    // The first words of the line that names what is watched.
    virtual std::string Watching() const = 0;
};

// What a client of a session without its bus gets: a bus of this name has no socket.
EnvironmentChanges NoBus(const std::string& folder)
{
    return { { "DBUS_SESSION_BUS_ADDRESS", "unix:path=" + folder + "/no-bus-here" } };
}

// SDL natively, with no session bus for its inhibitor: it asks the compositor's.
EnvironmentChanges InhibitorEnvironment(EnvironmentChanges session, const std::string& folder)
{
    return With(
        With(std::move(session), NoBus(folder)), { { "SDL_VIDEODRIVER", "wayland" }, { "WAYLAND_DEBUG", "client" } });
}

class SwayDesk : public Desk {
public:
    SwayDesk()
        : session_(width, height)
    {
        if (!session_.Ready())
            return;
        // zu5-idle finds the copy of zu5 beside it.
        installed_ = !session_.Install(Zu5Program()).empty();
        idle_ = session_.Install(WatcherProgram());
        inhibitor_ = session_.Install(ZU5_IDLE_INHIBITOR);
        folder_ = std::filesystem::path(idle_).parent_path();
    }
    bool Ready() const override { return session_.Ready() && installed_ && !idle_.empty() && !inhibitor_.empty(); }
    std::string Problem() const override
    {
        return session_.Ready() ? "cannot install the programs" : session_.Problem();
    }
    std::unique_ptr<ChildProcess> StartWatcher(const EnvironmentChanges& changes) override
    {
        // sway's session has no bus.
        EnvironmentChanges environment = With(session_.Environment(false), ProgramEnvironment());
        environment = With(With(environment, { { "DBUS_SESSION_BUS_ADDRESS", std::nullopt } }), changes);
        return std::make_unique<ChildProcess>(session_.AsUser({ idle_, idleMinutes }), environment);
    }
    std::unique_ptr<ChildProcess> StartInhibitor() override
    {
        return std::make_unique<ChildProcess>(
            session_.AsUser({ inhibitor_ }), InhibitorEnvironment(session_.Environment(false), folder_));
    }
    bool Move() override
    {
        moves_ = (moves_ + 1) % 8;
        return session_.Input().Pointer(100 + 40 * moves_, 100 + 20 * moves_);
    }
    bool Key() override { return session_.Input().Tap(keysymA); }
    testing::AssertionResult SaverShown(ChildProcess& watcher, std::size_t) override
    {
        std::string why;
        if (session_.WaitForScene(watcher, why))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << why << "; the watcher's errors: " << LastOf(watcher.Errors());
    }
    void EndCompositor() override { session_.EndCompositor(); }
    EnvironmentChanges Session(bool x) const override { return session_.Environment(x); }
    std::string Watching() const override { return "zu5-idle: watching the Wayland compositor's org_kde_kwin_idle"; }

private:
    SwaySession session_;
    bool installed_ = false;
    std::string idle_;
    std::string inhibitor_;
    std::string folder_;
    int moves_ = 0;
};

class CompositorDesk : public Desk {
public:
    explicit CompositorDesk(Desktop desktop)
        : desktop_(desktop)
        , session_(Start(desktop, 1))
    {
        folder_
            = std::filesystem::path(session_->BusAddress().substr(session_->BusAddress().find('=') + 1)).parent_path();
    }
    bool Ready() const override { return session_->Ready(); }
    std::string Problem() const override { return session_->Problem(); }
    std::unique_ptr<ChildProcess> StartWatcher(const EnvironmentChanges& changes) override
    {
        // The session's own bus, as the desktop's programs have it; on mutter, which shows a test nothing of a
        // native client, zu5's protocol log tells whether its window is up.
        EnvironmentChanges environment = With(session_->Environment(false), ProgramEnvironment());
        environment = With(environment, { { "DBUS_SESSION_BUS_ADDRESS", session_->BusAddress() } });
        if (desktop_ == Desktop::mutter)
            environment = With(environment, { { "WAYLAND_DEBUG", "client" } });
        return std::make_unique<ChildProcess>(
            std::vector<std::string> { WatcherProgram(), idleMinutes }, With(environment, changes));
    }
    std::unique_ptr<ChildProcess> StartInhibitor() override
    {
        const EnvironmentChanges environment = desktop_ == Desktop::mutter
            ? With(session_->Environment(false),
                { { "DBUS_SESSION_BUS_ADDRESS", session_->BusAddress() }, { "SDL_VIDEODRIVER", "wayland" } })
            : InhibitorEnvironment(session_->Environment(false), folder_);
        return std::make_unique<ChildProcess>(std::vector<std::string> { ZU5_IDLE_INHIBITOR }, environment);
    }
    // SDL inhibits on the bus before it opens a window.
    bool Inhibits(ChildProcess& inhibitor) const override
    {
        return desktop_ == Desktop::mutter ? inhibitor.Output().find("shown") != std::string::npos
                                           : Desk::Inhibits(inhibitor);
    }
    bool Move() override
    {
        // Back and forth, so that the pointer stays where the test put it.
        moves_ = -moves_;
        return session_->Move(moves_, 0);
    }
    bool Key() override { return session_->Tap(evdev::a); }
    testing::AssertionResult SaverShown(ChildProcess& watcher, std::size_t logFrom) override
    {
        if (desktop_ == Desktop::kwin) {
            auto& kwin = static_cast<KwinSession&>(*session_);
            return SceneOnEveryMonitor(
                [&](ScreenImage& shot, std::string& why) { return kwin.Workspace(shot, why); }, watcher, 1);
        }
        const auto deadline = Clock::now() + sessionShowingTime;
        do {
            const std::string log = watcher.Errors().substr(logFrom);
            const std::size_t keyboard = log.find("wl_keyboard@");
            if (keyboard != std::string::npos && log.find(".enter(", keyboard) != std::string::npos)
                return testing::AssertionSuccess();
        } while (Clock::now() < deadline && !watcher.WaitForExit(100ms));
        return testing::AssertionFailure()
            << "zu5's protocol log shows no keyboard focus; the watcher's errors: " << LastOf(watcher.Errors());
    }
    void EndCompositor() override { session_->EndCompositor(); }
    void EndBus() override { session_->EndBus(); }
    EnvironmentChanges Session(bool x) const override { return session_->Environment(x); }
    std::string Watching() const override
    {
        return desktop_ == Desktop::kwin ? "zu5-idle: watching the Wayland compositor's ext_idle_notifier_v1"
                                         : "zu5-idle: watching GNOME's idle monitor (org.gnome.Mutter.IdleMonitor)";
    }
    const std::string& Folder() const { return folder_; }

private:
    Desktop desktop_;
    std::unique_ptr<CompositorSession> session_;
    std::string folder_;
    int moves_ = 20;
};

std::unique_ptr<Desk> Open(Compositor compositor)
{
    if (compositor == Compositor::sway)
        return std::make_unique<SwayDesk>();
    return std::make_unique<CompositorDesk>(compositor == Compositor::kwin ? Desktop::kwin : Desktop::mutter);
}

// Starts the watcher on `desk`, waits until it says what it watches, and moves the pointer: when it did. The idle time
// counts from that input everywhere. mutter counts from the user's last input even before the watch, and starts zu5 at
// once where that lies an idle time back: the pointer moves before the start too.
std::optional<Clock::time_point> Armed(Desk& desk, std::unique_ptr<ChildProcess>& watcher)
{
    if (!desk.Move())
        return std::nullopt;
    watcher = desk.StartWatcher();
    if (!watcher->Started() || !WaitForLine(*watcher, "zu5-idle: watching ", Clock::now() + sceneShowingTime)
        || !desk.Move())
        return std::nullopt;
    return Clock::now();
}

// What the watcher that Armed started said, for a failure's message.
std::string ErrorsOf(const std::unique_ptr<ChildProcess>& watcher)
{
    return watcher ? LastOf(watcher->Errors()) : "the pointer did not move before the start";
}

// Ends zu5 `saver` by keys, one each half second until it has the keyboard and ends: when the last was sent.
std::optional<Clock::time_point> EndedByKeys(Desk& desk, ChildProcess& watcher, pid_t saver)
{
    const auto deadline = Clock::now() + sessionShowingTime;
    while (Clock::now() < deadline) {
        if (!desk.Key())
            return std::nullopt;
        const auto sent = Clock::now();
        while (Runs(saver) && Clock::now() < sent + 500ms && !watcher.WaitForExit(20ms)) { }
        if (!Runs(saver))
            return sent;
    }
    return std::nullopt;
}

class IdleWatch : public testing::TestWithParam<Compositor> { };

TEST_P(IdleWatch, StartsZu5AfterTheIdleTimeRoundAfterRound)
{
    const std::unique_ptr<Desk> desk = Open(GetParam());
    ASSERT_TRUE(desk->Ready()) << desk->Problem();
    std::unique_ptr<ChildProcess> watcher;
    const std::optional<Clock::time_point> armed = Armed(*desk, watcher);
    ASSERT_TRUE(armed) << "no watch: " << ErrorsOf(watcher);
    EXPECT_NE(watcher->Errors().find(desk->Watching()), std::string::npos) << watcher->Errors();
    EXPECT_NE(watcher->Errors().find("/zu5 /s starts after 3 s without input"), std::string::npos) << watcher->Errors();

    Clock::time_point lastInput = *armed;
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(NoSaverUntil(*watcher, lastInput + inputAt));
        const auto input = Clock::now();
        ASSERT_TRUE(round % 2 == 1 ? desk->Move() : desk->Key());
        ASSERT_TRUE(NoSaverUntil(*watcher, lastInput + heldOffThrough)) << "the input did not start the count again";
        const std::size_t logFrom = watcher->Errors().size();
        const std::optional<pid_t> saver = WaitForSaver(*watcher, input + idleTime + startLate);
        ASSERT_TRUE(saver) << "no zu5 after the idle time; the watcher's errors: " << LastOf(watcher->Errors());
        EXPECT_GE(Milliseconds(Clock::now() - input), Milliseconds(idleTime - earlyBy)) << "zu5 came early";
        ASSERT_TRUE(desk->SaverShown(*watcher, logFrom));
        // None of the watcher's connections, nor its claim on the session, went to zu5 with it (what the test's own
        // process left open to both, its connection to wayvnc among them, is not the watcher's).
        std::vector<std::string> watcherOwn;
        std::vector<std::string> shared;
        const std::vector<std::string> watcherSockets = SocketsOf(watcher->Id());
        const std::vector<std::string> testSockets = SocketsOf(getpid());
        const std::vector<std::string> saverSockets = SocketsOf(*saver);
        std::set_difference(watcherSockets.begin(), watcherSockets.end(), testSockets.begin(), testSockets.end(),
            std::back_inserter(watcherOwn));
        std::set_intersection(
            watcherOwn.begin(), watcherOwn.end(), saverSockets.begin(), saverSockets.end(), std::back_inserter(shared));
        EXPECT_FALSE(watcherOwn.empty());
        EXPECT_EQ(shared, std::vector<std::string>()) << "zu5 holds sockets of its watcher";
        // Nor the signals that the watcher blocks for itself: zu5 must hear a quit signal from anyone.
        for (int signal : { SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD }) {
            EXPECT_EQ(BlockedSignals(*saver) >> (signal - 1) & 1, 0u) << "zu5 blocks " << sigabbrev_np(signal);
        }
        const std::optional<Clock::time_point> ended = EndedByKeys(*desk, *watcher, *saver);
        ASSERT_TRUE(ended) << "zu5 did not end on a key";
        ASSERT_EQ(watcher->WaitForExit(0ms), std::nullopt) << "the watcher ended with zu5: " << watcher->Errors();
        lastInput = *ended;
    }
    // It slept through its waits, as a watcher that polls or spins does not: a tenth of the time at most.
    EXPECT_LT(Milliseconds(ProcessorTime(watcher->Id())), Milliseconds(Clock::now() - *armed) / 10);
    // zu5 ended as a key ends it, each time: the watcher says so of any other end.
    EXPECT_EQ(watcher->Errors().find("it starts again after the next input"), std::string::npos)
        << LastOf(watcher->Errors());
}

INSTANTIATE_TEST_SUITE_P(
    Compositors, IdleWatch, testing::Values(Compositor::sway, Compositor::kwin, Compositor::mutter), Named);

// A zu5 that ends by itself (a crash, a signal from elsewhere) while the user is away is not started again until the
// user has come back and gone idle again: else a saver that cannot start would be started again every idle time.
TEST_P(IdleWatch, AfterAZu5ThatEndedByItselfWaitsForInput)
{
    const std::unique_ptr<Desk> desk = Open(GetParam());
    ASSERT_TRUE(desk->Ready()) << desk->Problem();
    std::unique_ptr<ChildProcess> watcher;
    const std::optional<Clock::time_point> armed = Armed(*desk, watcher);
    ASSERT_TRUE(armed) << "no watch: " << ErrorsOf(watcher);
    const std::size_t logFrom = watcher->Errors().size();
    const std::optional<pid_t> saver = WaitForSaver(*watcher, *armed + idleTime + startLate);
    ASSERT_TRUE(saver) << "no zu5 after the idle time; the watcher's errors: " << LastOf(watcher->Errors());
    ASSERT_TRUE(desk->SaverShown(*watcher, logFrom));
    kill(*saver, SIGKILL);
    ASSERT_TRUE(WaitForLine(*watcher,
        "zu5 was ended by signal 9 (Killed); it starts again after the next input and "
        "idle time\n",
        Clock::now() + endingTimeout))
        << LastOf(watcher->Errors());
    ASSERT_TRUE(NoSaverUntil(*watcher, Clock::now() + 2 * idleTime)) << "zu5 started again without input";
    ASSERT_TRUE(desk->Move());
    const auto input = Clock::now();
    ASSERT_TRUE(WaitForSaver(*watcher, input + idleTime + startLate)) << "no zu5 after the input and the idle time";
    EXPECT_GE(Milliseconds(Clock::now() - input), Milliseconds(idleTime - earlyBy)) << "zu5 came early";
}

// Each quit signal ends the watcher with 0 and the zu5 it started with it, and the session's claim goes with the
// watcher: the next one, started in the same session, watches.
TEST(QuitSignals, EndTheWatcherAndItsZu5)
{
    SwayDesk desk;
    ASSERT_TRUE(desk.Ready()) << desk.Problem();
    for (int signal : { SIGTERM, SIGINT, SIGHUP, SIGQUIT }) {
        SCOPED_TRACE(sigabbrev_np(signal));
        std::unique_ptr<ChildProcess> watcher;
        const std::optional<Clock::time_point> armed = Armed(desk, watcher);
        ASSERT_TRUE(armed) << "no watch: " << ErrorsOf(watcher);
        const std::size_t logFrom = watcher->Errors().size();
        const std::optional<pid_t> saver = WaitForSaver(*watcher, *armed + idleTime + startLate);
        ASSERT_TRUE(saver) << "no zu5 after the idle time; the watcher's errors: " << LastOf(watcher->Errors());
        ASSERT_TRUE(desk.SaverShown(*watcher, logFrom));
        kill(watcher->Id(), signal);
        EXPECT_EQ(watcher->WaitForExit(watcherEndTime), 0) << LastOf(watcher->Errors());
        EXPECT_FALSE(Runs(*saver)) << "zu5 outlived its watcher";
    }
}

// A second watcher in the session is refused, whichever name of the compositor's socket it is given, and the first
// goes on watching.
TEST_P(IdleWatch, RefusesASecondWatcher)
{
    const std::unique_ptr<Desk> desk = Open(GetParam());
    ASSERT_TRUE(desk->Ready()) << desk->Problem();
    std::unique_ptr<ChildProcess> first;
    const std::optional<Clock::time_point> armed = Armed(*desk, first);
    ASSERT_TRUE(armed) << "no watch: " << ErrorsOf(first);
    const EnvironmentChanges session = desk->Session();
    const std::string socket = ValueIn(session, "XDG_RUNTIME_DIR") + "/" + ValueIn(session, "WAYLAND_DISPLAY");
    for (const EnvironmentChanges& named :
        { EnvironmentChanges {}, EnvironmentChanges { { "WAYLAND_DISPLAY", socket } } }) {
        SCOPED_TRACE(named.empty() ? "the same WAYLAND_DISPLAY" : "WAYLAND_DISPLAY=" + socket);
        const std::unique_ptr<ChildProcess> second = desk->StartWatcher(named);
        ASSERT_TRUE(second->Started());
        EXPECT_EQ(second->WaitForExit(endingTimeout), 1) << second->Errors();
        EXPECT_NE(second->Errors().find("zu5-idle: already watching this session\n"), std::string::npos)
            << second->Errors();
    }
    EXPECT_TRUE(WaitForSaver(*first, *armed + idleTime + startLate))
        << "the first watcher stopped: " << first->Errors();
}

// An inhibitor on a shown surface, come while the watcher waits or there before it, or on the session's bus, holds zu5
// off as long as it lasts; the idle time counts again from its end.
struct Inhibition {
    const char* name;
    Compositor compositor;
    bool beforeTheWatcher;
};

void PrintTo(const Inhibition& each, std::ostream* out)
{
    *out << each.name;
}

class Inhibited : public testing::TestWithParam<Inhibition> { };

TEST_P(Inhibited, HoldsZu5OffWhileItShows)
{
    const Inhibition& each = GetParam();
    const std::unique_ptr<Desk> desk = Open(each.compositor);
    ASSERT_TRUE(desk->Ready()) << desk->Problem();
    std::unique_ptr<ChildProcess> watcher;
    if (!each.beforeTheWatcher) {
        ASSERT_TRUE(Armed(*desk, watcher)) << "no watch: " << ErrorsOf(watcher);
    }
    std::unique_ptr<ChildProcess> inhibitor = desk->StartInhibitor();
    ASSERT_TRUE(inhibitor->Started());
    // The pointer moves while the client comes up, so that no idle time passes before it inhibits.
    const auto deadline = Clock::now() + sessionShowingTime;
    bool inhibits = false;
    while (!inhibits && Clock::now() < deadline && !inhibitor->WaitForExit(0ms)) {
        ASSERT_TRUE(desk->Move());
        for (auto look = Clock::now() + 1s; !inhibits && Clock::now() < look && !inhibitor->WaitForExit(50ms);)
            inhibits = desk->Inhibits(*inhibitor);
    }
    ASSERT_TRUE(inhibits) << "the client made no idle inhibitor: " << LastOf(inhibitor->Errors());
    if (each.beforeTheWatcher) {
        ASSERT_TRUE(Armed(*desk, watcher)) << "no watch: " << ErrorsOf(watcher);
    }
    ASSERT_TRUE(desk->Move());
    ASSERT_TRUE(NoSaverUntil(*watcher, Clock::now() + 3 * idleTime)) << "zu5 started under the inhibitor";
    // An inhibitor on the bus is the watcher's own, which it names.
    if (each.compositor == Compositor::mutter) {
        EXPECT_NE(watcher->Errors().find("zu5-idle: not starting zu5: an inhibitor holds it off ("), std::string::npos)
            << LastOf(watcher->Errors());
    }

    inhibitor.reset();
    const auto released = Clock::now();
    const std::optional<pid_t> saver = WaitForSaver(*watcher, released + idleTime + startLate);
    ASSERT_TRUE(saver) << "no zu5 after the inhibitor's end; the watcher's errors: " << LastOf(watcher->Errors());
    EXPECT_GE(Milliseconds(Clock::now() - released), Milliseconds(idleTime - earlyBy)) << "zu5 came early";

    // The watcher ends on SIGTERM with 0, and ends the zu5 it started first.
    kill(watcher->Id(), SIGTERM);
    EXPECT_EQ(watcher->WaitForExit(watcherEndTime), 0) << watcher->Errors();
    EXPECT_FALSE(Runs(*saver)) << "zu5 outlived its watcher";
}

INSTANTIATE_TEST_SUITE_P(Cases, Inhibited,
    testing::Values(Inhibition { "SwayWhileWatching", Compositor::sway, false },
        Inhibition { "SwayBeforeTheWatcher", Compositor::sway, true },
        Inhibition { "KwinWhileWatching", Compositor::kwin, false },
        Inhibition { "KwinBeforeTheWatcher", Compositor::kwin, true },
        Inhibition { "MutterOnTheBusWhileWatching", Compositor::mutter, false }),
    [](const testing::TestParamInfo<Inhibition>& info) { return std::string(info.param.name); });

// The compositor or the session's bus goes away while the watcher waits, or while zu5 runs: the watcher ends with 2
// and says so, and nothing of it or of zu5 is left.
enum class Going { compositor, bus };

struct Gone {
    const char* name;
    Compositor compositor;
    Going going;
    bool saverRunning;
};

void PrintTo(const Gone& each, std::ostream* out)
{
    *out << each.name;
}

class SessionGone : public testing::TestWithParam<Gone> { };

TEST_P(SessionGone, EndsTheWatchWithTwo)
{
    const Gone& each = GetParam();
    const std::unique_ptr<Desk> desk = Open(each.compositor);
    ASSERT_TRUE(desk->Ready()) << desk->Problem();
    std::unique_ptr<ChildProcess> watcher;
    const std::optional<Clock::time_point> armed = Armed(*desk, watcher);
    ASSERT_TRUE(armed) << "no watch: " << ErrorsOf(watcher);
    std::optional<pid_t> saver;
    if (each.saverRunning) {
        const std::size_t logFrom = watcher->Errors().size();
        saver = WaitForSaver(*watcher, *armed + idleTime + startLate);
        ASSERT_TRUE(saver) << "no zu5 after the idle time; the watcher's errors: " << LastOf(watcher->Errors());
        ASSERT_TRUE(desk->SaverShown(*watcher, logFrom));
    }
    if (each.going == Going::compositor)
        desk->EndCompositor();
    else
        desk->EndBus();
    EXPECT_EQ(watcher->WaitForExit(watcherEndTime), 2) << LastOf(watcher->Errors());
    // A bus that shuts down lets its callers go one by one: on mutter the watcher may hear of the idle monitor's
    // leaving first.
    const std::string busGone = "zu5-idle: the session bus went away: ";
    const std::string monitorGone = "zu5-idle: the display went away: GNOME's idle monitor left the session bus\n";
    const std::string compositorGone = "zu5-idle: the display went away: the Wayland compositor at WAYLAND_DISPLAY=";
    std::vector<std::string> lines;
    if (each.compositor == Compositor::mutter)
        lines.push_back(monitorGone);
    if (each.going == Going::bus)
        lines.push_back(busGone);
    else if (each.compositor != Compositor::mutter)
        lines.push_back(compositorGone);
    const std::string errors = watcher->Errors();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return errors.find(line) != std::string::npos;
    })) << LastOf(errors);
    if (saver) {
        EXPECT_FALSE(Runs(*saver)) << "zu5 outlived its watcher";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SessionGone,
    testing::Values(Gone { "SwayWhileWaiting", Compositor::sway, Going::compositor, false },
        Gone { "SwayWhileZu5Runs", Compositor::sway, Going::compositor, true },
        Gone { "KwinWhileWaiting", Compositor::kwin, Going::compositor, false },
        Gone { "KwinWhileZu5Runs", Compositor::kwin, Going::compositor, true },
        Gone { "MutterWhileWaiting", Compositor::mutter, Going::compositor, false },
        Gone { "MutterWhileZu5Runs", Compositor::mutter, Going::compositor, true },
        Gone { "KwinBusWhileWaiting", Compositor::kwin, Going::bus, false },
        Gone { "MutterBusWhileZu5Runs", Compositor::mutter, Going::bus, true }),
    [](const testing::TestParamInfo<Gone>& info) { return std::string(info.param.name); });

// On mutter without its session's bus, where its idle monitor is, nothing tells the idle time: mutter offers no
// Wayland idle protocol, and the X server of its Xwayland, given or not, would hear only its X clients.
TEST(MutterWithoutItsBus, RefusesToWatch)
{
    CompositorDesk desk(Desktop::mutter);
    ASSERT_TRUE(desk.Ready()) << desk.Problem();
    const EnvironmentChanges withX = desk.Session(true);
    ASSERT_FALSE(ValueIn(withX, "DISPLAY").empty());
    for (const bool x : { false, true }) {
        SCOPED_TRACE(x ? "with Xwayland's DISPLAY" : "without DISPLAY");
        EnvironmentChanges changes = NoBus(desk.Folder());
        if (x)
            changes = With(
                changes, { { "DISPLAY", ValueIn(withX, "DISPLAY") }, { "XAUTHORITY", ValueIn(withX, "XAUTHORITY") } });
        const std::unique_ptr<ChildProcess> watcher = desk.StartWatcher(changes);
        ASSERT_TRUE(watcher->Started());
        EXPECT_EQ(watcher->WaitForExit(endingTimeout), 1) << watcher->Errors();
        const std::string errors = watcher->Errors();
        EXPECT_NE(errors.find("zu5-idle: the Wayland compositor at WAYLAND_DISPLAY="), std::string::npos) << errors;
        EXPECT_NE(errors.find(" tells no idle time: it offers neither ext_idle_notifier_v1 nor org_kde_kwin_idle, and "
                              "GNOME's idle monitor is not asked: no session bus answers ("),
            std::string::npos)
            << errors;
        EXPECT_EQ(errors.find("zu5-idle: watching"), std::string::npos) << errors;
    }
}

} // namespace
