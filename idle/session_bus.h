// The session's message bus, as one of the watcher's waits: what the desktop offers and what the programs of the
// session ask are both heard there.
#ifndef ZU5_IDLE_SESSION_BUS_H
#define ZU5_IDLE_SESSION_BUS_H

#include <memory>
#include <string>

#include "idle/waitable.h"

#include <systemd/sd-bus.h>

namespace idle {

class SessionBus : public Waitable {
public:
    // Connects to the session bus (DBUS_SESSION_BUS_ADDRESS, else the runtime directory's); null with `why`.
    static std::unique_ptr<SessionBus> Open(std::string& why);
    ~SessionBus() override;
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    sd_bus* Bus() const { return bus_; }
    // Whether a program of the session owns the well-known name `name` now.
    bool HasOwner(const char* name);
    // The unique name of the owner of `name`, empty where none owns it.
    std::string Owner(const char* name);
    // Ends the watch at the next serving, with `line` said: for a part of the desktop that went away.
    void EndWith(std::string line) { ending_ = std::move(line); }

    short Prepare() override;
    int Descriptor() const override;
    std::optional<Clock::time_point> Due() const override;
    bool Serve(short happened) override;

private:
    explicit SessionBus(sd_bus* bus) : bus_(bus) { }

    sd_bus* bus_;
    std::string ending_;
};

} // namespace idle

#endif
