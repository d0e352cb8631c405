// A Wayland compositor's account of the user's input: an idle notification from ext_idle_notifier_v1, or
// org_kde_kwin_idle where that is offered alone. The compositor holds it back itself while an idle inhibitor is on a
// shown surface.
#ifndef ZU5_IDLE_WAYLAND_IDLE_H
#define ZU5_IDLE_WAYLAND_IDLE_H

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "idle/idle_source.h"
#include "idle/waitable.h"

struct wl_display;
struct wl_registry;
struct wl_seat;
struct ext_idle_notifier_v1;
struct ext_idle_notification_v1;
struct org_kde_kwin_idle;
struct org_kde_kwin_idle_timeout;

namespace idle {

class WaylandIdle : public IdleSource, public Waitable {
public:
    enum class Found { watching, noCompositor, noIdleProtocol };
    // Connects to the compositor of WAYLAND_DISPLAY and asks for `idleTime` without input; `found` says why not where
    // it returns null.
    static std::unique_ptr<WaylandIdle> Watch(std::chrono::milliseconds idleTime, Found& found);
    ~WaylandIdle() override;

    std::string Name() const override;
    bool Idle() const override { return idle_; }

    short Prepare() override;
    int Descriptor() const override;
    bool Serve(short happened) override;

private:
    WaylandIdle() = default;
    // The protocols' callbacks, in the source file.
    struct Listeners;
    friend struct Listeners;
    void Became(bool idle);

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    ext_idle_notifier_v1* notifier_ = nullptr;
    ext_idle_notification_v1* notification_ = nullptr;
    org_kde_kwin_idle* kdeIdle_ = nullptr;
    org_kde_kwin_idle_timeout* kdeTimeout_ = nullptr;
    bool reading_ = false;
    bool idle_ = false;
};

} // namespace idle

#endif
