// Xorg with its dummy video driver, one X screen per head, joined by Xinerama into one screen with its heads side by
// side: Xvfb's Xinerama puts every head at the same place.
#pragma once

#include <vector>

#include "tests/linux/dummy_xorg.h"

class XineramaServer {
public:
    struct Head {
        int width;
        int height;
    };

    // `heads` from left to right, tops aligned.
    explicit XineramaServer(const std::vector<Head>& heads);

    bool Running() const { return server_.Running(); }
    const XvfbServer& Server() const { return server_.Server(); }

private:
    DummyXorg server_;
};
