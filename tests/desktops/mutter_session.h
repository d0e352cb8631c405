// A headless mutter session of the test's own: its virtual monitors, the Xwayland it starts, a session bus of its own,
// and a remote-desktop session on that bus through which the test is the seat's keyboard and pointer.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/linux/child_process.h"

struct _GDBusConnection;
struct _GVariant;

// A monitor's size, side by side from the left in the order given.
struct MonitorSize {
    int width;
    int height;
};

class MutterSession {
public:
    explicit MutterSession(const std::vector<MonitorSize>& monitors);
    ~MutterSession();
    MutterSession(const MutterSession&) = delete;
    MutterSession& operator=(const MutterSession&) = delete;

    bool Ready() const { return problem_.empty(); }
    const std::string& Problem() const { return problem_; }

    // For the session's clients: its runtime directory and Wayland display, and with `x` Xwayland's display.
    EnvironmentChanges Environment(bool x) const;

    // The seat's devices, by evdev codes.
    bool Key(std::uint32_t code, bool down);
    bool Tap(std::uint32_t code) { return Key(code, true) && Key(code, false); }
    bool Button(std::uint32_t code, bool down);
    bool Move(double dx, double dy);
    // The pointer to (x, y) of the plane of monitors: pushed into the top left corner, then moved there.
    bool Place(int x, int y);

    // Whether a window named `name` is shown on Xwayland, by `deadline`.
    bool XWindowShown(const std::string& name, std::chrono::steady_clock::time_point deadline);

private:
    bool Start(const std::vector<MonitorSize>& monitors);
    bool Call(const char* method, struct _GVariant* parameters);

    std::string directory_;
    std::string busAddress_;
    std::string waylandDisplay_;
    std::string xDisplay_;
    std::string xAuthority_;
    std::unique_ptr<ChildProcess> bus_;
    std::unique_ptr<ChildProcess> mutter_;
    _GDBusConnection* connection_ = nullptr;
    std::string sessionPath_;
    std::string problem_;
};

// Evdev codes of the keys and buttons the tests use.
namespace evdev {
constexpr std::uint32_t leftCtrl = 29;
constexpr std::uint32_t a = 30;
constexpr std::uint32_t s = 31;
constexpr std::uint32_t leftAlt = 56;
constexpr std::uint32_t f10 = 68;
constexpr std::uint32_t leftSuper = 125;
constexpr std::uint32_t buttonLeft = 0x110;
}
