// The compositor's own account of its outputs, where it offers one (wlroots' output management): which are on, and
// each one's place and size. SDL keeps an output it was once told of, at the place and size it first had, even once
// the compositor turns it off; this says what the outputs are now.
#ifndef ZU5_COMPAT_SDL_WAYLAND_OUTPUT_HEADS_H
#define ZU5_COMPAT_SDL_WAYLAND_OUTPUT_HEADS_H

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "compat/sdl/wayland/own_queue.h"

struct wl_display;
struct wl_registry;
struct zwlr_output_head_v1;
struct zwlr_output_manager_v1;
struct zwlr_output_mode_v1;

namespace sdl {

class OutputHeads {
public:
    // One output as the compositor's last complete account has it.
    struct Head {
        std::string name;
        bool enabled = false;
        // In the compositor's logical coordinates; only while enabled.
        SDL_Rect bounds = {};
    };

    OutputHeads() = default;
    ~OutputHeads() { Stop(); }
    OutputHeads(const OutputHeads&) = delete;
    OutputHeads& operator=(const OutputHeads&) = delete;

    // Asks `display`'s compositor for its account, on a queue of zu5's own, and waits for the first; false where it
    // offers none, which leaves the outputs to SDL.
    bool Watch(wl_display* display);
    void Stop();
    bool Watching() const { return manager_ != nullptr; }

    // Takes in what SDL's reading of the connection brought; true where a complete account came since the last call.
    bool Changed();
    const std::vector<Head>& Heads() const { return heads_; }
    // Whether the account has ever told an output on. sway 1.7 tells an output without modes of its own (a headless
    // or nested one) as off however it shows, and nothing as it is turned off or on; such an account says nothing.
    bool TellsOn() const { return toldOn_; }

private:
    // A mode's size, as the compositor announced it.
    struct Pending;
    struct Mode {
        Pending* owner = nullptr;
        zwlr_output_mode_v1* mode = nullptr;
        int width = 0;
        int height = 0;
    };
    // A head's state as its events tell it, until a done makes it the account.
    struct Pending {
        OutputHeads* owner = nullptr;
        zwlr_output_head_v1* head = nullptr;
        std::string name;
        bool enabled = false;
        zwlr_output_mode_v1* mode = nullptr;
        int x = 0;
        int y = 0;
        int transform = 0;
        double scale = 1.0;
        std::vector<std::unique_ptr<Mode>> modes;
    };

    static void Announced(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
        std::uint32_t version);
    static void Withdrawn(void* data, wl_registry* registry, std::uint32_t name);
    static void HeadCame(void* data, zwlr_output_manager_v1* manager, zwlr_output_head_v1* head);
    static void Done(void* data, zwlr_output_manager_v1* manager, std::uint32_t serial);
    static void Finished(void* data, zwlr_output_manager_v1* manager);

    void Account();
    // A head the compositor took back, with its modes.
    void Forget(const Pending* pending);
    friend struct HeadEvents;

    OwnQueue queue_;
    zwlr_output_manager_v1* manager_ = nullptr;
    std::vector<std::unique_ptr<Pending>> pending_;
    std::vector<Head> heads_;
    bool told_ = false;
    bool toldOn_ = false;
    bool changed_ = false;
};

} // namespace sdl

#endif
