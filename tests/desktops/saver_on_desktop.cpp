// zu5 launched on a test desktop, its monitors read back one by one from a screenshot of the root.
#include "tests/desktops/saver_on_desktop.h"

#include <chrono>
#include <optional>
#include <utility>

#include "tests/linux/scene_on_screen.h"

using namespace std::chrono_literals;

bool SaverOnDesktop::Launch(const std::vector<std::string>& arguments, const EnvironmentChanges& extra)
{
    std::vector<std::string> argv { ZU5_PROGRAM };
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    EnvironmentChanges environment = desktop_.Server().Environment();
    const EnvironmentChanges program = ProgramEnvironment();
    environment.insert(environment.end(), program.begin(), program.end());
    environment.insert(environment.end(), extra.begin(), extra.end());
    program_ = std::make_unique<ChildProcess>(argv, environment);
    return program_->Started();
}

bool SaverOnDesktop::WaitForSceneOnEveryMonitor(std::string& why, bool renderer)
{
    // Start-up under a loaded machine: the server, SDL, the window manager's placing and the first frames.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    why = "nothing shown yet";
    while (std::chrono::steady_clock::now() < deadline) {
        ScreenImage screen;
        // A compositing manager (mutter, kwin) that changes the screen as the window goes full screen can cut a dump
        // of the root short; the next one is whole.
        if (!TakeScreenshot(desktop_.Server(), screen, why)) {
            if (const auto code = program_->WaitForExit(100ms)) {
                why = "zu5 ended with " + std::to_string(*code) + "; its errors: " + program_->Errors();
                return false;
            }
            continue;
        }
        bool all = true;
        std::optional<std::pair<int, int>> first;
        for (std::size_t i = 0; i < desktop_.Monitors().size() && all; ++i) {
            const ScreenImage monitor = Crop(screen, desktop_.Monitors()[i]);
            std::string wrong;
            const auto rows = renderer ? ScaledShownRows(monitor, wrong) : FittedShownRows(monitor, wrong);
            if (!first)
                first = rows;
            all = rows.has_value() && rows == first;
            if (!rows)
                why = "monitor " + std::to_string(i) + ": " + wrong;
            else if (!all)
                why = "monitor " + std::to_string(i) + " shows another frame than monitor 0";
        }
        if (all)
            return true;
        if (const auto code = program_->WaitForExit(100ms)) {
            why = "zu5 ended with " + std::to_string(*code)
                + " before showing the scene; its errors: " + program_->Errors();
            return false;
        }
    }
    return false;
}
