// KDE's compositor, headless: `kwin_wayland --virtual` with an output for each monitor asked, its Xwayland, the
// seat's keyboard and pointer driven through its fake-input protocol, which it grants the test by a desktop file that
// names the test's own program, and its outputs turned off and on through its own output management.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/desktops/compositor_session.h"
#include "tests/linux/x_display.h"

struct wl_display;
struct wl_registry;
struct org_kde_kwin_fake_input;
struct kde_output_device_v2;
struct kde_output_management_v2;

class KwinSession : public CompositorSession {
public:
    // Every output of one size: kwin's virtual back end makes them alike.
    KwinSession(int count, MonitorSize size);
    ~KwinSession() override;

    bool Key(std::uint32_t code, bool down) override;
    bool Button(std::uint32_t code, bool down) override;
    bool Move(double dx, double dy) override;
    bool Wheel(int notches) override;
    bool Place(int x, int y) override;

    // What all the outputs show side by side, as kwin composes them, without the pointer; false with `why`.
    bool Workspace(ScreenImage& image, std::string& why);

    // Turns the output kwin names `name` (Virtual-0 from the left) on or off, as KDE's display settings do, and waits
    // until kwin has applied it; false with `why`.
    bool EnableOutput(const std::string& name, bool enabled, std::string& why);

    // An output as kwin's output device protocol tells it.
    struct Output {
        kde_output_device_v2* device = nullptr;
        std::string name;
        bool enabled = false;
    };

private:
    bool Start(int count, MonitorSize size);
    // The requests sent and handled by kwin.
    bool Sent();
    // Dispatches what kwin sends until `done` holds, or false at the deadline or on a broken connection.
    bool DispatchUntil(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline);
    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
        std::uint32_t version);

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    org_kde_kwin_fake_input* input_ = nullptr;
    kde_output_management_v2* management_ = nullptr;
    std::vector<std::unique_ptr<Output>> outputs_;
};
