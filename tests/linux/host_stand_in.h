// A window made by the test as a screen-saver host makes one for a display hack: mapped, following its own size and
// maybe taking its button presses, and able to tell what other clients changed about it.
#pragma once

#include <memory>
#include <string>

#include "tests/linux/x_display.h"

class HostStandIn {
public:
    // Only one client may take a window's button presses; with `takesButtonPresses` the host is that one. The window's
    // top-left corner is at (left, top) on the screen.
    HostStandIn(const XvfbServer& server, int width, int height, bool takesButtonPresses, int left = 0, int top = 0);
    ~HostStandIn();
    HostStandIn(const HostStandIn&) = delete;
    HostStandIn& operator=(const HostStandIn&) = delete;

    // The window exists and is mapped.
    bool Made() const
    {
        return window_ != 0;
    }
    unsigned long Id() const
    {
        return window_;
    }
    // Resizes it and waits until the server has done so.
    void Resize(int width, int height);
    // Destroys it, as a host does that is done with it.
    void Destroy();
    // Everything about the window that another client could change short of its contents: attributes, the events all
    // clients select, its children and its properties with their values.
    std::string State();

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
    unsigned long window_ = 0;
};
