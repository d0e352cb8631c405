// Xorg with its dummy video driver, on a configuration of our own (no devices of the machine, no other configuration
// directory) written into a directory of the server's own with its log; for what Xvfb cannot be: heads joined by
// Xinerama side by side, a screen that RandR resizes.
#pragma once

#include <memory>
#include <string>

#include "tests/linux/x_display.h"

class DummyXorg {
public:
    // `sections`: the configuration after the server's flags, which `flags` extends (each an `Option` line).
    explicit DummyXorg(const std::string& sections, const std::string& flags = {});
    ~DummyXorg();
    DummyXorg(const DummyXorg&) = delete;
    DummyXorg& operator=(const DummyXorg&) = delete;

    bool Running() const { return server_ != nullptr && server_->Running(); }
    const XvfbServer& Server() const { return *server_; }

    // A mode of `width` x `height` at about 60 Hz, named "WxH": the dummy driver takes any within its monitor's ranges.
    static std::string Modeline(int width, int height);
    // The video memory a screen of that size needs, in kilobytes, with room to spare.
    static long VideoRam(int width, int height);

private:
    std::string directory_;
    std::unique_ptr<XvfbServer> server_;
};
