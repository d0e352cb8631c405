// zu5 launched on a test desktop, its monitors read back one by one from a screenshot of the root.
#include "tests/desktops/saver_on_desktop.h"

#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "tests/linux/scene_on_screen.h"
#include "tests/linux/test_times.h"
#include "tests/linux/tested_program.h"

bool SaverOnDesktop::Launch(const std::vector<std::string>& arguments, const EnvironmentChanges& extra)
{
    std::vector<std::string> argv { Zu5Program() };
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    EnvironmentChanges environment = desktop_.Server().Environment();
    const EnvironmentChanges program = ProgramEnvironment();
    environment.insert(environment.end(), program.begin(), program.end());
    environment.insert(environment.end(), extra.begin(), extra.end());
    program_ = std::make_unique<ChildProcess>(argv, environment);
    return program_->Started();
}

namespace {

// The path rows of the two small spheres that tell a frame of the scene.
std::string Rows(const std::pair<int, int>& rows)
{
    return std::to_string(rows.first) + " and " + std::to_string(rows.second);
}

} // namespace

std::optional<std::vector<std::pair<int, int>>> SaverOnDesktop::Look(bool renderer, std::string& why) const
{
    ScreenImage screen;
    // A compositing manager (mutter, kwin) that changes the screen as the window goes full screen can cut a dump of
    // the root short; the next one is whole.
    if (!TakeScreenshot(desktop_.Server(), screen, why))
        return std::nullopt;
    std::vector<std::pair<int, int>> shown;
    for (std::size_t i = 0; i < desktop_.Monitors().size(); ++i) {
        const ScreenImage monitor = Crop(screen, desktop_.Monitors()[i]);
        std::string wrong;
        const auto rows = renderer ? ScaledShownRows(monitor, wrong) : FittedShownRows(monitor, wrong);
        if (!rows) {
            why = "monitor " + std::to_string(i) + ": " + wrong;
            return std::nullopt;
        }
        // One program draws them all, each present to every monitor.
        if (!shown.empty() && *rows != shown.front()) {
            why = "monitor " + std::to_string(i) + " shows another frame than monitor 0 (its spheres on path rows "
                + Rows(*rows) + " against " + Rows(shown.front()) + ")";
            return std::nullopt;
        }
        shown.push_back(*rows);
    }
    return shown;
}

namespace {

// A transition's ripple takes some 200 frames, in which no frame of the scene shows; on a loaded machine, with a
// compositing manager in between, it lasts well beyond ten seconds. A wait for the scene may meet one.
constexpr auto sceneTime = sessionShowingTime;

} // namespace

bool SaverOnDesktop::WaitForSceneOnEveryMonitor(std::string& why, bool renderer)
{
    return WaitForMovingScene([&](std::string& wrong) { return Look(renderer, wrong); }, *program_,
        std::chrono::steady_clock::now() + sceneTime, why)
        .has_value();
}

bool SaverOnDesktop::SettlesShowingTheScene(std::string& why, bool renderer)
{
    // The window manager places the window and gives it the keys in its own time; until then zu5 is not settled.
    const auto deadline = std::chrono::steady_clock::now() + sceneTime;
    bool placed = false;
    while (!placed) {
        const std::vector<ScreenRect> windows = ShownWindowsNamed(desktop_.Server(), "ZU5");
        placed = windows.size() == 1 && KeysGoToWindowNamed(desktop_.Server(), "ZU5");
        for (std::size_t i = 0; placed && i < desktop_.Monitors().size(); ++i) {
            const ScreenRect& m = desktop_.Monitors()[i];
            placed = windows[0].x <= m.x && windows[0].y <= m.y && windows[0].x + windows[0].width >= m.x + m.width
                && windows[0].y + windows[0].height >= m.y + m.height;
        }
        if (placed)
            break;
        if (std::chrono::steady_clock::now() >= deadline) {
            why = "the window was not placed over every monitor with the keys in time";
            return false;
        }
        if (const auto code = program_->WaitForExit(std::chrono::milliseconds(20))) {
            why = "zu5 ended with " + std::to_string(*code)
                + " before it was placed; its errors: " + program_->Errors();
            return false;
        }
    }
    // What could end it by itself comes within the settle time; it runs on through it, the scene moving.
    const auto settled = std::chrono::steady_clock::now() + settleWatchTime;
    const SceneLook look = [&](std::string& wrong) { return Look(renderer, wrong); };
    if (!WaitForMovingScene(look, *program_, std::chrono::steady_clock::now() + sceneTime, why))
        return false;
    const auto left = settled - std::chrono::steady_clock::now();
    if (left > left.zero()) {
        if (const auto code = program_->WaitForExit(std::chrono::duration_cast<std::chrono::milliseconds>(left))) {
            why = "zu5 ended by itself with " + std::to_string(*code) + "; its errors: " + program_->Errors();
            return false;
        }
    }
    return WaitForMovingScene(look, *program_, std::chrono::steady_clock::now() + sceneTime, why).has_value();
}

bool SaverOnDesktop::StillShowsTheScene(std::string& why, bool renderer)
{
    if (const auto code = program_->WaitForExit(inputHeardTime)) {
        why = "zu5 ended with " + std::to_string(*code) + "; its errors: " + program_->Errors();
        return false;
    }
    // One that has begun to end draws no more.
    return WaitForMovingScene([&](std::string& wrong) { return Look(renderer, wrong); }, *program_,
        std::chrono::steady_clock::now() + sceneTime, why)
        .has_value();
}
