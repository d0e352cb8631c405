// Which display zu5 takes from what the environment names and what answers there, and what it says when none does.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "compat/linux/display_choice.h"
#include "tests/linux/child_process.h"
#include "tests/linux/tested_program.h"

namespace {

// A unix socket served as `manner` says: as a compositor does, answering a client's round trip; or by a program that
// accepts each connection and closes it, or keeps it and says nothing; or by a compositor that answers the first
// client and hangs before the next. It lies in a directory of its own as `wayland-5`, or, as `Place::xServer`, in the
// abstract namespace as an X server's socket (where Xlib looks first, needing no folder of anyone's) at a display
// number nobody uses.
class ListeningSocket {
public:
    enum class Manner { answers, closes, silent, answersFirst };
    enum class Place { runtimeDirectory, xServer };

    explicit ListeningSocket(Manner manner = Manner::answers, Place place = Place::runtimeDirectory)
        : manner_(manner)
    {
        socket_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (place == Place::runtimeDirectory) {
            char pattern[] = "/tmp/zu5-choice-XXXXXX";
            directory_ = mkdtemp(pattern) != nullptr ? pattern : "";
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            const std::string path = directory_ + "/wayland-5";
            std::strcpy(address.sun_path, path.c_str());
            listening_ = bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
                && listen(socket_, 4) == 0;
        }
        for (int number = 600; place == Place::xServer && number < 700 && !listening_; ++number) {
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
            std::memcpy(address.sun_path + 1, name.c_str(), name.size());
            const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
            listening_ = bind(socket_, reinterpret_cast<const sockaddr*>(&address), size) == 0 && listen(socket_, 4) == 0;
            if (listening_)
                display_ = ":" + std::to_string(number);
        }
        if (listening_)
            server_ = std::thread([this] { Serve(); });
    }
    ~ListeningSocket()
    {
        // Wakes the accept.
        shutdown(socket_, SHUT_RDWR);
        if (server_.joinable())
            server_.join();
        // The connections kept by an X server's socket stay open until the test program ends: zu5's start gives up
        // waiting on them but leaves its attempt blocked, and woken by their end it would run on into Xlib while the
        // program ends, as it never does against a server that stays silent.
        if (display_.empty())
            for (int kept : kept_)
                close(kept);
        close(socket_);
        if (!directory_.empty())
            std::filesystem::remove_all(directory_);
    }
    bool Listening() const { return listening_; }
    const std::string& Directory() const { return directory_; }
    // The X display it stands for, as Place::xServer.
    const std::string& Display() const { return display_; }
    // Whether a client has connected after the first one, within `deadline`.
    bool SecondClientCame(std::chrono::milliseconds deadline) const
    {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (clients_ < 2 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return clients_ >= 2;
    }

private:
    void Serve()
    {
        for (;;) {
            const int client = accept(socket_, nullptr, nullptr);
            if (client < 0)
                return;
            const bool answers = manner_ == Manner::answers || (manner_ == Manner::answersFirst && ++clients_ == 1);
            if (manner_ == Manner::silent || (manner_ == Manner::answersFirst && !answers)) {
                kept_.push_back(client);
                continue;
            }
            // wl_display.sync's new callback, answered by its done event and the display's delete_id.
            std::uint32_t request[3] = {};
            if (answers && recv(client, request, sizeof request, MSG_WAITALL) == sizeof request) {
                const std::uint32_t answer[] = { request[2], 12u << 16 | 0, 1, 1, 12u << 16 | 1, request[2] };
                send(client, answer, sizeof answer, MSG_NOSIGNAL);
            }
            close(client);
        }
    }

    Manner manner_;
    std::string directory_;
    std::string display_;
    int socket_ = -1;
    bool listening_ = false;
    std::thread server_;
    std::vector<int> kept_;
    std::atomic<int> clients_ { 0 };
};

TEST(DisplayChoice, TakesTheCompositorThatAnswers)
{
    ListeningSocket compositor;
    ASSERT_TRUE(compositor.Listening());
    // Points into the fixture's own string, so the fixture must outlive the table.
    const char* runtime = compositor.Directory().c_str();
    const std::string absolute = compositor.Directory() + "/wayland-5";

    struct Case {
        const char* x11;
        const char* wayland;
        const char* runtime;
        const char* named;
        std::string driver;
        std::string problem;
    };
    // DISPLAY is null or empty in each row, which leaves the outcome to the Wayland name. An
    // absolute path needs no runtime directory, while the bare wayland-5 fails without one. Naming
    // x11 gives neither driver nor problem even though the compositor answers; naming wayland does
    // not silence the problem in the last row, where empty names count as unset.
    const Case cases[] = {
        { nullptr, "wayland-5", runtime, nullptr, "wayland", "" },
        { "", absolute.c_str(), nullptr, nullptr, "wayland", "" },
        // The user's SDL_VIDEODRIVER is SDL's to follow.
        { nullptr, "wayland-5", runtime, "x11", "", "" },
        { nullptr, "wayland-6", runtime, nullptr, "",
            "no display: no Wayland compositor answers at WAYLAND_DISPLAY=wayland-6" },
        { nullptr, "wayland-5", nullptr, nullptr, "",
            "no display: no Wayland compositor answers at WAYLAND_DISPLAY=wayland-5" },
        { nullptr, nullptr, runtime, nullptr, "", "no display: neither DISPLAY nor WAYLAND_DISPLAY is set" },
        { "", "", runtime, "wayland", "", "no display: neither DISPLAY nor WAYLAND_DISPLAY is set" },
    };
    for (const Case& c : cases) {
        const host::DisplayChoice choice = host::ChooseDisplay(c.x11, c.wayland, c.runtime, c.named);
        EXPECT_EQ(choice.driver, c.driver) << (c.wayland ? c.wayland : "(unset)");
        EXPECT_EQ(choice.problem, c.problem) << (c.wayland ? c.wayland : "(unset)");
    }
}

// A socket that takes the connection and closes it, or keeps it and never answers, is no compositor: SDL's start on it
// would crash or wait for ever. Said as where none listens, the silent one once it has had its time.
TEST(DisplayChoice, TakesNoSocketThatDoesNotAnswer)
{
    for (const auto manner : { ListeningSocket::Manner::closes, ListeningSocket::Manner::silent }) {
        ListeningSocket socket(manner);
        ASSERT_TRUE(socket.Listening());
        const host::DisplayChoice choice = host::ChooseDisplay(nullptr, "wayland-5", socket.Directory().c_str(), nullptr);
        EXPECT_EQ(choice.driver, "");
        EXPECT_EQ(choice.problem, "no display: no Wayland compositor answers at WAYLAND_DISPLAY=wayland-5");
    }
}

// zu5 itself on a socket that takes the connection and closes it: where SDL's start crashed, it says so as where no
// compositor listens, and ends with 0.
TEST(DisplayChoice, Zu5OnASocketThatClosesSaysNoCompositorAnswers)
{
    ListeningSocket socket(ListeningSocket::Manner::closes);
    ASSERT_TRUE(socket.Listening());
    ChildProcess zu5({ Zu5Program(), "/s" },
        { { "DISPLAY", std::nullopt }, { "WAYLAND_DISPLAY", "wayland-5" }, { "XDG_RUNTIME_DIR", socket.Directory() } });
    ASSERT_TRUE(zu5.Started());
    EXPECT_EQ(zu5.WaitForExit(std::chrono::seconds(20)), 0);
    EXPECT_EQ(zu5.Errors(),
        "zu5: no display: no Wayland compositor answers at WAYLAND_DISPLAY=wayland-5\n"
        "ZU5: DirectDraw object can not be created!\n");
}

// An X server that takes the connection and says nothing is no display, said within its time, and a compositor named
// beside it is taken instead.
TEST(DisplayChoice, TakesNoXServerThatDoesNotAnswer)
{
    ListeningSocket x(ListeningSocket::Manner::silent, ListeningSocket::Place::xServer);
    ASSERT_TRUE(x.Listening());
    ListeningSocket compositor;
    ASSERT_TRUE(compositor.Listening());
    const auto start = std::chrono::steady_clock::now();
    host::DisplayChoice choice = host::ChooseDisplay(x.Display().c_str(), nullptr, nullptr, nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    EXPECT_EQ(choice.problem, "no display: the X server at DISPLAY=" + x.Display() + " does not answer");
    choice = host::ChooseDisplay(x.Display().c_str(), "wayland-5", compositor.Directory().c_str(), nullptr);
    EXPECT_EQ(choice.driver, "wayland");
    EXPECT_EQ(choice.problem, "");
}

// A compositor that answered zu5's first question and hangs before SDL's start is through: a quit signal ends zu5 at
// once with 0, and without one the start's deadline ends it with one line and the display's exit code.
TEST(DisplayChoice, Zu5OnACompositorThatHangsAsItStartsCanBeEnded)
{
    const EnvironmentChanges environment = { { "DISPLAY", std::nullopt }, { "WAYLAND_DISPLAY", "wayland-5" } };
    for (const int signal : { SIGTERM, SIGINT, SIGHUP }) {
        ListeningSocket compositor(ListeningSocket::Manner::answersFirst);
        ASSERT_TRUE(compositor.Listening());
        EnvironmentChanges changes = environment;
        changes.push_back({ "XDG_RUNTIME_DIR", compositor.Directory() });
        ChildProcess zu5({ Zu5Program(), "/s" }, changes);
        ASSERT_TRUE(zu5.Started());
        // SDL's own connection, past the first question's.
        ASSERT_TRUE(compositor.SecondClientCame(std::chrono::seconds(20)));
        ASSERT_EQ(zu5.WaitForExit(std::chrono::milliseconds(100)), std::nullopt);
        kill(zu5.Id(), signal);
        EXPECT_EQ(zu5.WaitForExit(std::chrono::seconds(3)), 0) << strsignal(signal);
    }
    ListeningSocket compositor(ListeningSocket::Manner::answersFirst);
    ASSERT_TRUE(compositor.Listening());
    EnvironmentChanges changes = environment;
    changes.push_back({ "XDG_RUNTIME_DIR", compositor.Directory() });
    ChildProcess zu5({ Zu5Program(), "/s" }, changes);
    ASSERT_TRUE(zu5.Started());
    EXPECT_EQ(zu5.WaitForExit(std::chrono::seconds(30)), 2);
    EXPECT_EQ(zu5.Errors(),
        "zu5: the display does not answer: the Wayland compositor at WAYLAND_DISPLAY=wayland-5 has not let SDL open it "
        "in 10 s\n");
}

} // namespace
