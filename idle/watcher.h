// The watch itself: the saver started once the user has been idle for the time and nothing holds it off, waited
// for, and the watch armed again at the next input.
#ifndef ZU5_IDLE_WATCHER_H
#define ZU5_IDLE_WATCHER_H

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "idle/idle_source.h"
#include "idle/saver_holds.h"
#include "idle/waitable.h"

namespace idle {

class Watcher {
public:
    // Starts `saver` with /s from `source`'s reports, asking `holds` first; `waits` are the connections to serve
    // (the source's among them). The quit signals must be blocked already (BlockQuitSignals).
    Watcher(IdleSource& source, SaverHolds& holds, std::vector<Waitable*> waits, std::string saver,
        std::chrono::milliseconds idleTime);
    ~Watcher();
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    // Watches until a quit signal (0) or a connection's end (2), ending a saver still running first.
    int Run();
    // Called when an inhibitor or a lock that held the saver off lets go.
    void HoldReleased();
    // Ends a saver still running, asking first, killing it after a while.
    void EndSaver();

private:
    enum class State { waiting, held, running, afterRun };

    void Idled();
    void Resumed();
    // Says once what holds the saver off, and when to look again.
    void Hold(const std::string& hold);
    // Looks whether the hold is gone (at once where `released` says it let go), and starts the saver once the idle
    // time has passed since.
    void LookAtHold(bool released);
    void Start();
    // Handles the signals that came: the saver's end, or a quit.
    bool HandleSignals();
    void SaverEnded(int status);

    IdleSource& source_;
    SaverHolds& holds_;
    std::vector<Waitable*> waits_;
    std::string saver_;
    std::chrono::milliseconds idleTime_;
    State state_ = State::waiting;
    pid_t running_ = -1;
    int signals_ = -1;
    // While held: when to look again whether the hold is gone, and since when none has been seen.
    Clock::time_point nextHoldLook_;
    Clock::time_point freeSince_;
    bool freeSinceKnown_ = false;
    std::string lastHold_;
    // The source's reports since the last wait, in order: true for idle, false for input.
    std::vector<bool> news_;
};

// Blocks the signals the watcher takes through its wait, before any thread or connection exists.
void BlockQuitSignals();
// For a connection's end found inside a library's callback (Xlib's): ends a saver the watcher runs, then the process
// with `code`.
[[noreturn]] void EndSaverAndExit(int code);

} // namespace idle

#endif
