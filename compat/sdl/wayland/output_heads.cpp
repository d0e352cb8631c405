// The output manager's events come on a queue of zu5's own, filled as SDL reads the connection and taken in as each
// batch of SDL's events begins; a done closes each batch of the compositor's changes.
#include "compat/sdl/wayland/output_heads.h"

#include <wayland-client.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "output-heads-client-protocol.h"

namespace sdl {

namespace {

// What zu5 reads was all there at the protocol's second version.
constexpr std::uint32_t managerVersion = 2;

} // namespace

struct HeadEvents {
    using Pending = OutputHeads::Pending;
    using Mode = OutputHeads::Mode;

    static void Name(void* data, zwlr_output_head_v1*, const char* name) { static_cast<Pending*>(data)->name = name; }
    static void Description(void*, zwlr_output_head_v1*, const char*) { }
    static void PhysicalSize(void*, zwlr_output_head_v1*, std::int32_t, std::int32_t) { }
    static void ModeCame(void* data, zwlr_output_head_v1*, zwlr_output_mode_v1* mode)
    {
        static const zwlr_output_mode_v1_listener listener = { Size, Refresh, Preferred, ModeFinished };
        auto* pending = static_cast<Pending*>(data);
        pending->modes.push_back(std::make_unique<Mode>());
        pending->modes.back()->owner = pending;
        pending->modes.back()->mode = mode;
        zwlr_output_mode_v1_add_listener(mode, &listener, pending->modes.back().get());
    }
    static void Enabled(void* data, zwlr_output_head_v1*, std::int32_t enabled)
    {
        static_cast<Pending*>(data)->enabled = enabled != 0;
    }
    static void CurrentMode(void* data, zwlr_output_head_v1*, zwlr_output_mode_v1* mode)
    {
        static_cast<Pending*>(data)->mode = mode;
    }
    static void Position(void* data, zwlr_output_head_v1*, std::int32_t x, std::int32_t y)
    {
        static_cast<Pending*>(data)->x = x;
        static_cast<Pending*>(data)->y = y;
    }
    static void Transform(void* data, zwlr_output_head_v1*, std::int32_t transform)
    {
        static_cast<Pending*>(data)->transform = transform;
    }
    static void Scale(void* data, zwlr_output_head_v1*, wl_fixed_t scale)
    {
        static_cast<Pending*>(data)->scale = wl_fixed_to_double(scale);
    }
    static void HeadFinished(void* data, zwlr_output_head_v1*)
    {
        const auto* pending = static_cast<Pending*>(data);
        pending->owner->Forget(pending);
    }
    static void Make(void*, zwlr_output_head_v1*, const char*) { }
    static void Model(void*, zwlr_output_head_v1*, const char*) { }
    static void SerialNumber(void*, zwlr_output_head_v1*, const char*) { }

    static void Size(void* data, zwlr_output_mode_v1*, std::int32_t width, std::int32_t height)
    {
        static_cast<Mode*>(data)->width = width;
        static_cast<Mode*>(data)->height = height;
    }
    static void Refresh(void*, zwlr_output_mode_v1*, std::int32_t) { }
    static void Preferred(void*, zwlr_output_mode_v1*) { }
    // A mode gone is no longer the current one; the compositor tells the new one before its done.
    static void ModeFinished(void* data, zwlr_output_mode_v1* mode)
    {
        Pending* pending = static_cast<Mode*>(data)->owner;
        if (pending->mode == mode)
            pending->mode = nullptr;
        zwlr_output_mode_v1_destroy(mode);
        auto& modes = pending->modes;
        modes.erase(std::remove_if(modes.begin(), modes.end(),
                        [&](const std::unique_ptr<Mode>& each) { return each->mode == mode; }),
            modes.end());
    }

