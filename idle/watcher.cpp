// The watch's one wait, over the signals, the desktop's connections and the look at a hold, and its states: waiting
// for the idle time, held off (an inhibitor, a lock), the saver running, and after a run until the next input, so
// that a saver that ended by itself (an error, a signal from elsewhere) is not started again at once, for ever.
#include "idle/watcher.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

extern char** environ;

namespace idle {

namespace {

using namespace std::chrono_literals;

// The watcher that runs, for an end found in a library's callback.
Watcher* current = nullptr;

// How long a saver asked to end may take to give the screen back before it is killed.
constexpr auto saverEndTime = 5s;
// While held, how often a hold that says nothing when it ends (the desktop's inhibitors, a lock) is looked at again:
// the idle time, within these bounds.
constexpr auto shortestHoldLook = 1s;
constexpr auto longestHoldLook = 30s;

sigset_t TakenSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : { SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD })
        sigaddset(&set, signal);
    return set;
}

// How `status` (waitpid's) ended the saver, where that was not a plain end.
std::optional<std::string> Failure(int status)
{
    if (WIFEXITED(status)) {
        if (WEXITSTATUS(status) == 0)
            return std::nullopt;
        return "ended with exit code " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status))
        return std::string("was ended by signal ") + std::to_string(WTERMSIG(status)) + " ("
            + sigdescr_np(WTERMSIG(status)) + ")";
    return "ended";
}

} // namespace

void BlockQuitSignals()
{
    const sigset_t set = TakenSignals();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

Watcher::Watcher(IdleSource& source, SaverHolds& holds, std::vector<Waitable*> waits, std::string saver,
    std::chrono::milliseconds idleTime)
    : source_(source), holds_(holds), waits_(std::move(waits)), saver_(std::move(saver)), idleTime_(idleTime)
{
    const sigset_t set = TakenSignals();
    signals_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    source_.idled = [this] { news_.push_back(true); };
    source_.resumed = [this] { news_.push_back(false); };
    current = this;
}

Watcher::~Watcher()
{
    current = nullptr;
    source_.idled = nullptr;
    source_.resumed = nullptr;
    if (signals_ >= 0)
        close(signals_);
}

int Watcher::Run()
{
    if (signals_ < 0) {
        std::fprintf(stderr, "zu5-idle: cannot take the signals: %s\n", std::strerror(errno));
        return 1;
    }
    std::vector<pollfd> waited;
    for (;;) {
        waited.clear();
        waited.push_back({ signals_, POLLIN, 0 });
        std::optional<Clock::time_point> due;
        auto sooner = [&](std::optional<Clock::time_point> time) {
            if (time && (!due || *time < *due))
                due = time;
        };
        for (Waitable* wait : waits_) {
            const short events = wait->Prepare();
            waited.push_back({ wait->Descriptor(), events, 0 });
            sooner(wait->Due());
        }
        if (state_ == State::held)
            sooner(nextHoldLook_);
        int timeout = -1;
        if (due) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now());
            timeout = static_cast<int>(std::clamp<long long>(left.count(), 0, 24 * 3600 * 1000));
        }
        if (poll(waited.data(), waited.size(), timeout) < 0 && errno != EINTR) {
            std::fprintf(stderr, "zu5-idle: the wait failed: %s\n", std::strerror(errno));
            EndSaver();
            return 1;
        }
        for (std::size_t each = 0; each < waits_.size(); ++each) {
            if (!waits_[each]->Serve(waited[each + 1].revents)) {
                EndSaver();
                return 2;
            }
        }
        for (std::size_t each = 0; each < news_.size(); ++each) {
            // An idle report with input after it in the same read is over already: the user is back.
            if (news_[each] && std::find(news_.begin() + each, news_.end(), false) == news_.end())
                Idled();
            else if (!news_[each])
                Resumed();
        }
        news_.clear();
        if (state_ == State::held && Clock::now() >= nextHoldLook_)
            LookAtHold(false);
        if (!HandleSignals()) {
            EndSaver();
            return 0;
        }
    }
}

void Watcher::HoldReleased()
{
    if (state_ == State::held)
        LookAtHold(true);
}

void Watcher::Idled()
{
    if (state_ != State::waiting)
        return;
    const std::string hold = holds_.Held();
    if (hold.empty()) {
        Start();
        return;
    }
    state_ = State::held;
    freeSinceKnown_ = false;
    Hold(hold);
}

void Watcher::Resumed()
{
    // Input after a run arms the watch again; input while held starts the count afresh, from the source's next
    // report. While the saver runs, the saver itself ends on it.
    if (state_ == State::held || state_ == State::afterRun) {
        state_ = State::waiting;
        lastHold_.clear();
    }
}

void Watcher::Hold(const std::string& hold)
{
    if (hold != lastHold_)
        std::fprintf(stderr, "zu5-idle: not starting zu5: %s\n", hold.c_str());
    lastHold_ = hold;
    nextHoldLook_ = Clock::now() + std::clamp<Clock::duration>(idleTime_, shortestHoldLook, longestHoldLook);
}

void Watcher::LookAtHold(bool released)
{
    const Clock::time_point now = Clock::now();
    const std::string hold = holds_.Held();
    if (!hold.empty()) {
        freeSinceKnown_ = false;
        Hold(hold);
        return;
    }
    // The idle time is counted again from the hold's end, as if it had been input.
    if (!freeSinceKnown_ || released) {
        freeSinceKnown_ = true;
        freeSince_ = now;
        lastHold_.clear();
    }
    if (now - freeSince_ < idleTime_) {
        nextHoldLook_ = freeSince_ + idleTime_;
        return;
    }
    Start();
}

void Watcher::Start()
{
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    const sigset_t taken = TakenSignals();
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &taken);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char saverArgument[] = "/s";
    char* const arguments[] = { saver_.data(), saverArgument, nullptr };
    pid_t started = -1;
    const int failed = posix_spawn(&started, saver_.c_str(), nullptr, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        std::fprintf(stderr, "zu5-idle: cannot start %s: %s\n", saver_.c_str(), std::strerror(failed));
        state_ = State::afterRun;
        return;
    }
    running_ = started;
    state_ = State::running;
    source_.SaverRunning(true);
}

bool Watcher::HandleSignals()
{
    signalfd_siginfo taken {};
    bool quit = false;
    while (read(signals_, &taken, sizeof taken) == static_cast<ssize_t>(sizeof taken)) {
        if (taken.ssi_signo != SIGCHLD)
            quit = true;
    }
    int status = 0;
    if (running_ > 0 && waitpid(running_, &status, WNOHANG) == running_) {
        running_ = -1;
        SaverEnded(status);
    }
    return !quit;
}

void Watcher::SaverEnded(int status)
{
    source_.SaverRunning(false);
    if (const std::optional<std::string> failure = Failure(status))
        std::fprintf(stderr, "zu5-idle: %s %s; it starts again after the next input and idle time\n",
            saver_.c_str(), failure->c_str());
    // The input that ended it may already have been told; where none has, the next one arms the watch.
    state_ = source_.Idle() ? State::afterRun : State::waiting;
}

void Watcher::EndSaver()
{
    if (running_ <= 0)
        return;
    kill(running_, SIGTERM);
    const Clock::time_point deadline = Clock::now() + saverEndTime;
    int status = 0;
    while (waitpid(running_, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            kill(running_, SIGKILL);
            waitpid(running_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    running_ = -1;
}

void EndSaverAndExit(int code)
{
    if (current != nullptr)
        current->EndSaver();
    std::fflush(stderr);
    _exit(code);
}

} // namespace idle
