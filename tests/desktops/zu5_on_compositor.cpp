// zu5 on a headless compositor of the test's own.
#include "tests/desktops/zu5_on_compositor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "tests/desktops/kwin_session.h"
#include "tests/desktops/mutter_session.h"
#include "tests/desktops/x_desktop.h"
#include "tests/linux/scene_on_screen.h"
#include "tests/linux/test_times.h"
#include "tests/linux/tested_program.h"

using namespace std::chrono_literals;

void PrintTo(Desktop desktop, std::ostream* out)
{
    *out << (desktop == Desktop::mutter ? "mutter" : "kwin");
}

void PrintTo(Path path, std::ostream* out)
{
    *out << (path == Path::xwayland ? "through Xwayland" : "natively");
}

namespace {

// Calls `each` with the text of each line of a protocol log ("[time] event" or "[time]  -> request"), after the
// arrow for a request, and whether it is one.
void ForEachLogLine(const std::string& log, const std::function<void(const char* text, bool sent)>& each)
{
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t end = line.find("] ");
        if (line.empty() || line[0] != '[' || end == std::string::npos)
            continue;
        const char* text = line.c_str() + end + 2;
        const bool sent = std::strncmp(text, " -> ", 4) == 0;
        each(sent ? text + 4 : text, sent);
    }
}

// Natively on mutter, which shows no screen without its shell: from the protocol log, each output has a surface made
// full screen on it whose latest buffer is of the output's size. Empty when so, or what is not.
std::string BufferOfEveryOutput(const std::string& log, int monitors)
{
    using Size = std::pair<int, int>;
    std::map<unsigned, Size> outputSize, bufferSize, surfaceBuffer;
    std::map<unsigned, unsigned> surfaceOf, xdgOf, outputOf;
    ForEachLogLine(log, [&](const char* text, bool sent) {
        unsigned a = 0, b = 0;
        int w = 0, h = 0;
        if (!sent && std::sscanf(text, "wl_output@%u.mode(%u, %d, %d,", &a, &b, &w, &h) == 4 && (b & 1) != 0)
            outputSize[a] = { w, h };
        else if (sent
            && std::sscanf(text, "xdg_wm_base@%*u.get_xdg_surface(new id xdg_surface@%u, wl_surface@%u)", &a, &b) == 2)
            surfaceOf[a] = b;
        else if (sent && std::sscanf(text, "xdg_surface@%u.get_toplevel(new id xdg_toplevel@%u)", &a, &b) == 2)
            xdgOf[b] = a;
        else if (sent && std::sscanf(text, "xdg_toplevel@%u.set_fullscreen(wl_output@%u)", &a, &b) == 2)
            outputOf[a] = b;
        else if (sent
            && std::sscanf(text, "wl_shm_pool@%*u.create_buffer(new id wl_buffer@%u, %*d, %d, %d,", &a, &w, &h) == 3)
            bufferSize[a] = { w, h };
        else if (sent && std::sscanf(text, "wl_surface@%u.attach(wl_buffer@%u,", &a, &b) == 2
            && bufferSize.count(b) != 0)
            surfaceBuffer[a] = bufferSize[b];
    });
    if (static_cast<int>(outputSize.size()) != monitors)
        return std::to_string(outputSize.size()) + " outputs";
    for (const auto& [output, size] : outputSize) {
        std::string shown = "nothing full screen";
        for (const auto& [top, on] : outputOf) {
            if (on != output)
                continue;
            const auto attached = surfaceBuffer.find(surfaceOf[xdgOf[top]]);
            if (attached == surfaceBuffer.end()) {
                shown = "no buffer";
            } else if (attached->second == size) {
                shown.clear();
                break;
            } else {
                shown = "a buffer of " + std::to_string(attached->second.first) + "x"
                    + std::to_string(attached->second.second);
            }
        }
        if (!shown.empty())
            return "output " + std::to_string(output) + " of " + std::to_string(size.first) + "x"
                + std::to_string(size.second) + ": " + shown;
    }
    return "";
}

// How many buffers zu5 has attached to its surfaces so far, by the protocol log.
std::size_t BuffersAttached(const std::string& log)
{
    std::size_t count = 0;
    for (std::size_t at = log.find(".attach(wl_buffer@"); at != std::string::npos;
         at = log.find(".attach(wl_buffer@", at + 1))
        ++count;
    return count;
}

} // namespace

// Whether zu5 has its window up and the keyboard: through Xwayland its X window shows, natively the compositor's
// keyboard focus is in the protocol log.
testing::AssertionResult WindowUp(CompositorSession& session, ChildProcess& zu5, Path path)
{
    const auto deadline = std::chrono::steady_clock::now() + sessionShowingTime;
    std::string why;
    if (path == Path::xwayland) {
        if (session.XWindowShown("ZU5", deadline, why))
            return testing::AssertionSuccess();
    } else {
        why = "its log shows no keyboard focus";
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string log = zu5.Errors();
            const std::size_t at = log.find("wl_keyboard@");
            if (at != std::string::npos && log.find(".enter(", at) != std::string::npos)
                return testing::AssertionSuccess();
            if (zu5.WaitForExit(100ms))
                break;
        }
    }
    return testing::AssertionFailure() << "no window (" << why << "); exit " << zu5.WaitForExit(0ms).value_or(-1)
                                       << "; zu5's last errors: " << LastOf(zu5.Errors())
                                       << "; the compositor's: " << session.LastErrors();
}


