// GNOME's compositor, headless: `mutter --headless` with a virtual monitor for each monitor asked, its Xwayland, and a
// remote-desktop session on its bus through which the test is the seat's keyboard and pointer.
#pragma once

#include "tests/desktops/compositor_session.h"

struct _GDBusConnection;
struct _GVariant;

class MutterSession : public CompositorSession {
public:
    // With `keyboard` the seat has the session's keyboard from the start; without, it comes with the first key.
    explicit MutterSession(const std::vector<MonitorSize>& monitors, bool keyboard = true);
    ~MutterSession() override;

    bool Key(std::uint32_t code, bool down) override;
    bool Button(std::uint32_t code, bool down) override;
    bool Move(double dx, double dy) override;
    bool Wheel(int notches) override;
    // Pushed into the top left corner, then moved there: the session moves the pointer by relative steps only.
    bool Place(int x, int y) override;

    // The logical monitors laid out again from the left as they are, monitor `index`'s scale made `scale`, through
    // mutter's display configuration, as GNOME's settings apply it; false with `why`.
    bool SetScale(std::size_t index, double scale, std::string& why);

private:
    bool Start(const std::vector<MonitorSize>& monitors, bool keyboard);
    bool Call(const char* method, _GVariant* parameters);

    _GDBusConnection* connection_ = nullptr;
    std::string sessionPath_;
};
