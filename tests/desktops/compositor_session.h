// A headless Wayland compositor of the test's own, as GNOME and KDE run them: a runtime directory and a session bus of
// its own, its virtual monitors side by side, the Xwayland it starts, and the seat's keyboard and pointer driven
// through the compositor's own interface for remote input.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/linux/child_process.h"
#include "tests/linux/x_display.h"

// A monitor's size; the monitors lie side by side from the left in the order given.
struct MonitorSize {
    int width;
    int height;
};

class CompositorSession {
public:
    virtual ~CompositorSession();
    CompositorSession(const CompositorSession&) = delete;
    CompositorSession& operator=(const CompositorSession&) = delete;

    bool Ready() const { return problem_.empty(); }
    const std::string& Problem() const { return problem_; }
    // The end of what the compositor has written on standard error, for a failure's message.
    std::string LastErrors() const;

    // For the session's clients: its runtime directory and Wayland display, and with `x` Xwayland's display.
    EnvironmentChanges Environment(bool x) const;
    // The session bus's address, as DBUS_SESSION_BUS_ADDRESS gives it.
    const std::string& BusAddress() const { return busAddress_; }
    // Ends the compositor, and its Xwayland with it, as a compositor that goes away under its clients; the bus stays.
    void EndCompositor() { compositor_.reset(); }
    // Ends the session bus, under the compositor and its clients.
    void EndBus() { bus_.reset(); }

    // The seat's devices, by evdev codes.
    virtual bool Key(std::uint32_t code, bool down) = 0;
    bool Tap(std::uint32_t code) { return Key(code, true) && Key(code, false); }
    virtual bool Button(std::uint32_t code, bool down) = 0;
    virtual bool Move(double dx, double dy) = 0;
    // The wheel turned `notches` notches, toward the user positive.
    virtual bool Wheel(int notches) = 0;
    // The pointer to (x, y) of the plane of monitors.
    virtual bool Place(int x, int y) = 0;

    // Whether a window named `name` is shown on Xwayland, by `deadline`; else in `why` what the last look found.
    bool XWindowShown(const std::string& name, std::chrono::steady_clock::time_point deadline, std::string& why);
    // What the shown window named `name` on Xwayland holds, taken off the window itself (Xwayland's root has no
    // picture of its own); false with `why`.
    bool XWindowImage(const std::string& name, ScreenImage& image, std::string& why);

protected:
    // One of the machine's few places for a compositor's start, held while it lasts: a compositor and its Xwayland
    // starting beside a dozen others on a large machine (the parallel tests) can each take longer than a client waits.
    class StartSlot {
    public:
        StartSlot();
        ~StartSlot();
        StartSlot(const StartSlot&) = delete;
        StartSlot& operator=(const StartSlot&) = delete;

    private:
        int held_ = -1;
    };

    CompositorSession() = default;
    // Whether Xwayland answers a client by `deadline` (the compositors start it for the first X client that comes):
    // so that zu5, started next, does not wait on its start; false with the problem said.
    bool XwaylandAnswers(std::chrono::steady_clock::time_point deadline);
    // The runtime directory, named after `compositor`, and the session bus in it.
    bool MakeHome(const std::string& compositor);
    // What the compositor itself runs with: the session's home and bus, no display of the test's.
    EnvironmentChanges CompositorEnvironment() const;

    std::string directory_;
    std::string busAddress_;
    std::string waylandDisplay_;
    std::string xDisplay_;
    std::string xAuthority_;
    std::unique_ptr<ChildProcess> bus_;
    std::unique_ptr<ChildProcess> compositor_;
    std::string problem_;
};

// Evdev codes of the keys and buttons the tests use.
namespace evdev {
constexpr std::uint32_t tab = 15;
constexpr std::uint32_t leftCtrl = 29;
constexpr std::uint32_t a = 30;
constexpr std::uint32_t leftAlt = 56;
constexpr std::uint32_t f10 = 68;
constexpr std::uint32_t leftSuper = 125;
constexpr std::uint32_t buttonLeft = 0x110;
} // namespace evdev