    static const zwlr_output_head_v1_listener headListener;
};

const zwlr_output_head_v1_listener HeadEvents::headListener = { Name, Description, PhysicalSize, ModeCame, Enabled,
    CurrentMode, Position, Transform, Scale, HeadFinished, Make, Model, SerialNumber };

void OutputHeads::Announced(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
    std::uint32_t version)
{
    auto* self = static_cast<OutputHeads*>(data);
    if (self->manager_ != nullptr || std::strcmp(interface, zwlr_output_manager_v1_interface.name) != 0)
        return;
    static const zwlr_output_manager_v1_listener listener = { HeadCame, Done, Finished };
    self->manager_ = static_cast<zwlr_output_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_output_manager_v1_interface, std::min(version, managerVersion)));
    zwlr_output_manager_v1_add_listener(self->manager_, &listener, self);
}

void OutputHeads::Withdrawn(void*, wl_registry*, std::uint32_t)
{
}

void OutputHeads::HeadCame(void* data, zwlr_output_manager_v1*, zwlr_output_head_v1* head)
{
    auto* self = static_cast<OutputHeads*>(data);
    self->pending_.push_back(std::make_unique<Pending>());
    self->pending_.back()->owner = self;
    self->pending_.back()->head = head;
    zwlr_output_head_v1_add_listener(head, &HeadEvents::headListener, self->pending_.back().get());
}

void OutputHeads::Done(void* data, zwlr_output_manager_v1*, std::uint32_t)
{
    static_cast<OutputHeads*>(data)->Account();
}

// The compositor takes its manager back; the outputs are SDL's to tell from then on, as where it offered none.
void OutputHeads::Finished(void* data, zwlr_output_manager_v1*)
{
    static_cast<OutputHeads*>(data)->told_ = false;
}

bool OutputHeads::Watch(wl_display* display)
{
    static const wl_registry_listener listener = { Announced, Withdrawn };
    queue_.Open(display, &listener, this);
    // The first round trip binds the manager, the second brings its first account.
    if (!queue_.RoundTrip() || manager_ == nullptr || !queue_.RoundTrip() || !told_) {
        Stop();
        return false;
    }
    changed_ = false;
    return true;
}

void OutputHeads::Stop()
{
    for (const auto& pending : pending_) {
        for (const auto& mode : pending->modes)
            zwlr_output_mode_v1_destroy(mode->mode);
        zwlr_output_head_v1_destroy(pending->head);
    }
    pending_.clear();
    heads_.clear();
    // The compositor is told no more is wanted; what it still sends goes to objects already given back.
    if (manager_ != nullptr) {
        zwlr_output_manager_v1_stop(manager_);
        zwlr_output_manager_v1_destroy(manager_);
    }
    queue_.Close();
    manager_ = nullptr;
    told_ = false;
    toldOn_ = false;
    changed_ = false;
}

bool OutputHeads::Changed()
{
    if (!queue_.IsOpen())
        return false;
    queue_.DispatchPending();
    const bool changed = changed_;
    changed_ = false;
    return changed;
}

void OutputHeads::Forget(const Pending* pending)
{
    for (const auto& mode : pending->modes)
        zwlr_output_mode_v1_destroy(mode->mode);
    zwlr_output_head_v1_destroy(pending->head);
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                       [&](const std::unique_ptr<Pending>& each) { return each.get() == pending; }),
        pending_.end());
}

// A done: the heads as their events left them are the account now; a head gone is forgotten.
void OutputHeads::Account()
{
    heads_.clear();
    for (const auto& pending : pending_) {
        Head head;
        head.name = pending->name;
        head.enabled = pending->enabled;
        const auto mode = std::find_if(pending->modes.begin(), pending->modes.end(),
            [&](const std::unique_ptr<Mode>& each) { return each->mode == pending->mode; });
        if (head.enabled && mode != pending->modes.end()) {
            // A quarter turn swaps the mode's sides; the scale shrinks the logical size.
            const bool turned = (pending->transform & 1) != 0;
            const double scale = pending->scale > 0 ? pending->scale : 1.0;
            const int width = turned ? (*mode)->height : (*mode)->width;
            const int height = turned ? (*mode)->width : (*mode)->height;
            head.bounds = { pending->x, pending->y, static_cast<int>(std::lround(width / scale)),
                static_cast<int>(std::lround(height / scale)) };
        } else {
            head.enabled = false;
        }
        toldOn_ = toldOn_ || head.enabled;
        heads_.push_back(std::move(head));
    }
    told_ = true;
    changed_ = true;
}

} // namespace sdl
