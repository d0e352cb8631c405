// zu5's own --help and --version, answered on standard output with exit code 0 before anything is opened: with an X
// server that records every client's connection and a Wayland socket that nobody accepts on, neither hears from it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/linux/child_process.h"
#include "tests/linux/x_display.h"
#include "tests/linux/tested_program.h"

using namespace std::chrono_literals;

namespace {

// A listening Unix socket standing in for a compositor's: a client's connect completes in the kernel, so a connection
// that anyone made waits in its queue until taken.
class RecordingSocket {
public:
    RecordingSocket()
    {
        path_ = "/tmp/zu5-options-" + std::to_string(getpid()) + ".socket";
        unlink(path_.c_str());
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        listening_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     listen(fd_, 8) == 0;
    }
    ~RecordingSocket()
    {
        if (fd_ >= 0)
            close(fd_);
        unlink(path_.c_str());
    }
    bool Listening() const { return listening_; }
    const std::string& Path() const { return path_; }
    bool Connected()
    {
        const int client = accept(fd_, nullptr, nullptr);
        if (client < 0)
            return false;
        close(client);
        return true;
    }

private:
    std::string path_;
    int fd_ = -1;
    bool listening_ = false;
};

// The ids of the processes whose connections the server's audit trail records from `offset` on.
std::vector<std::string> ConnectedClients(const std::string& log, std::size_t offset)
{
    std::vector<std::string> clients;
    std::istringstream lines(log.substr(offset));
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.find(" pid=");
        if (line.find(" connected from ") != std::string::npos && at != std::string::npos)
            clients.push_back(line.substr(at + 5, line.find(' ', at + 5) - at - 5));
    }
    return clients;
}

struct OptionCase {
    std::string name;
    std::vector<std::string> arguments;
    bool help;
};

void PrintTo(const OptionCase& c, std::ostream* out) { *out << c.name; }

void ExpectAnswer(ChildProcess& zu5, bool help)
{
    ASSERT_TRUE(zu5.Started());
    EXPECT_EQ(zu5.WaitForExit(20s), 0);
    EXPECT_EQ(zu5.Errors(), "");
    if (help) {
        EXPECT_EQ(zu5.Output().rfind("usage: zu5 ", 0), 0u) << zu5.Output();
        for (const char* named : { "--root", "--window-id", "/p N", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                 "XSCREENSAVER_WINDOW", "Exit status", "  2  " })
            EXPECT_NE(zu5.Output().find(named), std::string::npos) << named << " missing from: " << zu5.Output();
    } else {
        EXPECT_EQ(zu5.Output(), "zu5 " ZU5_VERSION "\n");
    }
}

class LinuxOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(LinuxOptions, AreAnsweredWithoutOpeningADisplay)
{
    XvfbServer server(640, 480, 24, { "-audit", "2" });
    ASSERT_TRUE(server.Running());
    RecordingSocket compositor;
    ASSERT_TRUE(compositor.Listening());
    const std::size_t before = server.Errors().size();

    std::vector<std::string> argv { Zu5Program() };
    argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    EnvironmentChanges environment = ProgramEnvironment();
    environment.insert(environment.end(),
        { { "DISPLAY", server.Display() }, { "WAYLAND_DISPLAY", compositor.Path() }, { "XSCREENSAVER_WINDOW", "0x1" } });
    ChildProcess zu5(argv, environment);
    ExpectAnswer(zu5, GetParam().help);
    EXPECT_FALSE(compositor.Connected()) << "zu5 connected to the Wayland socket";

    // A zu5 that does connect (to look for a window that is not there), so that the server has recorded everything
    // before it once its connection shows in the trail.
    ChildProcess looking({ Zu5Program(), "--window-id", "0x1" }, environment);
    ASSERT_TRUE(looking.Started());
    EXPECT_EQ(looking.WaitForExit(20s), 1);
    const std::string lookingId = std::to_string(looking.Id());
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    std::vector<std::string> clients;
    while ((clients = ConnectedClients(server.Errors(), before)).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(clients, std::vector<std::string> { lookingId }) << server.Errors().substr(before);
}

INSTANTIATE_TEST_SUITE_P(Words, LinuxOptions,
    testing::Values(OptionCase { "Help", { "--help" }, true }, OptionCase { "ShortHelp", { "-h" }, true },
        OptionCase { "Version", { "--version" }, false }, OptionCase { "ShortVersion", { "-V" }, false },
        OptionCase { "HelpAfterAWindowsArgument", { "/s", "--help" }, true },
        OptionCase { "VersionAfterTheHostsOption", { "--root", "--version" }, false },
        OptionCase { "HelpAfterABadWindowId", { "--window-id", "nonsense", "-h" }, true }),
    [](const testing::TestParamInfo<OptionCase>& info) { return info.param.name; });

TEST(LinuxOptionsWithoutADisplay, AreAnsweredWithNoLineAboutTheDisplay)
{
    EnvironmentChanges environment = ProgramEnvironment();
    environment.insert(environment.end(), { { "DISPLAY", std::nullopt }, { "WAYLAND_DISPLAY", std::nullopt } });
    for (const bool help : { true, false }) {
        ChildProcess zu5({ Zu5Program(), help ? "--help" : "--version" }, environment);
        ExpectAnswer(zu5, help);
    }
}

} // namespace
