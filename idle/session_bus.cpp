// The session's message bus through sd-bus, served from the watcher's one wait.
#include "idle/session_bus.h"

#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <poll.h>

namespace idle {

namespace {

// A desktop that takes longer than this to answer one question is not answering.
constexpr std::uint64_t callTimeoutMicroseconds = 5'000'000;

} // namespace

std::unique_ptr<SessionBus> SessionBus::Open(std::string& why)
{
    sd_bus* bus = nullptr;
    const int opened = sd_bus_open_user(&bus);
    if (opened < 0) {
        // sd-bus's word for a session with no bus named and none in the runtime directory.
        why = opened == -ENOMEDIUM ? "DBUS_SESSION_BUS_ADDRESS is not set and the runtime directory has no bus"
                                   : std::strerror(-opened);
        return nullptr;
    }
    sd_bus_set_method_call_timeout(bus, callTimeoutMicroseconds);
    std::unique_ptr<SessionBus> session(new SessionBus(bus));
    // The connection is made in the background: the first question shows whether a bus answers at all.
    sd_bus_error error {};
    sd_bus_message* reply = nullptr;
    const int asked = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetId", &error, &reply, "");
    if (asked < 0) {
        why = error.message != nullptr ? error.message : std::strerror(-asked);
        sd_bus_error_free(&error);
        return nullptr;
    }
    sd_bus_message_unref(reply);
    return session;
}

SessionBus::~SessionBus()
{
    sd_bus_flush_close_unref(bus_);
}

bool SessionBus::HasOwner(const char* name)
{
    return !Owner(name).empty();
}

std::string SessionBus::Owner(const char* name)
{
    sd_bus_error error {};
    sd_bus_message* reply = nullptr;
    std::string owner;
    if (sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "GetNameOwner", &error, &reply, "s", name)
        >= 0) {
        const char* unique = nullptr;
        if (sd_bus_message_read(reply, "s", &unique) >= 0 && unique != nullptr)
            owner = unique;
        sd_bus_message_unref(reply);
    }
    sd_bus_error_free(&error);
    return owner;
}

short SessionBus::Prepare()
{
    sd_bus_flush(bus_);
    const int events = sd_bus_get_events(bus_);
    return static_cast<short>(events < 0 ? POLLIN : events);
}

int SessionBus::Descriptor() const
{
    return sd_bus_get_fd(bus_);
}

std::optional<Clock::time_point> SessionBus::Due() const
{
    std::uint64_t due = 0;
    if (sd_bus_get_timeout(bus_, &due) < 0 || due == UINT64_MAX)
        return std::nullopt;
    // sd-bus counts on the monotonic clock, as steady_clock does.
    return Clock::time_point(std::chrono::microseconds(due));
}

bool SessionBus::Serve(short)
{
    int served = 0;
    while (ending_.empty() && (served = sd_bus_process(bus_, nullptr)) > 0) {
    }
    if (!ending_.empty()) {
        std::fprintf(stderr, "zu5-idle: %s\n", ending_.c_str());
        return false;
    }
    if (served < 0) {
        std::fprintf(stderr, "zu5-idle: the session bus went away: %s\n", std::strerror(-served));
        return false;
    }
    return true;
}

} // namespace idle
