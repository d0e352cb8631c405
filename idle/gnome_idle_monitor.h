// GNOME's account of the user's input: mutter's idle monitor on the session bus, which sees every input of the seat,
// on Wayland as on X11.
#ifndef ZU5_IDLE_GNOME_IDLE_MONITOR_H
#define ZU5_IDLE_GNOME_IDLE_MONITOR_H

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "idle/idle_source.h"

#include <systemd/sd-bus.h>

namespace idle {

class SessionBus;

class GnomeIdleMonitor : public IdleSource {
public:
    // Watches for `idleTime` without input where mutter's idle monitor is on `bus`; null where it is not, or with
    // `why` where it refuses the watch.
    static std::unique_ptr<GnomeIdleMonitor> Watch(SessionBus& bus, std::chrono::milliseconds idleTime,
        std::string& why);
    ~GnomeIdleMonitor() override;

    std::string Name() const override { return "GNOME's idle monitor (org.gnome.Mutter.IdleMonitor)"; }
    bool Idle() const override { return idle_; }

private:
    explicit GnomeIdleMonitor(SessionBus& bus) : bus_(bus) { }
    static int Fired(sd_bus_message* message, void* self, sd_bus_error* error);
    static int OwnerChanged(sd_bus_message* message, void* self, sd_bus_error* error);
    // Asks for a watch by `method` ("AddIdleWatch" with the time, or "AddUserActiveWatch"); 0 where it is refused.
    std::uint32_t AddWatch(const char* method, std::uint64_t milliseconds, std::string& why);

    SessionBus& bus_;
    sd_bus_slot* fired_ = nullptr;
    sd_bus_slot* ownerChanged_ = nullptr;
    std::uint32_t idleWatch_ = 0;
    std::uint32_t activeWatch_ = 0;
    bool idle_ = false;
};

} // namespace idle

#endif
