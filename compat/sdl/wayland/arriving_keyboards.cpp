// The seats' capabilities, followed on a queue apart from SDL's: SDL reads the connection, and this queue's events
// wait until Arrived() handles them.
#include "compat/sdl/wayland/arriving_keyboards.h"

#include <wayland-client.h>

#include <cstring>

namespace sdl {

struct ArrivingKeyboardsListeners {
    static void Capabilities(void* data, wl_seat*, uint32_t capabilities)
    {
        auto& seat = *static_cast<ArrivingKeyboards::Seat*>(data);
        const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
        // The first report is what the seat had when the window came.
        if (seat.known && keyboard && !seat.keyboard)
            seat.owner->arrived_ = true;
        seat.known = true;
        seat.keyboard = keyboard;
    }

    static void Name(void*, wl_seat*, const char*) { }

    static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
    {
        if (std::strcmp(interface, wl_seat_interface.name) != 0)
            return;
        auto& owner = *static_cast<ArrivingKeyboards*>(data);
        auto seat = std::make_unique<ArrivingKeyboards::Seat>();
        seat->owner = &owner;
        seat->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        wl_seat_add_listener(seat->seat, &seatListener, seat.get());
        owner.seats_.push_back(std::move(seat));
    }

    static void GlobalRemove(void*, wl_registry*, uint32_t) { }

    static constexpr wl_seat_listener seatListener { Capabilities, Name };
    static constexpr wl_registry_listener registryListener { Global, GlobalRemove };
};

ArrivingKeyboards::~ArrivingKeyboards()
{
    Stop();
}

void ArrivingKeyboards::Watch(wl_display* display)
{
    Stop();
    if (display == nullptr)
        return;
    display_ = display;
    queue_ = wl_display_create_queue(display);
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue_);
    registry_ = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_registry_add_listener(registry_, &ArrivingKeyboardsListeners::registryListener, this);
    // The seats, then what each has now.
    wl_display_roundtrip_queue(display, queue_);
    wl_display_roundtrip_queue(display, queue_);
    arrived_ = false;
}

bool ArrivingKeyboards::Arrived()
{
    if (queue_ == nullptr)
        return false;
    wl_display_dispatch_queue_pending(display_, queue_);
    const bool arrived = arrived_;
    arrived_ = false;
    return arrived;
}

void ArrivingKeyboards::Stop()
{
    for (const auto& seat : seats_)
        wl_seat_destroy(seat->seat);
    seats_.clear();
    if (registry_ != nullptr)
        wl_registry_destroy(registry_);
    registry_ = nullptr;
    if (queue_ != nullptr)
        wl_event_queue_destroy(queue_);
    queue_ = nullptr;
    display_ = nullptr;
}

} // namespace sdl
