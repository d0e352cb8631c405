// Which display zu5 takes from what the environment names and what answers there, and what it says when none does.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "compat/linux/display_choice.h"

namespace {

// A unix socket that takes connections, as a compositor's does, in a directory of its own.
class ListeningSocket {
public:
    // A constructor cannot use gtest's ASSERT macros, so a failed step is only recorded here and
    // the test checks Listening() first.
    ListeningSocket()
    {
        char pattern[] = "/tmp/zu5-choice-XXXXXX";
        directory_ = mkdtemp(pattern) != nullptr ? pattern : "";
        socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const std::string path = directory_ + "/wayland-5";
        // The path is 32 characters, well within sun_path, so the unchecked copy fits.
        std::strcpy(address.sun_path, path.c_str());
        // Nothing ever calls accept: the kernel completes a client's connect and queues it in the
        // backlog, which is enough for a probe to count as answered.
        listening_ = bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
            && listen(socket_, 4) == 0;
    }
    ~ListeningSocket()
    {
        close(socket_);
        // Closing a unix socket leaves its file behind, so the directory is removed with its
        // contents.
        std::filesystem::remove_all(directory_);
    }
    bool Listening() const { return listening_; }
    const std::string& Directory() const { return directory_; }

private:
    std::string directory_;
    int socket_ = -1;
    bool listening_ = false;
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

} // namespace
