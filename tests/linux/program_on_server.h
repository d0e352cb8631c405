// An Xvfb server of a test's own, with a watch on its windows and the pointer placed, on which one program is then
// started: zu5 itself, or zu5.scr through Wine.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/linux/child_process.h"
#include "tests/linux/x_display.h"

class ProgramOnServer {
public:
    // A `width` x `height` screen; `serverArguments` go to Xvfb after its own.
    ProgramOnServer(
        int width, int height, std::pair<int, int> pointer, const std::vector<std::string>& serverArguments = {})
        : server_(width, height, 24, serverArguments)
    {
        if (!server_.Running())
            return;
        watch_ = std::make_unique<WindowWatch>(server_);
        ready_ = watch_->Connected() && PlacePointer(server_, pointer.first, pointer.second);
    }

    // The server, the watch and the pointer are in place.
    bool Ready() const { return ready_; }
    const XvfbServer& Server() const { return server_; }
    WindowWatch& Watch() { return *watch_; }
    ChildProcess& Program() { return *program_; }

protected:
    // Starts `argv` with `environment`, once the rest is in place.
    bool Start(const std::vector<std::string>& argv, const EnvironmentChanges& environment)
    {
        if (!ready_)
            return false;
        program_ = std::make_unique<ChildProcess>(argv, environment);
        return program_->Started();
    }

    XvfbServer server_;
    std::unique_ptr<WindowWatch> watch_;
    bool ready_ = false;
    std::unique_ptr<ChildProcess> program_;
};
