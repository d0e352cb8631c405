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
    queue_.Open(display, &ArrivingKeyboardsListeners::registryListener, this);
    // The seats, then what each has now.
    queue_.RoundTrip();
    queue_.RoundTrip();
    arrived_ = false;
}

bool ArrivingKeyboards::Arrived()
{
    if (!queue_.IsOpen())
        return false;
    queue_.DispatchPending();
    const bool arrived = arrived_;
    arrived_ = false;
    return arrived;
}

void ArrivingKeyboards::Stop()
{
    for (const auto& seat : seats_)
        wl_seat_destroy(seat->seat);
    seats_.clear();
    queue_.Close();
}

} // namespace sdl
