// The X server's account of the user's input: the MIT-SCREEN-SAVER extension's idle time, which every input of the
// server's devices sets back (and a player's XResetScreenSaver too).
#ifndef ZU5_IDLE_X_IDLE_H
#define ZU5_IDLE_X_IDLE_H

#include <chrono>
#include <memory>
#include <string>

#include "idle/idle_source.h"
#include "idle/waitable.h"

typedef struct _XDisplay Display;

namespace idle {

class XIdle : public IdleSource, public Waitable {
public:
    enum class Found { watching, noServer, noExtension };
    // Connects to the X server of DISPLAY and watches for `idleTime` without input; `found` says why not where it
    // returns null.
    static std::unique_ptr<XIdle> Watch(std::chrono::milliseconds idleTime, Found& found);
    ~XIdle() override;

    std::string Name() const override;
    bool Idle() const override { return idle_; }
    void SaverRunning(bool running) override;
    // The connection, for the watcher's claim on the display.
    Display* Connection() const { return display_; }

    short Prepare() override;
    int Descriptor() const override;
    std::optional<Clock::time_point> Due() const override;
    bool Serve(short happened) override;

private:
    XIdle() = default;
    // The server's idle time now.
    std::chrono::milliseconds IdleTime() const;

    Display* display_ = nullptr;
    std::chrono::milliseconds idleTime_ { 0 };
    std::chrono::milliseconds lastIdleTime_ { 0 };
    Clock::time_point due_;
    bool idle_ = false;
    bool saverRunning_ = false;
};

} // namespace idle

#endif
