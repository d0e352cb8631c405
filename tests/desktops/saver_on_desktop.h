// zu5 started on a desktop of the test's own, and what each of its monitors shows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/desktops/x_desktop.h"
#include "tests/linux/child_process.h"

class SaverOnDesktop {
public:
    explicit SaverOnDesktop(const XDesktop& desktop)
        : desktop_(desktop)
    {
    }

    // Starts zu5 with `arguments` and, beyond the server's, the environment changes `extra`.
    bool Launch(const std::vector<std::string>& arguments = { "/s" }, const EnvironmentChanges& extra = {});
    ChildProcess& Program() { return *program_; }

    // Waits until every monitor shows one frame of the scene, scaled into it with its shape kept and black bars;
    // false with `why` otherwise. The fit is the window surface's own, exactly; with `renderer`, any that SDL's
    // renderers may make.
    bool WaitForSceneOnEveryMonitor(std::string& why, bool renderer = false);

private:
    const XDesktop& desktop_;
    std::unique_ptr<ChildProcess> program_;
};
