// The compositor's idle notification, served from the watcher's one wait.
#include "idle/wayland_idle.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "idle-notify-client-protocol.h"

namespace idle {

// Connects to the compositor, asks it to report when the seat has been without input for the idle
// time, and turns its events into idle and resumed reports. Watch binds what the registry
// announces and sets up one notification, from either of two protocols whose callbacks all end in
// Became. After that each turn of the wait is a pair: Prepare announces a read on the display, and
// Serve completes or cancels it and then dispatches the events. The callbacks run inside these
// dispatches and the round trips of Watch, and get the watch object back through the listener's
// data pointer.
struct WaylandIdle::Listeners {
    static void Announced(void* self, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t)
    {
        auto& watch = *static_cast<WaylandIdle*>(self);
        // The null checks keep the first object of each kind: with several seats, only the first
        // one announced is watched.
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && watch.seat_ == nullptr)
            watch.seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0 && watch.notifier_ == nullptr)
            watch.notifier_ = static_cast<ext_idle_notifier_v1*>(
                wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
        else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0 && watch.kdeIdle_ == nullptr)
            watch.kdeIdle_
                = static_cast<org_kde_kwin_idle*>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
    }
    // libwayland needs a function for each event it delivers, so this one stays although nothing
    // is done with a withdrawal.
    static void Withdrawn(void*, wl_registry*, std::uint32_t) { }
    static void Idled(void* self, ext_idle_notification_v1*) { static_cast<WaylandIdle*>(self)->Became(true); }
    static void Resumed(void* self, ext_idle_notification_v1*) { static_cast<WaylandIdle*>(self)->Became(false); }
    static void KdeIdled(void* self, org_kde_kwin_idle_timeout*) { static_cast<WaylandIdle*>(self)->Became(true); }
    static void KdeResumed(void* self, org_kde_kwin_idle_timeout*) { static_cast<WaylandIdle*>(self)->Became(false); }

    // libwayland keeps the pointer to a listener instead of copying it, so the tables must outlive
    // the proxies, as static ones do.
    static constexpr wl_registry_listener registry { Announced, Withdrawn };
    static constexpr ext_idle_notification_v1_listener notification { Idled, Resumed };
    static constexpr org_kde_kwin_idle_timeout_listener kdeTimeout { KdeIdled, KdeResumed };
};

std::unique_ptr<WaylandIdle> WaylandIdle::Watch(std::chrono::milliseconds idleTime, Found& found)
{
    std::unique_ptr<WaylandIdle> watch(new WaylandIdle());
    watch->display_ = wl_display_connect(nullptr);
    if (watch->display_ == nullptr) {
        found = Found::noCompositor;
        return nullptr;
    }
    watch->registry_ = wl_display_get_registry(watch->display_);
    wl_registry_add_listener(watch->registry_, &Listeners::registry, watch.get());
    // The announcements arrive during this round trip; until it returns, the seat and both idle
    // interfaces are still null. An early return from here on leaves the cleaning up to the
    // destructor, which takes a half-built watch.
    if (wl_display_roundtrip(watch->display_) < 0) {
        found = Found::noCompositor;
        return nullptr;
    }
    if (watch->seat_ == nullptr || (watch->notifier_ == nullptr && watch->kdeIdle_ == nullptr)) {
        found = Found::noIdleProtocol;
        return nullptr;
    }
    // ReadWatchOptions refuses times above 32 bits of milliseconds, so a time from there is not
    // cut short here.
    const auto timeout = static_cast<std::uint32_t>(idleTime.count());
    // Where both protocols are offered, ext_idle_notifier_v1 is taken. The two requests take the
    // seat and the timeout in opposite order.
    if (watch->notifier_ != nullptr) {
        watch->notification_ = ext_idle_notifier_v1_get_idle_notification(watch->notifier_, timeout, watch->seat_);
        ext_idle_notification_v1_add_listener(watch->notification_, &Listeners::notification, watch.get());
    } else {
        watch->kdeTimeout_ = org_kde_kwin_idle_get_idle_timeout(watch->kdeIdle_, watch->seat_, timeout);
        org_kde_kwin_idle_timeout_add_listener(watch->kdeTimeout_, &Listeners::kdeTimeout, watch.get());
    }
    // Sends the request and waits until the compositor has handled it, so that a refusal shows
    // here and not in the first wait.
    if (wl_display_roundtrip(watch->display_) < 0) {
        found = Found::noCompositor;
        return nullptr;
    }
    found = Found::watching;
    return watch;
}

