// zu5 under a headless mutter or kwin of the test's own, through its Xwayland or as its own Wayland client: starting
// it there, whether its window is up, what its monitors show, and what its protocol log tells of its outputs.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/desktops/compositor_session.h"
#include "tests/linux/child_process.h"
#include "tests/linux/x_display.h"

// Wide monitors, so that the picture is scaled by a fraction and barred at the sides; small ones, as the compositor
// composes every frame in software: at 1280 x 720 the cases took half as much processor time again.
inline constexpr int width = 960;
inline constexpr int height = 540;

enum class Desktop { mutter, kwin };
enum class Path { xwayland, wayland };

void PrintTo(Desktop desktop, std::ostream* out);
void PrintTo(Path path, std::ostream* out);

// Whether zu5 has its window up and the keyboard: through Xwayland its X window shows, natively the compositor's
// keyboard focus is in the protocol log.
testing::AssertionResult WindowUp(CompositorSession& session, ChildProcess& zu5, Path path);

// A picture of the monitors side by side from the left.
using Grab = std::function<bool(ScreenImage&, std::string&)>;

// Every monitor shows the picture fitted into it.
testing::AssertionResult SceneOnEveryMonitor(const Grab& grab, ChildProcess& zu5, int monitors);

// Natively, from the protocol log: the outputs that none of zu5's surfaces is on now (each surface's last entering
// without a leaving since, and not destroyed), by their ids; empty when every output shows one.
std::vector<unsigned> OutputsWithoutASurface(const std::string& log);

// Natively on mutter: the frames go on, a buffer attached again on every output's surface at least once more.
testing::AssertionResult FramesGoOn(ChildProcess& zu5, int monitors);

// Natively on mutter, which shows no screen without its shell: by the protocol log, each output gets a surface made
// full screen on it whose latest buffer is of the output's size.
testing::AssertionResult BufferOnEveryMonitor(ChildProcess& zu5, int monitors);

// What zu5 runs with on `path`: the session's environment and the tested program's, natively with its protocol log on
// standard error.
EnvironmentChanges ProgramEnvironmentOn(const CompositorSession& session, Path path);

// A run of zu5 that a key ends, once it has its window up.
testing::AssertionResult EndedByAKey(CompositorSession& session, Path path);

// A session of `desktop` with `monitors` monitors of `size` side by side.
std::unique_ptr<CompositorSession> Start(Desktop desktop, int monitors, MonitorSize size = { width, height });
