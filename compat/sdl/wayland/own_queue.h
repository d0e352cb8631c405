// The globals of SDL's Wayland connection heard on an event queue of zu5's own, so that SDL's dispatching of its
// events and ours stay apart: ours run only when asked for.
#ifndef ZU5_COMPAT_SDL_WAYLAND_OWN_QUEUE_H
#define ZU5_COMPAT_SDL_WAYLAND_OWN_QUEUE_H

struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct wl_registry_listener;

namespace sdl {

class OwnQueue {
public:
    OwnQueue() = default;
    OwnQueue(const OwnQueue&) = delete;
    OwnQueue& operator=(const OwnQueue&) = delete;
    ~OwnQueue() { Close(); }

    // A registry of `display` on a new queue, its globals told to `listener` with `data`; what is bound through it
    // comes on the same queue.
    void Open(wl_display* display, const wl_registry_listener* listener, void* data);
    // Gives back the registry and the queue; what was bound through them is given back before.
    void Close();
    bool IsOpen() const { return queue_ != nullptr; }

    // Until the compositor has answered everything asked so far, running our events as they come; false when the
    // connection has failed.
    bool RoundTrip();
    // Runs our events that SDL's reading of the connection has already queued.
    void DispatchPending();
    wl_display* Display() const { return display_; }

private:
    wl_display* display_ = nullptr;
    wl_event_queue* queue_ = nullptr;
    wl_registry* registry_ = nullptr;
};

} // namespace sdl

#endif
