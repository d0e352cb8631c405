// org.freedesktop.ScreenSaver's inhibitors, served on the session bus: each hold is the caller's until it lets go or
// leaves the bus, so that a player that crashes during a film does not keep the saver off for ever.
#include "idle/screen_saver_service.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "idle/session_bus.h"

namespace idle {

namespace {

constexpr const char* serviceName = "org.freedesktop.ScreenSaver";
// Browsers ask at the first path, some older players at the second.
constexpr const char* servicePaths[] = { "/org/freedesktop/ScreenSaver", "/ScreenSaver" };

} // namespace

std::unique_ptr<ScreenSaverService> ScreenSaverService::Take(SessionBus& bus, std::string& why)
{
    std::unique_ptr<ScreenSaverService> service(new ScreenSaverService(bus));
    for (const char* path : servicePaths) {
        sd_bus_slot* slot = nullptr;
        if (sd_bus_add_object(bus.Bus(), &slot, path, Called, service.get()) < 0) {
            why = "cannot serve " + std::string(path);
            return nullptr;
        }
        service->slots_.push_back(slot);
    }
    // Every caller that leaves the bus is told, whatever its name: its unique name's owner changes to none.
    sd_bus_slot* slot = nullptr;
    if (sd_bus_match_signal(bus.Bus(), &slot, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "NameOwnerChanged", OwnerChanged, service.get())
        < 0) {
        why = "cannot follow the bus's callers";
        return nullptr;
    }
    service->slots_.push_back(slot);
    // Without queueing: a desktop that owns the name keeps it, and answers its callers itself.
    const int requested = sd_bus_request_name(bus.Bus(), serviceName, 0);
    if (requested == -EEXIST || requested == -EALREADY)
        return nullptr;
    if (requested < 0) {
        why = std::strerror(-requested);
        return nullptr;
    }
    return service;
}

ScreenSaverService::~ScreenSaverService()
{
    sd_bus_release_name(bus_.Bus(), serviceName);
    for (sd_bus_slot* slot : slots_)
        sd_bus_slot_unref(slot);
}

std::string ScreenSaverService::Inhibitor() const
{
    if (holds_.empty())
        return {};
    return holds_.front().application + ": " + holds_.front().reason;
}

int ScreenSaverService::Called(sd_bus_message* message, void* self, sd_bus_error* error)
{
    auto& service = *static_cast<ScreenSaverService*>(self);
    if (sd_bus_message_is_method_call(message, serviceName, "Inhibit")) {
        const char* application = nullptr;
        const char* reason = nullptr;
        if (sd_bus_message_read(message, "ss", &application, &reason) < 0)
            return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "Inhibit takes an application and a reason");
        const char* caller = sd_bus_message_get_sender(message);
        if (caller == nullptr)
            return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED, "only a caller on the bus may inhibit");
        // Cookies are never 0, which some callers take for a failure.
        if (++service.lastCookie_ == 0)
            ++service.lastCookie_;
        service.holds_.push_back({ service.lastCookie_, caller, application, reason });
        return sd_bus_reply_method_return(message, "u", service.lastCookie_);
    }
    if (sd_bus_message_is_method_call(message, serviceName, "UnInhibit")) {
        std::uint32_t cookie = 0;
        if (sd_bus_message_read(message, "u", &cookie) < 0)
            return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "UnInhibit takes a cookie");
        const char* caller = sd_bus_message_get_sender(message);
        const std::string by = caller != nullptr ? caller : "";
        // Only the caller that holds a cookie lets it go.
        service.Drop([&](const Hold& hold) { return hold.cookie == cookie && hold.caller == by; });
        return sd_bus_reply_method_return(message, "");
    }
    return 0;
}

int ScreenSaverService::OwnerChanged(sd_bus_message* message, void* self, sd_bus_error*)
{
    const char* name = nullptr;
    const char* before = nullptr;
    const char* after = nullptr;
    if (sd_bus_message_read(message, "sss", &name, &before, &after) < 0 || name == nullptr || name[0] != ':'
        || (after != nullptr && after[0] != '\0'))
        return 0;
    const std::string gone = name;
    static_cast<ScreenSaverService*>(self)->Drop([&](const Hold& hold) { return hold.caller == gone; });
    return 0;
}

void ScreenSaverService::Drop(const std::function<bool(const Hold&)>& drop)
{
    const bool held = !holds_.empty();
    holds_.erase(std::remove_if(holds_.begin(), holds_.end(), drop), holds_.end());
    if (held && holds_.empty() && released)
        released();
}

} // namespace idle
