// The session's holds on the saver, asked of whoever keeps them: the watcher's own inhibitors, GNOME's session
// manager, the desktop's org.freedesktop.ScreenSaver and power manager, and logind's lock of the session.
#include "idle/saver_holds.h"

#include <systemd/sd-bus.h>

#include <cstdint>

#include "idle/screen_saver_service.h"
#include "idle/session_bus.h"

namespace idle {

namespace {

// GNOME session manager's flag for an inhibitor of the session becoming idle.
constexpr std::uint32_t inhibitIdle = 8;

// The yes-or-no answer of a method taking `signature`'s argument, or of a property where `method` is null; false
// where nobody answers.
bool AskYesOrNo(sd_bus* bus, const char* service, const char* path, const char* interface, const char* member,
    bool property, std::uint32_t argument = 0)
{
    sd_bus_error error {};
    sd_bus_message* reply = nullptr;
    int asked = 0;
    if (property)
        asked = sd_bus_get_property(bus, service, path, interface, member, &error, &reply, "b");
    else if (argument != 0)
        asked = sd_bus_call_method(bus, service, path, interface, member, &error, &reply, "u", argument);
    else
        asked = sd_bus_call_method(bus, service, path, interface, member, &error, &reply, "");
    int yes = 0;
    if (asked >= 0 && sd_bus_message_read(reply, "b", &yes) < 0)
        yes = 0;
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return yes != 0;
}

// Whether logind says this process's session is locked; false where no logind answers.
bool SessionLocked()
{
    sd_bus* system = nullptr;
    if (sd_bus_open_system(&system) < 0)
        return false;
    sd_bus_set_method_call_timeout(system, 2'000'000);
    const bool locked = AskYesOrNo(system, "org.freedesktop.login1", "/org/freedesktop/login1/session/auto",
        "org.freedesktop.login1.Session", "LockedHint", true);
    sd_bus_flush_close_unref(system);
    return locked;
}

} // namespace

std::string SaverHolds::Held()
{
    if (ours_ != nullptr) {
        const std::string inhibitor = ours_->Inhibitor();
        if (!inhibitor.empty())
            return "an inhibitor holds it off (" + inhibitor + ")";
    }
    if (bus_ != nullptr) {
        sd_bus* bus = bus_->Bus();
        if (bus_->HasOwner("org.gnome.SessionManager")
            && AskYesOrNo(bus, "org.gnome.SessionManager", "/org/gnome/SessionManager", "org.gnome.SessionManager",
                "IsInhibited", false, inhibitIdle))
            return "an inhibitor of GNOME's session holds it off";
        if (ours_ == nullptr && bus_->HasOwner("org.freedesktop.PowerManagement")
            && AskYesOrNo(bus, "org.freedesktop.PowerManagement", "/org/freedesktop/PowerManagement/Inhibit",
                "org.freedesktop.PowerManagement.Inhibit", "HasInhibit", false))
            return "an inhibitor of the desktop's power manager holds it off";
        if (bus_->HasOwner("org.gnome.ScreenSaver")
            && AskYesOrNo(bus, "org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver",
                "GetActive", false))
            return "GNOME's own screen shield is up";
        if (ours_ == nullptr && bus_->HasOwner("org.freedesktop.ScreenSaver")
            && AskYesOrNo(bus, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                "org.freedesktop.ScreenSaver", "GetActive", false))
            return "the desktop's own screen saver is active";
    }
    if (SessionLocked())
        return "the session is locked";
    return {};
}

std::string SaverHolds::Asked()
{
    std::string asked;
    auto add = [&](const char* part) { asked += (asked.empty() ? "" : ", ") + std::string(part); };
    if (ours_ != nullptr)
        add("its own org.freedesktop.ScreenSaver's inhibitors");
    if (bus_ != nullptr) {
        if (bus_->HasOwner("org.gnome.SessionManager"))
            add("GNOME's session manager");
        if (ours_ == nullptr && bus_->HasOwner("org.freedesktop.ScreenSaver"))
            add("the desktop's org.freedesktop.ScreenSaver");
        if (ours_ == nullptr && bus_->HasOwner("org.freedesktop.PowerManagement"))
            add("the desktop's power manager");
    }
    add("logind's lock of the session");
    return asked;
}

} // namespace idle
