// Xorg with its dummy video driver and one output whose mode RandR changes, and the screen's size with it, while
// clients run: Xvfb keeps the size it started with.
#pragma once

#include <vector>

#include "tests/linux/dummy_xorg.h"

class ResizableServer {
public:
    struct Size {
        int width;
        int height;
    };

    // The output starts in the first of `sizes`, and takes any of them later.
    explicit ResizableServer(const std::vector<Size>& sizes);

    bool Running() const { return server_.Running(); }
    const XvfbServer& Server() const { return server_.Server(); }
    // The name RandR gives the output.
    static const char* Output() { return "DUMMY0"; }

private:
    DummyXorg server_;
};