WaylandIdle::~WaylandIdle()
{
    // Without a connection nothing else was created.
    if (display_ == nullptr)
        return;
    // True when the watcher left its loop between Prepare and Serve, as after a failed poll: the
    // announced read has to be given up before the display goes.
    if (reading_)
        wl_display_cancel_read(display_);
    if (notification_ != nullptr)
        ext_idle_notification_v1_destroy(notification_);
    if (notifier_ != nullptr)
        ext_idle_notifier_v1_destroy(notifier_);
    if (kdeTimeout_ != nullptr)
        org_kde_kwin_idle_timeout_release(kdeTimeout_);
    // This frees the client's proxy only and sends the compositor nothing.
    if (kdeIdle_ != nullptr)
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(kdeIdle_));
    if (seat_ != nullptr)
        wl_seat_destroy(seat_);
    if (registry_ != nullptr)
        wl_registry_destroy(registry_);
    // Comes last, since the proxies above belong to this connection.
    wl_display_disconnect(display_);
}

std::string WaylandIdle::Name() const
{
    const char* display = std::getenv("WAYLAND_DISPLAY");
    // Watch creates just one of the two notifications, so a null notification_ means the KDE one
    // is in use.
    return std::string("the Wayland compositor's ") + (notification_ != nullptr ? "ext_idle_notifier_v1" : "org_kde_kwin_idle")
        + " (WAYLAND_DISPLAY=" + (display != nullptr ? display : "") + ")";
}

void WaylandIdle::Became(bool idle)
{
    // A repeated report is dropped, so the listener hears changes only. idle_ is set before the
    // telling, so Idle() already gives the new answer inside the callback.
    if (idle == idle_)
        return;
    idle_ = idle;
    if (idle)
        TellIdled();
    else
        TellResumed();
}

short WaylandIdle::Prepare()
{
    // Preparing fails while events are still queued. They are dispatched first, or poll could
    // sleep on the socket while events already read lie waiting.
    while (wl_display_prepare_read(display_) != 0)
        wl_display_dispatch_pending(display_);
    reading_ = true;
    // What the compositor does not take now waits for the socket to take writes.
    if (wl_display_flush(display_) < 0 && errno == EAGAIN)
        return POLLIN | POLLOUT;
    return POLLIN;
}

int WaylandIdle::Descriptor() const
{
    return wl_display_get_fd(display_);
}

bool WaylandIdle::Serve(short happened)
{
    // Cleared before either branch, as both the read and the cancel end the announced read, and
    // the destructor must not cancel it a second time.
    reading_ = false;
    // Errors and hang-ups go to the read as well, because its failure is what reveals the end of
    // the connection. With 0 or POLLOUT alone there is nothing to read.
    if (happened & (POLLIN | POLLERR | POLLHUP)) {
        if (wl_display_read_events(display_) < 0) {
            const char* display = std::getenv("WAYLAND_DISPLAY");
            std::fprintf(stderr,
                "zu5-idle: the display went away: the Wayland compositor at WAYLAND_DISPLAY=%s ended the connection\n",
                display != nullptr ? display : "");
            return false;
        }
    } else {
        wl_display_cancel_read(display_);
    }
    // The read only queues the events; the listeners, and through them Became, run here.
    if (wl_display_dispatch_pending(display_) < 0) {
        std::fprintf(stderr, "zu5-idle: the Wayland compositor's connection broke: %s\n",
            std::strerror(wl_display_get_error(display_)));
        return false;
    }
    return true;
}

} // namespace idle