// Every monitor shows the picture fitted into it.
testing::AssertionResult SceneOnEveryMonitor(const Grab& grab, ChildProcess& zu5, int monitors)
{
    // Natively each output has a window and a present of its own; the frames may differ between them.
    const SceneLook look = [&](std::string& why) -> std::optional<std::vector<std::pair<int, int>>> {
        ScreenImage shot;
        if (!grab(shot, why))
            return std::nullopt;
        if (shot.width != monitors * width || shot.height != height) {
            why = "the picture is " + std::to_string(shot.width) + "x" + std::to_string(shot.height);
            return std::nullopt;
        }
        std::vector<std::pair<int, int>> shown;
        for (int m = 0; m < monitors; ++m) {
            const auto rows = FittedShownRows(Crop(shot, { m * width, 0, width, height }), why);
            if (!rows) {
                why = "monitor " + std::to_string(m) + ": " + why;
                return std::nullopt;
            }
            shown.push_back(*rows);
        }
        return shown;
    };
    std::string why;
    if (WaitForMovingScene(look, zu5, std::chrono::steady_clock::now() + sessionShowingTime, why))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << why;
}


// Natively, from the protocol log: the outputs that none of zu5's surfaces is on now (each surface's last entering
// without a leaving since, and not destroyed), by their ids; empty when every output shows one.
std::vector<unsigned> OutputsWithoutASurface(const std::string& log)
{
    std::set<unsigned> outputs;
    std::map<unsigned, std::set<unsigned>> on;
    ForEachLogLine(log, [&](const char* text, bool sent) {
        unsigned surface = 0, output = 0;
        int matched = 0;
        if (sent) {
            // %n is set only where the whole request matched.
            if (std::sscanf(text, "wl_surface@%u.destroy()%n", &surface, &matched) == 1 && matched > 0)
                on.erase(surface);
        } else if (std::sscanf(text, "wl_output@%u.mode(", &output) == 1) {
            outputs.insert(output);
        } else if (std::sscanf(text, "wl_surface@%u.enter(wl_output@%u)", &surface, &output) == 2) {
            on[surface].insert(output);
        } else if (std::sscanf(text, "wl_surface@%u.leave(wl_output@%u)", &surface, &output) == 2) {
            on[surface].erase(output);
        }
    });
    std::vector<unsigned> bare;
    for (unsigned output : outputs) {
        if (std::none_of(on.begin(), on.end(), [&](const auto& each) { return each.second.count(output) != 0; }))
            bare.push_back(output);
    }
    return bare;
}


// Natively on mutter: the frames go on, a buffer attached again on every output's surface at least once more.
testing::AssertionResult FramesGoOn(ChildProcess& zu5, int monitors)
{
    const std::size_t before = BuffersAttached(zu5.Errors());
    const auto deadline = std::chrono::steady_clock::now() + sessionShowingTime;
    while (std::chrono::steady_clock::now() < deadline) {
        if (BuffersAttached(zu5.Errors()) >= before + 2 * static_cast<std::size_t>(monitors))
            return testing::AssertionSuccess();
        if (zu5.WaitForExit(100ms))
            return testing::AssertionFailure() << "zu5 ended";
    }
    return testing::AssertionFailure() << "no further frames were attached";
}

testing::AssertionResult BufferOnEveryMonitor(ChildProcess& zu5, int monitors)
{
    const auto deadline = std::chrono::steady_clock::now() + sessionShowingTime;
    std::string why;
    while (std::chrono::steady_clock::now() < deadline) {
        why = BufferOfEveryOutput(zu5.Errors(), monitors);
        if (why.empty())
            return testing::AssertionSuccess();
        if (zu5.WaitForExit(200ms))
            return testing::AssertionFailure() << "zu5 ended before showing the scene";
    }
    return testing::AssertionFailure() << why;
}

EnvironmentChanges ProgramEnvironmentOn(const CompositorSession& session, Path path)
{
    EnvironmentChanges environment = session.Environment(path == Path::xwayland);
    const EnvironmentChanges extra = ProgramEnvironment();
    environment.insert(environment.end(), extra.begin(), extra.end());
    if (path == Path::wayland)
        environment.push_back({ "WAYLAND_DEBUG", "client" });
    return environment;
}

// A run of zu5 that a key ends, once it has its window up.
testing::AssertionResult EndedByAKey(CompositorSession& session, Path path)
{
    ChildProcess first({ Zu5Program(), "/s" }, ProgramEnvironmentOn(session, path));
    if (!first.Started())
        return testing::AssertionFailure() << "the first run did not start";
    const testing::AssertionResult up = WindowUp(session, first, path);
    if (!up)
        return up;
    std::optional<int> exit;
    const auto deadline = std::chrono::steady_clock::now() + sessionShowingTime;
    while (!exit && std::chrono::steady_clock::now() < deadline) {
        if (!session.Tap(evdev::a))
            return testing::AssertionFailure() << "the compositor took no key";
        exit = first.WaitForExit(500ms);
    }
    if (exit != 0)
        return testing::AssertionFailure() << "the first run did not end on a key";
    return testing::AssertionSuccess();
}

std::unique_ptr<CompositorSession> Start(Desktop desktop, int monitors, MonitorSize size)
{
    if (desktop == Desktop::kwin)
        return std::make_unique<KwinSession>(monitors, size);
    return std::make_unique<MutterSession>(std::vector<MonitorSize>(monitors, size));
}

