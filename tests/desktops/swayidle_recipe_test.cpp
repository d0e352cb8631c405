// The README's idle timer for sway, run as it writes it in a headless sway session, with the session's copy of zu5
// on the PATH: swayidle's own signal for "idle now" stands for the five minutes, zu5 shows the scene, and a key ends
// it.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/desktops/sway_session.h"
#include "tests/linux/tested_program.h"

using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t keysymA = 0x61;

// The command in backticks after `before` in README.md.
std::string ReadmeCommandAfter(const std::string& before)
{
    std::ifstream readme(std::string(ZU5_SOURCE_DIR) + "/README.md");
    std::string text, line;
    while (std::getline(readme, line))
        text += line + " ";
    const auto at = text.find(before);
    const auto open = at == std::string::npos ? at : text.find('`', at);
    const auto close = open == std::string::npos ? open : text.find('`', open + 1);
    return close == std::string::npos ? "" : text.substr(open + 1, close - open - 1);
}

// The processes that execute `program`.
std::vector<pid_t> Running(const std::string& program)
{
    std::vector<pid_t> found;
    for (pid_t id : RunningProcesses()) {
        std::error_code error;
        if (std::filesystem::read_symlink("/proc/" + std::to_string(id) + "/exe", error) == program && !error)
            found.push_back(id);
    }
    return found;
}

// Whether process `id` takes `signal` itself, by a handler or blocked for a signalfd (its status's caught and
// blocked signals), so that sending it does not end the process.
bool Catches(pid_t id, int signal)
{
    std::ifstream status("/proc/" + std::to_string(id) + "/status");
    unsigned long long taken = 0;
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0 || line.rfind("SigBlk:", 0) == 0)
            taken |= std::stoull(line.substr(7), nullptr, 16);
    return (taken >> (signal - 1) & 1) != 0;
}

TEST(ReadmeRecipes, SwayidleStartsItWhenTheSessionIsIdle)
{
    const std::string command = ReadmeCommandAfter("After idle time on sway and other wlroots compositors:");
    ASSERT_EQ(command.rfind("swayidle ", 0), 0u) << "no swayidle command in README.md: " << command;
    SwaySession session(1280, 720);
    ASSERT_TRUE(session.Ready()) << session.Problem();
    const std::string program = session.Install(Zu5Program());
    ASSERT_EQ(std::filesystem::path(program).filename(), "zu5");
    EnvironmentChanges environment = session.Environment(false);
    const EnvironmentChanges extra = ProgramEnvironment();
    environment.insert(environment.end(), extra.begin(), extra.end());
    environment.push_back({ "PATH", std::filesystem::path(program).parent_path().string() + ":" + std::getenv("PATH") });
    // The shell gives way to swayidle, so that the signal reaches it.
    ChildProcess swayidle(session.AsUser({ "/bin/sh", "-c", "exec " + command }), environment);
    ASSERT_TRUE(swayidle.Started());

    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!Catches(swayidle.Id(), SIGUSR1) && std::chrono::steady_clock::now() < deadline &&
           !swayidle.WaitForExit(20ms).has_value()) {
    }
    ASSERT_TRUE(Catches(swayidle.Id(), SIGUSR1)) << "swayidle did not come up: " << swayidle.Errors();
    // Once: every signal is one more idle time, which would start zu5 again after the key.
    kill(swayidle.Id(), SIGUSR1);
    while (Running(program).empty() && std::chrono::steady_clock::now() < deadline &&
           !swayidle.WaitForExit(50ms).has_value()) {
    }
    ASSERT_EQ(Running(program).size(), 1u) << "swayidle: " << swayidle.Errors();
    std::string why;
    ASSERT_TRUE(session.WaitForScene(swayidle, why)) << why;

    ASSERT_TRUE(session.Input().Tap(keysymA));
    const auto gone = std::chrono::steady_clock::now() + 5s;
    while (!Running(program).empty() && std::chrono::steady_clock::now() < gone)
        std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(Running(program).empty()) << "zu5 still runs after a key";
    EXPECT_EQ(swayidle.WaitForExit(0ms), std::nullopt) << "swayidle ended: " << swayidle.Errors();
}

} // namespace
