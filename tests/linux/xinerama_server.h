// Xorg with its dummy video driver, one X screen per head, joined by Xinerama into one screen with its heads side by
// side: Xvfb's Xinerama puts every head at the same place.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/linux/x_display.h"

class XineramaServer {
public:
    struct Head {
        int width;
        int height;
    };

    // `heads` from left to right, tops aligned.
    explicit XineramaServer(const std::vector<Head>& heads);
    ~XineramaServer();
    XineramaServer(const XineramaServer&) = delete;
    XineramaServer& operator=(const XineramaServer&) = delete;

    bool Running() const { return server_ != nullptr && server_->Running(); }
    const XvfbServer& Server() const { return *server_; }

private:
    std::string directory_;
    std::unique_ptr<XvfbServer> server_;
};
