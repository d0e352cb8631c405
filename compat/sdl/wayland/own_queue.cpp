#include "compat/sdl/wayland/own_queue.h"

#include <wayland-client.h>

namespace sdl {

void OwnQueue::Open(wl_display* display, const wl_registry_listener* listener, void* data)
{
    Close();
    display_ = display;
    queue_ = wl_display_create_queue(display);
    // The registry is asked through a wrapper on our queue, so that it and every global bound through it come there.
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue_);
    registry_ = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_registry_add_listener(registry_, listener, data);
}

void OwnQueue::Close()
{
    if (registry_ != nullptr)
        wl_registry_destroy(registry_);
    if (queue_ != nullptr)
        wl_event_queue_destroy(queue_);
    registry_ = nullptr;
    queue_ = nullptr;
    display_ = nullptr;
}

bool OwnQueue::RoundTrip()
{
    return queue_ != nullptr && wl_display_roundtrip_queue(display_, queue_) >= 0;
}

void OwnQueue::DispatchPending()
{
    if (queue_ != nullptr)
        wl_display_dispatch_queue_pending(display_, queue_);
}

} // namespace sdl
