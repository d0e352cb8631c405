// zu5 asked to end in its first moments, before it has a display: it ends with 0, as it does later on.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/linux/child_process.h"
#include "tests/linux/test_times.h"
#include "tests/linux/x_display.h"
#include "tests/linux/tested_program.h"

using namespace std::chrono_literals;

namespace {

// An X server that takes connections and never answers: a client that connects waits in its first call, the moment
// a host that stops the hack at once would catch it in. Listens on the abstract socket of a display number no
// server holds, which Xlib tries first; it goes with its descriptors.
class SilentServer {
public:
    SilentServer()
    {
        for (int number = 900; number < 1000 && display_.empty(); ++number) {
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0)
                return;
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
            std::memcpy(address.sun_path + 1, path.data(), path.size());
            const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
            if (access(path.c_str(), F_OK) != 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0
                && listen(fd, 8) == 0) {
                listening_ = fd;
                display_ = ":" + std::to_string(number);
            } else {
                close(fd);
            }
        }
    }
    ~SilentServer()
    {
        if (client_ >= 0)
            close(client_);
        if (listening_ >= 0)
            close(listening_);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    const std::string& Display() const { return display_; }

    // Waits until a client has connected, and keeps it waiting.
    bool WaitForClient(std::chrono::milliseconds timeout)
    {
        pollfd waiting { listening_, POLLIN, 0 };
        if (poll(&waiting, 1, static_cast<int>(timeout.count())) != 1)
            return false;
        client_ = accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
        return client_ >= 0;
    }

private:
    int listening_ = -1;
    int client_ = -1;
    std::string display_;
};

// Whether `process` has a handler of its own for `signal`, as /proc tells.
bool CatchesSignal(pid_t process, int signal)
{
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) == 0) {
            unsigned long long mask = 0;
            std::istringstream(line.substr(7)) >> std::hex >> mask;
            return (mask >> (signal - 1)) & 1;
        }
    }
    return false;
}

EnvironmentChanges WithProgramEnvironment(EnvironmentChanges environment)
{
    const EnvironmentChanges program = ProgramEnvironment();
    environment.insert(environment.end(), program.begin(), program.end());
    return environment;
}

struct EarlyCase {
    const char* name;
    const char* argument; // `/s` waits in the screen's claim, `--root` in the look for the host's window
    int signal;
};

void PrintTo(const EarlyCase& c, std::ostream* out)
{
    *out << c.name;
}

class EndsWithZero : public testing::TestWithParam<EarlyCase> { };

// The signal comes while zu5 waits for its first answer from the X server, before it has opened anything.
TEST_P(EndsWithZero, OnASignalBeforeTheDisplayExists)
{
    SilentServer server;
    ASSERT_FALSE(server.Display().empty()) << "no free display number for the silent server";
    ChildProcess zu5({ Zu5Program(), GetParam().argument },
        WithProgramEnvironment({ { "DISPLAY", server.Display() }, { "WAYLAND_DISPLAY", std::nullopt },
            { "XSCREENSAVER_WINDOW", std::nullopt } }));
    ASSERT_TRUE(zu5.Started());
    ASSERT_TRUE(server.WaitForClient(sceneShowingTime)) << "zu5 never connected: " << zu5.Errors();
    ASSERT_EQ(kill(zu5.Id(), GetParam().signal), 0);
    const auto exitCode = zu5.WaitForExit(endingTimeout);
    ASSERT_TRUE(exitCode.has_value()) << "zu5 still runs " << endingTimeout.count() << " s after the signal";
    EXPECT_EQ(*exitCode, 0) << zu5.Errors();
}

INSTANTIATE_TEST_SUITE_P(Signals, EndsWithZero,
    testing::Values(EarlyCase { "TerminateWhileClaimingTheScreen", "/s", SIGTERM },
        EarlyCase { "InterruptWhileClaimingTheScreen", "/s", SIGINT },
        EarlyCase { "TerminateWhileFindingTheHostWindow", "--root", SIGTERM },
        EarlyCase { "HangUpWhileFindingTheHostWindow", "--root", SIGHUP }),
    [](const testing::TestParamInfo<EarlyCase>& info) { return std::string(info.param.name); });

// On a real server, the signal sent as soon as zu5 can take it, wherever in its start-up that finds it.
TEST(EndsWithZero, OnASignalAtOnceAfterTheStart)
{
    XvfbServer server(640, 480);
    ASSERT_TRUE(server.Running());
    ChildProcess zu5({ Zu5Program(), "/s" }, WithProgramEnvironment(server.Environment()));
    ASSERT_TRUE(zu5.Started());
    const auto deadline = std::chrono::steady_clock::now() + sceneShowingTime;
    while (!CatchesSignal(zu5.Id(), SIGTERM)) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "zu5 never took SIGTERM";
        ASSERT_FALSE(zu5.WaitForExit(0ms).has_value()) << "zu5 ended on its own: " << zu5.Errors();
        std::this_thread::sleep_for(100us);
    }
    ASSERT_EQ(kill(zu5.Id(), SIGTERM), 0);
    const auto exitCode = zu5.WaitForExit(endingTimeout);
    ASSERT_TRUE(exitCode.has_value()) << "zu5 still runs " << endingTimeout.count() << " s after the signal";
    EXPECT_EQ(*exitCode, 0) << zu5.Errors();
}

} // namespace
