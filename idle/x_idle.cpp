// The server's idle time, asked only when it can have reached the watcher's: after the time still missing while the
// user works, and once a second while idle to see the first input, except while the saver runs, whose end tells.
#include "idle/x_idle.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <fcntl.h>
#include <poll.h>

#include <cstdlib>

namespace idle {

namespace {

// While idle, how often the server is asked whether input came.
constexpr std::chrono::milliseconds inputLook { 1000 };

} // namespace

std::unique_ptr<XIdle> XIdle::Watch(std::chrono::milliseconds idleTime, Found& found)
{
    std::unique_ptr<XIdle> watch(new XIdle());
    watch->display_ = XOpenDisplay(nullptr);
    if (watch->display_ == nullptr) {
        found = Found::noServer;
        return nullptr;
    }
    // The saver started from here must not inherit the connection.
    fcntl(ConnectionNumber(watch->display_), F_SETFD, FD_CLOEXEC);
    int event = 0;
    int error = 0;
    if (!XScreenSaverQueryExtension(watch->display_, &event, &error)) {
        found = Found::noExtension;
        return nullptr;
    }
    watch->idleTime_ = idleTime;
    watch->due_ = Clock::now();
    found = Found::watching;
    return watch;
}

XIdle::~XIdle()
{
    if (display_ != nullptr)
        XCloseDisplay(display_);
}

std::string XIdle::Name() const
{
    return std::string("the X server's MIT-SCREEN-SAVER idle time (DISPLAY=") + DisplayString(display_) + ")";
}

std::chrono::milliseconds XIdle::IdleTime() const
{
    XScreenSaverInfo info {};
    if (!XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), &info))
        return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(info.idle);
}

void XIdle::SaverRunning(bool running)
{
    saverRunning_ = running;
    if (!running)
        due_ = Clock::now();
}

std::optional<Clock::time_point> XIdle::Due() const
{
    if (saverRunning_)
        return std::nullopt;
    return due_;
}

short XIdle::Prepare()
{
    XFlush(display_);
    return POLLIN;
}

int XIdle::Descriptor() const
{
    return ConnectionNumber(display_);
}

bool XIdle::Serve(short)
{
    // Nothing the server sends is wanted but its answers; reading them is what notices the server's end, where Xlib
    // calls the watcher's handler.
    while (XPending(display_) > 0) {
        XEvent ignored;
        XNextEvent(display_, &ignored);
    }
    const Clock::time_point now = Clock::now();
    if (saverRunning_ || now < due_)
        return true;
    const std::chrono::milliseconds idleTime = IdleTime();
    const bool inputCame = idleTime < lastIdleTime_;
    lastIdleTime_ = idleTime;
    if (idle_ && inputCame) {
        idle_ = false;
        TellResumed();
    } else if (!idle_ && idleTime >= idleTime_) {
        idle_ = true;
        TellIdled();
    }
    due_ = now + (idle_ ? inputLook : idleTime_ - idleTime);
    return true;
}

} // namespace idle
