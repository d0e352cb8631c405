// zu5 started on a desktop of the test's own, and what each of its monitors shows.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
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

    // Waits until every monitor shows the scene, scaled into it with its shape kept and black bars, the same frame on
    // all, and moving on each; false with `why` otherwise. The samples are the window surface's own, exactly; with
    // `renderer`, as SDL's renderer takes them.
    bool WaitForSceneOnEveryMonitor(std::string& why, bool renderer = false);

    // Waits until the window manager has placed the window over every monitor and given it the keys, then watches it
    // for the time in which zu5 could take anything for input by itself: it runs on, its scene moving throughout.
    // False with `why` otherwise.
    bool SettlesShowingTheScene(std::string& why, bool renderer = false);
    // After input that should end nothing: zu5 still runs once it has surely heard it, and its scene still moves.
    bool StillShowsTheScene(std::string& why, bool renderer = false);

private:
    // The path rows each monitor shows now, one frame on all; nullopt with `why` otherwise.
    std::optional<std::vector<std::pair<int, int>>> Look(bool renderer, std::string& why) const;

    const XDesktop& desktop_;
    std::unique_ptr<ChildProcess> program_;
};
