// mutter's idle monitor: a watch that fires each time the seat has been idle for the watcher's time, and a one-off
// watch, asked after each, that fires at the next input. The watches go with this connection.
#include "idle/gnome_idle_monitor.h"

#include <systemd/sd-bus.h>

#include <cstring>

#include "idle/session_bus.h"

namespace idle {

namespace {

// Finds who owns the monitor's name, subscribes to two signals, then asks for the idle watch. From
// there `Fired` alternates between two states: the idle watch sets `idle_` and asks for the
// one-off watch, whose firing clears `idle_` again. The callbacks hold a raw pointer to the
// monitor, and its calls go through `bus_`, so the bus must outlive it.
constexpr const char* monitorName = "org.gnome.Mutter.IdleMonitor";
constexpr const char* monitorPath = "/org/gnome/Mutter/IdleMonitor/Core";

} // namespace

std::unique_ptr<GnomeIdleMonitor> GnomeIdleMonitor::Watch(SessionBus& bus, std::chrono::milliseconds idleTime,
    std::string& why)
{
    // An empty owner returns null with `why` untouched, which `main` reads as "not here, try the
    // next source"; a filled `why` makes it exit.
    const std::string owner = bus.Owner(monitorName);
    if (owner.empty())
        return nullptr;
    std::unique_ptr<GnomeIdleMonitor> monitor(new GnomeIdleMonitor(bus));
    // Only the monitor's own signals count: the owner's unique name, which no other program can take.
    if (sd_bus_match_signal(bus.Bus(), &monitor->fired_, owner.c_str(), monitorPath, monitorName, "WatchFired", Fired,
            monitor.get())
            < 0
        || sd_bus_match_signal(bus.Bus(), &monitor->ownerChanged_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
               "org.freedesktop.DBus", "NameOwnerChanged", OwnerChanged, monitor.get())
            < 0) {
        why = "cannot follow GNOME's idle monitor";
        return nullptr;
    }
    // Asked only once the signals are matched, so that a watch firing straight after the reply is
    // not missed.
    monitor->idleWatch_ = monitor->AddWatch("AddIdleWatch", static_cast<std::uint64_t>(idleTime.count()), why);
    if (monitor->idleWatch_ == 0)
        return nullptr;
    return monitor;
}

GnomeIdleMonitor::~GnomeIdleMonitor()
{
    // Dropping the slots removes the matches, so no callback reaches a destroyed monitor. A slot
    // still null, after a failed `Watch`, is ignored.
    sd_bus_slot_unref(fired_);
    sd_bus_slot_unref(ownerChanged_);
}

std::uint32_t GnomeIdleMonitor::AddWatch(const char* method, std::uint64_t milliseconds, std::string& why)
{
    sd_bus_error error {};
    sd_bus_message* reply = nullptr;
    // Zero selects the call without arguments, so an idle watch needs a nonzero time: 5 minutes
    // arrive here as 300000. "t" makes sd-bus read a 64-bit argument, which is why the parameter
    // is that wide.
    const int asked = milliseconds != 0
        ? sd_bus_call_method(bus_.Bus(), monitorName, monitorPath, monitorName, method, &error, &reply, "t", milliseconds)
        : sd_bus_call_method(bus_.Bus(), monitorName, monitorPath, monitorName, method, &error, &reply, "");
    std::uint32_t watch = 0;
    if (asked < 0 || sd_bus_message_read(reply, "u", &watch) < 0 || watch == 0)
        why = std::string("GNOME's idle monitor refused ") + method + ": "
            + (error.message != nullptr ? error.message : std::strerror(-asked));
    sd_bus_message_unref(reply);
    // Freed only after `why` has copied the message.
    sd_bus_error_free(&error);
    return watch;
}

int GnomeIdleMonitor::Fired(sd_bus_message* message, void* self, sd_bus_error*)
{
    auto& monitor = *static_cast<GnomeIdleMonitor*>(self);
    std::uint32_t watch = 0;
    if (sd_bus_message_read(message, "u", &watch) < 0)
        return 0;
    if (watch == monitor.idleWatch_ && !monitor.idle_) {
        monitor.idle_ = true;
        std::string why;
        // This call blocks inside the callback; signals that arrive meanwhile are queued, so
        // `activeWatch_` is set before its firing is handled.
        monitor.activeWatch_ = monitor.AddWatch("AddUserActiveWatch", 0, why);
        // Without the one-off watch nothing would clear `idle_`, and the resume would never be
        // told.
        if (monitor.activeWatch_ == 0)
            monitor.bus_.EndWith(why);
        monitor.TellIdled();
    } else if (watch != 0 && watch == monitor.activeWatch_) {
        monitor.activeWatch_ = 0;
        monitor.idle_ = false;
        monitor.TellResumed();
    }
    return 0;
}

int GnomeIdleMonitor::OwnerChanged(sd_bus_message* message, void* self, sd_bus_error*)
{
    const char* name = nullptr;
    const char* before = nullptr;
    const char* after = nullptr;
    // The match hears every name on the bus change hands; only this name left with no owner
    // counts.
    if (sd_bus_message_read(message, "sss", &name, &before, &after) >= 0 && name != nullptr
        && std::strcmp(name, monitorName) == 0 && (after == nullptr || after[0] == '\0'))
        static_cast<GnomeIdleMonitor*>(self)->bus_.EndWith(
            "the display went away: GNOME's idle monitor left the session bus");
    return 0;
}

} // namespace idle
