// Keyboards that come to the Wayland seat while the window shows. A virtual keyboard (an on-screen keyboard's, a
// remote desktop's, wtype's) that is the seat's first keyboard types its first key at once: the compositor sends that
// key before the window's client has the keyboard the seat just gained, so the key never reaches it. The keyboard's
// arrival is all the window can see of it.
#ifndef ZU5_COMPAT_SDL_WAYLAND_ARRIVING_KEYBOARDS_H
#define ZU5_COMPAT_SDL_WAYLAND_ARRIVING_KEYBOARDS_H

#include <memory>
#include <vector>

#include "compat/sdl/wayland/own_queue.h"

struct wl_display;
struct wl_seat;

namespace sdl {

class ArrivingKeyboards {
public:
    ArrivingKeyboards() = default;
    ~ArrivingKeyboards();
    ArrivingKeyboards(const ArrivingKeyboards&) = delete;
    ArrivingKeyboards& operator=(const ArrivingKeyboards&) = delete;

    // Watches the seats of `display` (SDL's connection) on a queue of its own; the keyboards they have now are known.
    void Watch(wl_display* display);
    // Whether a seat gained a keyboard since the last call; the events SDL read for this queue are handled here.
    bool Arrived();
    void Stop();

    struct Seat {
        ArrivingKeyboards* owner;
        wl_seat* seat;
        bool known = false;
        bool keyboard = false;
    };

private:
    OwnQueue queue_;
    std::vector<std::unique_ptr<Seat>> seats_;
    bool arrived_ = false;

    friend struct ArrivingKeyboardsListeners;
};

} // namespace sdl

#endif
