// The session's org.freedesktop.ScreenSaver where no desktop serves it: video players, browsers and call programs ask
// it not to start the saver (Inhibit) until they say otherwise (UnInhibit) or leave the bus.
#ifndef ZU5_IDLE_SCREEN_SAVER_SERVICE_H
#define ZU5_IDLE_SCREEN_SAVER_SERVICE_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <systemd/sd-bus.h>

namespace idle {

class SessionBus;

class ScreenSaverService {
public:
    // Takes the name on `bus` where nobody owns it; null where somebody does (the desktop), or with `why` where the
    // bus refuses it.
    static std::unique_ptr<ScreenSaverService> Take(SessionBus& bus, std::string& why);
    ~ScreenSaverService();
    ScreenSaverService(const ScreenSaverService&) = delete;
    ScreenSaverService& operator=(const ScreenSaverService&) = delete;

    // The first inhibitor still held, as "application: reason"; empty where none is.
    std::string Inhibitor() const;
    // Told when the last inhibitor is let go.
    std::function<void()> released;

private:
    struct Hold {
        std::uint32_t cookie;
        std::string caller;
        std::string application;
        std::string reason;
    };

    explicit ScreenSaverService(SessionBus& bus) : bus_(bus) { }
    static int Called(sd_bus_message* message, void* self, sd_bus_error* error);
    static int OwnerChanged(sd_bus_message* message, void* self, sd_bus_error* error);
    // Drops the holds for which `drop` says so, telling `released` when that lets the last go.
    void Drop(const std::function<bool(const Hold&)>& drop);

    SessionBus& bus_;
    std::vector<sd_bus_slot*> slots_;
    std::vector<Hold> holds_;
    std::uint32_t lastCookie_ = 0;
};

} // namespace idle

#endif
