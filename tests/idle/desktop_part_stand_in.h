// A stand-in for a part of the desktop that the idle watcher asks and that cannot run here: logind's session (its
// LockedHint), or a desktop's own screen saver (its GetActive). It owns a name on a bus and answers yes or no, as
// told, from a thread of its own.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include <systemd/sd-bus.h>

class DesktopPartStandIn {
public:
    // Owns `name` on the bus at `address` and answers the property or method `member` of `interface` at `path` with
    // `answer`, until changed.
    DesktopPartStandIn(const std::string& address, const std::string& name, const std::string& path,
        const std::string& interface, const std::string& member, bool answer);
    ~DesktopPartStandIn();
    DesktopPartStandIn(const DesktopPartStandIn&) = delete;
    DesktopPartStandIn& operator=(const DesktopPartStandIn&) = delete;

    bool Ready() const { return problem_.empty(); }
    const std::string& Problem() const { return problem_; }
    void Answer(bool answer) { answer_ = answer; }

private:
    static int Called(sd_bus_message* message, void* self, sd_bus_error* error);
    void Serve();

    sd_bus* bus_ = nullptr;
    std::string interface_;
    std::string member_;
    std::atomic<bool> answer_;
    std::atomic<bool> stop_ { false };
    std::thread server_;
    std::string problem_;
};
