// KDE's compositor, headless: `kwin_wayland --virtual` with an output for each monitor asked, its Xwayland, and the
// seat's keyboard and pointer driven through its fake-input protocol, which it grants the test by a desktop file that
// names the test's own program.
#pragma once

#include <string>

#include "tests/desktops/compositor_session.h"
#include "tests/linux/x_display.h"

struct wl_display;
struct wl_registry;
struct org_kde_kwin_fake_input;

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

private:
    bool Start(int count, MonitorSize size);
    // The requests sent and handled by kwin.
    bool Sent();

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    org_kde_kwin_fake_input* input_ = nullptr;
};
