// zu5 under headless mutter and kwin, through their Xwayland and as their own Wayland client, on one monitor and on
// two: the pointer moved over the bare desktop between two runs, a key of a shortcut held as it starts, no input while
// it settles, two nudges of the pointer and a slow drift across the seam between the monitors end nothing; a key, a
// click or a jump then ends it with 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/desktops/kwin_session.h"
#include "tests/desktops/mutter_session.h"
#include "tests/desktops/pointer_streams.h"
#include "tests/desktops/x_desktop.h"
#include "tests/linux/scene_on_screen.h"
#include "tests/linux/test_times.h"
#include "tests/linux/tested_program.h"

using namespace std::chrono_literals;

namespace {

// Wide monitors, so that the picture is scaled by a fraction and barred at the sides; small ones, as the compositor
// composes every frame in software: at 1280 x 720 the cases took half as much processor time again.
constexpr int width = 960;
constexpr int height = 540;
// Long enough for the window to be up and for anything about its decorations to be said.
constexpr auto settleTime = 3s;

enum class Desktop { mutter, kwin };
enum class Path { xwayland, wayland };
enum class Held { none, super, ctrl };
enum class Ending { key, click, jump };

struct Case {
    const char* name;
    Desktop desktop;
    Path path;
    int monitors;
    Held held;
    Ending ending;
};

void PrintTo(const Case& each, std::ostream* out)
{
    *out << each.name;
}

class OnCompositor : public testing::TestWithParam<Case> { };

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

// A picture of the monitors side by side from the left.
using Grab = std::function<bool(ScreenImage&, std::string&)>;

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

// Natively on mutter, which shows no screen without its shell: from the protocol log, each output has a surface made
// full screen on it whose latest buffer is of the output's size. Empty when so, or what is not.
std::string BufferOfEveryOutput(const std::string& log, int monitors)
{
    using Size = std::pair<int, int>;
    std::map<unsigned, Size> outputSize, bufferSize, surfaceBuffer;
    std::map<unsigned, unsigned> surfaceOf, xdgOf, outputOf;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        // "[time] event" or "[time]  -> request"
        const std::size_t end = line.find("] ");
        if (line.empty() || line[0] != '[' || end == std::string::npos)
            continue;
        const char* text = line.c_str() + end + 2;
        const bool sent = std::strncmp(text, " -> ", 4) == 0;
        if (sent)
            text += 4;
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
    }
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

// Natively, from the protocol log: the outputs that none of zu5's surfaces is on now (each surface's last entering
// without a leaving since, and not destroyed), by their ids; empty when every output shows one.
std::vector<unsigned> OutputsWithoutASurface(const std::string& log)
{
    std::set<unsigned> outputs;
    std::map<unsigned, std::set<unsigned>> on;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t end = line.find("] ");
        if (line.empty() || line[0] != '[' || end == std::string::npos)
            continue;
        const char* text = line.c_str() + end + 2;
        unsigned surface = 0, output = 0;
        if (std::sscanf(text, "wl_output@%u.mode(", &output) == 1)
            outputs.insert(output);
        else if (std::sscanf(text, "wl_surface@%u.enter(wl_output@%u)", &surface, &output) == 2)
            on[surface].insert(output);
        else if (std::sscanf(text, "wl_surface@%u.leave(wl_output@%u)", &surface, &output) == 2)
            on[surface].erase(output);
        else if (std::sscanf(text, " -> wl_surface@%u.", &surface) == 1 && std::strstr(text, ".destroy()") != nullptr)
            on.erase(surface);
    }
    std::vector<unsigned> bare;
    for (unsigned output : outputs) {
        if (std::none_of(on.begin(), on.end(), [&](const auto& each) { return each.second.count(output) != 0; }))
            bare.push_back(output);
    }
    return bare;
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

std::uint32_t HeldCode(Held held)
{
    return held == Held::super ? evdev::leftSuper : evdev::leftCtrl;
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

std::unique_ptr<CompositorSession> Start(Desktop desktop, int monitors, MonitorSize size = { width, height })
{
    if (desktop == Desktop::kwin)
        return std::make_unique<KwinSession>(monitors, size);
    return std::make_unique<MutterSession>(std::vector<MonitorSize>(monitors, size));
}

TEST_P(OnCompositor, EndsOnlyOnTheUsersInput)
{
    const Case& each = GetParam();
    std::unique_ptr<CompositorSession> started = Start(each.desktop, each.monitors);
    CompositorSession& session = *started;
    ASSERT_TRUE(session.Ready()) << session.Problem();
    // A first run, ended by a key, leaves Xwayland with the pointer where that run's window last had it.
    ASSERT_TRUE(session.Place(width / 2 + 100, height / 2 + 50));
    ASSERT_TRUE(EndedByAKey(session, each.path));
    // Then moved while no X window is under it; on two monitors near the seam, which the drift crosses.
    const int startX = each.monitors == 2 ? width - 20 : 300;
    ASSERT_TRUE(session.Place(startX, 200));
    if (each.held != Held::none) {
        ASSERT_TRUE(session.Key(HeldCode(each.held), true));
    }

    ChildProcess zu5({ Zu5Program(), "/s" }, ProgramEnvironmentOn(session, each.path));
    ASSERT_TRUE(zu5.Started());
    ASSERT_TRUE(WindowUp(session, zu5, each.path));
    // Through Xwayland, off zu5's window, which spans the monitors; natively on kwin, off what it composes; natively on
    // mutter, only the sizes of what zu5 hands it, and that it goes on handing it frames.
    const auto showsTheScene = [&](bool again) {
        if (each.path == Path::xwayland) {
            return SceneOnEveryMonitor(
                [&](ScreenImage& shot, std::string& why) { return session.XWindowImage("ZU5", shot, why); }, zu5,
                each.monitors);
        }
        if (each.desktop == Desktop::kwin) {
            auto& kwin = static_cast<KwinSession&>(session);
            return SceneOnEveryMonitor(
                [&](ScreenImage& shot, std::string& why) { return kwin.Workspace(shot, why); }, zu5, each.monitors);
        }
        return again ? FramesGoOn(zu5, each.monitors) : BufferOnEveryMonitor(zu5, each.monitors);
    };
    ASSERT_TRUE(showsTheScene(false));
    // What could end it by itself (the stale pointer position Xwayland may report, keys found down) comes within the
    // input gate's settle time after its showing or focus, both past once its scene shows on every monitor: it runs
    // on through that time, and its scene still moves after it.
    ASSERT_EQ(zu5.WaitForExit(settleWatchTime), std::nullopt) << "ended by itself";
    ASSERT_TRUE(showsTheScene(true)) << "after the settle time";
    if (each.held != Held::none) {
        ASSERT_TRUE(session.Key(HeldCode(each.held), false));
        ASSERT_EQ(zu5.WaitForExit(inputHeardTime), std::nullopt) << "ended on the held key's release";
    }
    for (int nudge = 0; nudge < 2; ++nudge) {
        ASSERT_TRUE(session.Move(2, 0));
        ASSERT_EQ(zu5.WaitForExit(inputHeardTime), std::nullopt) << "nudge " << nudge << " ended it";
    }
    // 2 pixels every 100 ms, across the seam on two monitors.
    for (int step = 0; step < 20; ++step) {
        ASSERT_TRUE(session.Move(2, 0));
        ASSERT_EQ(zu5.WaitForExit(100ms), std::nullopt) << "the drift ended it at step " << step;
    }
    ASSERT_EQ(zu5.WaitForExit(inputHeardTime), std::nullopt) << "the drift ended it";

    switch (each.ending) {
    case Ending::key:
        ASSERT_TRUE(session.Tap(evdev::a));
        break;
    case Ending::click:
        ASSERT_TRUE(session.Button(evdev::buttonLeft, true));
        ASSERT_TRUE(session.Button(evdev::buttonLeft, false));
        break;
    case Ending::jump:
        // In two motions, as a hand makes a jump: a first one that only tells where the pointer is ends nothing.
        ASSERT_TRUE(session.Move(-60, 10));
        ASSERT_TRUE(session.Move(-60, 10));
        break;
    }
    EXPECT_EQ(zu5.WaitForExit(inputEndingTime), 0);
    if (each.path == Path::xwayland) {
        EXPECT_EQ(zu5.Errors(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OnCompositor,
    testing::Values(
        Case { "MutterXwaylandOneMonitorSuperHeld_Key", Desktop::mutter, Path::xwayland, 1, Held::super, Ending::key },
        Case {
            "MutterXwaylandOneMonitorCtrlHeld_Click", Desktop::mutter, Path::xwayland, 1, Held::ctrl, Ending::click },
        Case { "MutterXwaylandOneMonitor_Jump", Desktop::mutter, Path::xwayland, 1, Held::none, Ending::jump },
        Case { "MutterXwaylandTwoMonitors_Key", Desktop::mutter, Path::xwayland, 2, Held::none, Ending::key },
        Case { "MutterXwaylandTwoMonitorsSuperHeld_Click", Desktop::mutter, Path::xwayland, 2, Held::super,
            Ending::click },
        Case { "MutterXwaylandTwoMonitorsCtrlHeld_Jump", Desktop::mutter, Path::xwayland, 2, Held::ctrl, Ending::jump },
        Case { "MutterWaylandOneMonitorSuperHeld_Key", Desktop::mutter, Path::wayland, 1, Held::super, Ending::key },
        Case { "MutterWaylandOneMonitorCtrlHeld_Click", Desktop::mutter, Path::wayland, 1, Held::ctrl, Ending::click },
        Case { "MutterWaylandOneMonitor_Jump", Desktop::mutter, Path::wayland, 1, Held::none, Ending::jump },
        Case { "MutterWaylandTwoMonitors_Key", Desktop::mutter, Path::wayland, 2, Held::none, Ending::key },
        Case {
            "MutterWaylandTwoMonitorsSuperHeld_Click", Desktop::mutter, Path::wayland, 2, Held::super, Ending::click },
        Case { "MutterWaylandTwoMonitorsCtrlHeld_Jump", Desktop::mutter, Path::wayland, 2, Held::ctrl, Ending::jump },
        Case { "KwinXwaylandOneMonitorSuperHeld_Key", Desktop::kwin, Path::xwayland, 1, Held::super, Ending::key },
        Case { "KwinXwaylandOneMonitorCtrlHeld_Click", Desktop::kwin, Path::xwayland, 1, Held::ctrl, Ending::click },
        Case { "KwinXwaylandOneMonitor_Jump", Desktop::kwin, Path::xwayland, 1, Held::none, Ending::jump },
        Case { "KwinXwaylandTwoMonitors_Key", Desktop::kwin, Path::xwayland, 2, Held::none, Ending::key },
        Case { "KwinXwaylandTwoMonitorsSuperHeld_Click", Desktop::kwin, Path::xwayland, 2, Held::super, Ending::click },
        Case { "KwinXwaylandTwoMonitorsCtrlHeld_Jump", Desktop::kwin, Path::xwayland, 2, Held::ctrl, Ending::jump },
        Case { "KwinWaylandOneMonitorSuperHeld_Key", Desktop::kwin, Path::wayland, 1, Held::super, Ending::key },
        Case { "KwinWaylandOneMonitorCtrlHeld_Click", Desktop::kwin, Path::wayland, 1, Held::ctrl, Ending::click },
        Case { "KwinWaylandOneMonitor_Jump", Desktop::kwin, Path::wayland, 1, Held::none, Ending::jump },
        Case { "KwinWaylandTwoMonitors_Key", Desktop::kwin, Path::wayland, 2, Held::none, Ending::key },
        Case { "KwinWaylandTwoMonitorsSuperHeld_Click", Desktop::kwin, Path::wayland, 2, Held::super, Ending::click },
        Case { "KwinWaylandTwoMonitorsCtrlHeld_Jump", Desktop::kwin, Path::wayland, 2, Held::ctrl, Ending::jump }),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

struct StreamsCase {
    const char* name;
    Desktop desktop;
    Path path;
    int monitors;
    MonitorSize size;
    // Headless mutter composes large outputs on the processor here, and takes the remote desktop's motions that came
    // meanwhile all at once: at 3840 x 2160, 16 of the creep's, sent 8 ms apart, within 7 ms of its own event times;
    // on two outputs of 1920 x 1080, beside other tests, enough to end it in 2 of 6 runs. There its delivery, not the
    // hand, makes the moves that zu5 hears, so only the hand's move is tried; X11 and kwin try every stream at every
    // size.
    bool steadyDelivery = true;
};

void PrintTo(const StreamsCase& each, std::ostream* out)
{
    *out << each.name;
}

class StreamsOnCompositor : public testing::TestWithParam<StreamsCase> { };

// Moves the pointer as `stream` does, through the compositor's own input, each motion on time.
testing::AssertionResult Stream(CompositorSession& session, const PointerStream& stream)
{
    auto due = std::chrono::steady_clock::now();
    for (int step : stream.Steps()) {
        std::this_thread::sleep_until(due);
        if (!session.Move(step, 0))
            return testing::AssertionFailure() << "the compositor took no motion";
        due += stream.apart;
    }
    return testing::AssertionSuccess();
}

// The same hand's move ends it at every monitor size, on one monitor and on two, through Xwayland and natively; a
// drift, a resting hand's jitter and a touchpad's creep do not, across the seam too.
TEST_P(StreamsOnCompositor, EndOnlyOnAHandsMove)
{
    const StreamsCase& each = GetParam();
    std::unique_ptr<CompositorSession> started = Start(each.desktop, each.monitors, each.size);
    CompositorSession& session = *started;
    ASSERT_TRUE(session.Ready()) << session.Problem();
    ASSERT_TRUE(session.Place(each.monitors > 1 ? each.size.width - 300 : 100, each.size.height / 2));
    ChildProcess zu5({ Zu5Program(), "/s" }, ProgramEnvironmentOn(session, each.path));
    ASSERT_TRUE(zu5.Started());
    ASSERT_TRUE(WindowUp(session, zu5, each.path));
    ASSERT_EQ(zu5.WaitForExit(settleWatchTime), std::nullopt) << "ended by itself";
    // Through Xwayland the first motion may only tell where the pointer is.
    ASSERT_TRUE(session.Move(1, 0));
    ASSERT_EQ(zu5.WaitForExit(inputHeardTime), std::nullopt) << "a nudge ended it";
    for (const PointerStream& stream : each.steadyDelivery ? StreamsThatRunOn() : std::vector<PointerStream> {}) {
        ASSERT_TRUE(Stream(session, stream)) << stream.name;
        ASSERT_EQ(zu5.WaitForExit(inputHeardTime), std::nullopt) << "the " << stream.name << " ended it";
    }
    ASSERT_TRUE(Stream(session, AHandsMove()));
    EXPECT_EQ(zu5.WaitForExit(inputEndingTime), 0) << "the hand's move did not end it";
}

INSTANTIATE_TEST_SUITE_P(Streams, StreamsOnCompositor,
    testing::Values(StreamsCase { "MutterXwayland1280x720", Desktop::mutter, Path::xwayland, 1, { 1280, 720 } },
        StreamsCase { "MutterXwayland3840x2160", Desktop::mutter, Path::xwayland, 1, { 3840, 2160 }, false },
        StreamsCase { "MutterXwaylandTwo1920x1080", Desktop::mutter, Path::xwayland, 2, { 1920, 1080 }, false },
        StreamsCase { "MutterWayland1280x720", Desktop::mutter, Path::wayland, 1, { 1280, 720 } },
        StreamsCase { "MutterWayland3840x2160", Desktop::mutter, Path::wayland, 1, { 3840, 2160 }, false },
        StreamsCase { "MutterWaylandTwo1920x1080", Desktop::mutter, Path::wayland, 2, { 1920, 1080 }, false },
        StreamsCase { "KwinXwayland1280x720", Desktop::kwin, Path::xwayland, 1, { 1280, 720 } },
        StreamsCase { "KwinXwayland3840x2160", Desktop::kwin, Path::xwayland, 1, { 3840, 2160 } },
        StreamsCase { "KwinXwaylandTwo1920x1080", Desktop::kwin, Path::xwayland, 2, { 1920, 1080 } },
        StreamsCase { "KwinWayland1280x720", Desktop::kwin, Path::wayland, 1, { 1280, 720 } },
        StreamsCase { "KwinWayland3840x2160", Desktop::kwin, Path::wayland, 1, { 3840, 2160 } },
        StreamsCase { "KwinWaylandTwo1920x1080", Desktop::kwin, Path::wayland, 2, { 1920, 1080 } }),
    [](const testing::TestParamInfo<StreamsCase>& info) { return std::string(info.param.name); });

// Alt+Tab through Xwayland on kwin: zu5 hears Alt's press, kwin's switcher takes its release. The switcher is the
// window manager's own, which ends nothing, and the next key is no longer one pressed with Alt: it ends it.
TEST(AltTab, ThroughXwaylandOnKwinLeavesTheNextKeyEndingIt)
{
    KwinSession session(1, MonitorSize { width, height });
    ASSERT_TRUE(session.Ready()) << session.Problem();
    ChildProcess zu5({ Zu5Program(), "/s" }, ProgramEnvironmentOn(session, Path::xwayland));
    ASSERT_TRUE(zu5.Started());
    ASSERT_TRUE(WindowUp(session, zu5, Path::xwayland));
    ASSERT_EQ(zu5.WaitForExit(settleWatchTime), std::nullopt) << "ended by itself";
    ASSERT_TRUE(session.Key(evdev::leftAlt, true));
    ASSERT_TRUE(session.Tap(evdev::tab));
    // Held as a hand holds it while the switcher shows.
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(session.Key(evdev::leftAlt, false));
    ASSERT_EQ(zu5.WaitForExit(inputHeardTime), std::nullopt) << "Alt+Tab ended it";
    ASSERT_TRUE(session.Tap(evdev::a));
    EXPECT_EQ(zu5.WaitForExit(inputEndingTime), 0) << "the key after Alt+Tab did not end it";
}

// Alt+Tab to another program's window, which then has the keyboard, ends zu5 with 0 on kwin, through Xwayland and
// natively, as another program taking the foreground does on Windows.
void PrintTo(Path path, std::ostream* out)
{
    *out << (path == Path::xwayland ? "through Xwayland" : "natively");
}

class AltTabToAnotherWindow : public testing::TestWithParam<Path> { };

TEST_P(AltTabToAnotherWindow, EndsIt)
{
    KwinSession session(1, MonitorSize { width, height });
    ASSERT_TRUE(session.Ready()) << session.Problem();
    ChildProcess other({ ZU5_XLOGO, "-title", "another program" }, session.Environment(true));
    ASSERT_TRUE(other.Started());
    std::string why;
    ASSERT_TRUE(session.XWindowShown("another program", std::chrono::steady_clock::now() + sessionShowingTime, why))
        << why;
    ChildProcess zu5({ Zu5Program(), "/s" }, ProgramEnvironmentOn(session, GetParam()));
    ASSERT_TRUE(zu5.Started());
    ASSERT_TRUE(WindowUp(session, zu5, GetParam()));
    ASSERT_EQ(zu5.WaitForExit(settleWatchTime), std::nullopt) << "ended by itself";
    ASSERT_TRUE(session.Key(evdev::leftAlt, true));
    ASSERT_TRUE(session.Tap(evdev::tab));
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(session.Key(evdev::leftAlt, false));
    EXPECT_EQ(zu5.WaitForExit(inputEndingTime + 1s), 0) << "the other window took the keyboard and it ran on";
}

INSTANTIATE_TEST_SUITE_P(Kwin, AltTabToAnotherWindow, testing::Values(Path::xwayland, Path::wayland),
    [](const testing::TestParamInfo<Path>& info) { return info.param == Path::xwayland ? "Xwayland" : "Natively"; });

// A monitor's scale changed from 1 to 2 and back while zu5 runs on two, natively on mutter and through its Xwayland,
// as GNOME's settings change it: no input, it runs on; then a key ends it.
class ScaleChange : public testing::TestWithParam<Path> { };

TEST_P(ScaleChange, OnMutterEndsNothing)
{
    // mutter offers scale 2 only where the logical monitor is at least 800 x 480.
    MutterSession session({ MonitorSize { 1920, 1080 }, MonitorSize { 1920, 1080 } });
    ASSERT_TRUE(session.Ready()) << session.Problem();
    ChildProcess zu5({ Zu5Program(), "/s" }, ProgramEnvironmentOn(session, GetParam()));
    ASSERT_TRUE(zu5.Started());
    ASSERT_TRUE(WindowUp(session, zu5, GetParam()));
    ASSERT_EQ(zu5.WaitForExit(settleWatchTime), std::nullopt) << "ended by itself";
    std::string why;
    // Natively each output still shows one of zu5's windows: SDL minimised one that the compositor's re-placing
    // of the other put beside it.
    const auto everyOutputShown = [&] {
        if (GetParam() == Path::wayland) {
            EXPECT_EQ(OutputsWithoutASurface(zu5.Errors()), std::vector<unsigned> {}) << "outputs showing no window";
        }
    };
    ASSERT_TRUE(session.SetScale(1, 2.0, why)) << why;
    ASSERT_EQ(zu5.WaitForExit(settleWatchTime + 1s), std::nullopt) << "the scale's change ended it";
    everyOutputShown();
    ASSERT_TRUE(session.SetScale(1, 1.0, why)) << why;
    ASSERT_EQ(zu5.WaitForExit(settleWatchTime + 1s), std::nullopt) << "the scale's change back ended it";
    everyOutputShown();
    ASSERT_TRUE(session.Tap(evdev::a));
    EXPECT_EQ(zu5.WaitForExit(inputEndingTime), 0) << "a key did not end it";
}

INSTANTIATE_TEST_SUITE_P(Mutter, ScaleChange, testing::Values(Path::xwayland, Path::wayland),
    [](const testing::TestParamInfo<Path>& info) { return info.param == Path::xwayland ? "Xwayland" : "Natively"; });

// Natively on mutter, which tells the pointer's entering only as the pointer moves: the pointer left where it was as
// zu5 came up, a jump in two motions ends it, the entering coming with the first.
TEST(Jump, NativelyOnMutterEndsOnTheSecondMotionWhenTheEnteringCameWithTheFirst)
{
    MutterSession session({ MonitorSize { 3840, 2160 } });
    ASSERT_TRUE(session.Ready()) << session.Problem();
    ASSERT_TRUE(session.Place(1920, 1080));
    ChildProcess zu5({ Zu5Program(), "/s" }, ProgramEnvironmentOn(session, Path::wayland));
    ASSERT_TRUE(zu5.Started());
    ASSERT_TRUE(WindowUp(session, zu5, Path::wayland));
    ASSERT_EQ(zu5.WaitForExit(settleWatchTime), std::nullopt) << "ended by itself";
    ASSERT_TRUE(session.Move(-60, 10));
    ASSERT_TRUE(session.Move(-60, 10));
    EXPECT_EQ(zu5.WaitForExit(inputEndingTime), 0) << "two motions of a jump did not end it";
}

// Natively on mutter the remote desktop's keyboard comes to a seat that had none with its first key, which mutter
// sends before zu5's window has the keyboard (its protocol log shows the keyboard's entering and no key): the
// arrival itself ends zu5 with 0, whatever that key was, F10 too.
TEST(ArrivingKeyboard, NativelyOnMutterEndsItWhateverItsFirstKey)
{
    MutterSession session({ MonitorSize { width, height } }, false);
    ASSERT_TRUE(session.Ready()) << session.Problem();
    ChildProcess zu5({ Zu5Program(), "/s" }, ProgramEnvironmentOn(session, Path::wayland));
    ASSERT_TRUE(zu5.Started());
    ASSERT_TRUE(BufferOnEveryMonitor(zu5, 1));
    ASSERT_EQ(zu5.WaitForExit(settleWatchTime), std::nullopt) << "ended by itself";
    ASSERT_TRUE(session.Tap(evdev::f10));
    EXPECT_EQ(zu5.WaitForExit(inputEndingTime), 0) << "the keyboard's arrival did not end it";
}

// The wheel ends nothing, on either compositor and either path: notches one by one and in a quick turn, the pointer
// resting; then a key ends it.
struct WheelCase {
    const char* name;
    Desktop desktop;
    Path path;
};

void PrintTo(const WheelCase& each, std::ostream* out)
{
    *out << each.name;
}

class WheelOnCompositor : public testing::TestWithParam<WheelCase> { };

TEST_P(WheelOnCompositor, EndsNothing)
{
    const WheelCase& each = GetParam();
    std::unique_ptr<CompositorSession> started = Start(each.desktop, 1);
    CompositorSession& session = *started;
    ASSERT_TRUE(session.Ready()) << session.Problem();
    // A first run, ended by a key, leaves Xwayland with the pointer where that run's window last had it; the pointer
    // then moves while no X window is under it.
    ASSERT_TRUE(session.Place(width / 2 + 100, height / 2 + 50));
    ASSERT_TRUE(EndedByAKey(session, each.path));
    ASSERT_TRUE(session.Place(width / 2 - 200, height / 2 - 100));
    ChildProcess zu5({ Zu5Program(), "/s" }, ProgramEnvironmentOn(session, each.path));
    ASSERT_TRUE(zu5.Started());
    ASSERT_TRUE(WindowUp(session, zu5, each.path));
    ASSERT_EQ(zu5.WaitForExit(settleWatchTime), std::nullopt) << "ended by itself";
    for (int notch = 0; notch < 4; ++notch) {
        ASSERT_TRUE(session.Wheel(notch % 2 == 0 ? 1 : -1));
        ASSERT_EQ(zu5.WaitForExit(300ms), std::nullopt) << "notch " << notch << " ended it";
    }
    for (int notch = 0; notch < 6; ++notch)
        ASSERT_TRUE(session.Wheel(1));
    ASSERT_EQ(zu5.WaitForExit(inputHeardTime), std::nullopt) << "a quick turn of the wheel ended it";
    ASSERT_TRUE(session.Tap(evdev::a));
    EXPECT_EQ(zu5.WaitForExit(inputEndingTime), 0) << "a key did not end it";
}

INSTANTIATE_TEST_SUITE_P(Wheel, WheelOnCompositor,
    testing::Values(WheelCase { "MutterXwayland", Desktop::mutter, Path::xwayland },
        WheelCase { "MutterWayland", Desktop::mutter, Path::wayland },
        WheelCase { "KwinXwayland", Desktop::kwin, Path::xwayland },
        WheelCase { "KwinWayland", Desktop::kwin, Path::wayland }),
    [](const testing::TestParamInfo<WheelCase>& info) { return std::string(info.param.name); });

// Natively, with nothing asked of the protocol log: standard error stays empty, decorations or not.
void PrintTo(Desktop desktop, std::ostream* out)
{
    *out << (desktop == Desktop::mutter ? "mutter" : "kwin");
}

class Natively : public testing::TestWithParam<Desktop> { };

TEST_P(Natively, SaysNothingOnStandardError)
{
    std::unique_ptr<CompositorSession> started = Start(GetParam(), 1);
    CompositorSession& session = *started;
    ASSERT_TRUE(session.Ready()) << session.Problem();
    EnvironmentChanges environment = session.Environment(false);
    const EnvironmentChanges extra = ProgramEnvironment();
    environment.insert(environment.end(), extra.begin(), extra.end());
    ChildProcess zu5({ Zu5Program(), "/s" }, environment);
    ASSERT_TRUE(zu5.Started());
    ASSERT_EQ(zu5.WaitForExit(settleTime), std::nullopt) << "ended by itself: " << zu5.Errors();
    // A key each half second until it has the keyboard and ends.
    std::optional<int> exit;
    const auto deadline = std::chrono::steady_clock::now() + sessionShowingTime;
    while (!exit && std::chrono::steady_clock::now() < deadline) {
        ASSERT_TRUE(session.Tap(evdev::a));
        exit = zu5.WaitForExit(500ms);
    }
    EXPECT_EQ(exit, 0);
    EXPECT_EQ(zu5.Errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Desktops, Natively, testing::Values(Desktop::mutter, Desktop::kwin),
    [](const testing::TestParamInfo<Desktop>& info) { return info.param == Desktop::mutter ? "Mutter" : "Kwin"; });

} // namespace
