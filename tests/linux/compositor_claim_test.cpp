// The claim on a Wayland compositor: the socket each way of naming the compositor leads to, one claim for it however
// it is named and whoever claims it, and a claim that another process holds until it ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <utility>
#include <cstring>
#include <algorithm>

#include "compat/linux/compositor_claim.h"

namespace {

TEST(CompositorSocketPath, IsWhereTheNameLeads)
{
    struct Case {
        const char* display;
        const char* runtime;
        std::string path;
    };
    const Case cases[] = {
        { "wayland-1", "/run/user/1000", "/run/user/1000/wayland-1" },
        { "/tmp/sockets/wayland-7", "/run/user/1000", "/tmp/sockets/wayland-7" },
        { "/tmp/sockets/wayland-7", nullptr, "/tmp/sockets/wayland-7" },
        { "wayland-1", nullptr, "" },
        { "wayland-1", "", "" },
        { "", "/run/user/1000", "" },
        { nullptr, "/run/user/1000", "" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::CompositorSocketPath(c.display, c.runtime), c.path)
            << (c.display ? c.display : "(unset)") << " in " << (c.runtime ? c.runtime : "(unset)");
    }
}

// A unix socket bound at `path`, as a compositor's is.
class BoundSocket {
public:
    explicit BoundSocket(const std::string& path)
    {
        socket_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        bound_ = bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~BoundSocket() { close(socket_); }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;
    bool Bound() const { return bound_; }

private:
    int socket_ = -1;
    bool bound_ = false;
};

// Whether another process could claim the compositor. The child lets go of its copy of the parent's descriptor
// first, which leaves the parent's claim as it was.
bool ClaimInChild()
{
    const pid_t child = fork();
    if (child == 0) {
        host::ReleaseCompositor();
        _exit(host::ClaimCompositor() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(CompositorClaim, HeldUntilReleasedOrTheHolderEnds)
{
    char directory[] = "/tmp/zu5-claim-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    BoundSocket nine(std::string(directory) + "/wayland-9"), ten(std::string(directory) + "/wayland-10");
    ASSERT_TRUE(nine.Bound() && ten.Bound());
    setenv("XDG_RUNTIME_DIR", directory, 1);
    setenv("WAYLAND_DISPLAY", "wayland-9", 1);

    ASSERT_TRUE(host::ClaimCompositor());
    EXPECT_FALSE(ClaimInChild());
    host::ReleaseCompositor();
    EXPECT_TRUE(ClaimInChild()) << "a released claim is free";

    // A holder killed outright leaves it free.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        const char taken = host::ClaimCompositor() ? 1 : 0;
        (void)!write(ready[1], &taken, 1);
        pause();
        _exit(0);
    }
    char taken = 0;
    ASSERT_EQ(read(ready[0], &taken, 1), 1);
    EXPECT_EQ(taken, 1);
    EXPECT_FALSE(host::ClaimCompositor());
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(host::ClaimCompositor());
    host::ReleaseCompositor();
    close(ready[0]);
    close(ready[1]);

    // Another compositor is another claim.
    ASSERT_TRUE(host::ClaimCompositor());
    setenv("WAYLAND_DISPLAY", "wayland-10", 1);
    EXPECT_TRUE(ClaimInChild());
    host::ReleaseCompositor();

    unsetenv("WAYLAND_DISPLAY");
    unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::remove_all(directory);
}

// A claimant in a process of its own, run as `user`, holding what it claimed until it is destroyed.
class Claimant {
public:
    Claimant(uid_t user, const std::string& display, const std::string& runtime)
    {
        int result[2], release[2];
        if (pipe(result) != 0 || pipe(release) != 0)
            return;
        process_ = fork();
        if (process_ == 0) {
            close(result[0]);
            close(release[1]);
            setenv("WAYLAND_DISPLAY", display.c_str(), 1);
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            host::ReleaseCompositor();
            char claimed = 'n';
            if (setgid(user) == 0 && setuid(user) == 0)
                claimed = host::ClaimCompositor() ? 'y' : 'n';
            (void)!write(result[1], &claimed, 1);
            char ignored;
            (void)!read(release[0], &ignored, 1);
            _exit(0);
        }
        close(result[1]);
        close(release[0]);
        release_ = release[1];
        char claimed = 0;
        pollfd ready { result[0], POLLIN, 0 };
        if (poll(&ready, 1, 10000) == 1 && read(result[0], &claimed, 1) == 1)
            claimed_ = claimed == 'y';
        close(result[0]);
    }
    ~Claimant()
    {
        close(release_);
        if (process_ > 0)
            waitpid(process_, nullptr, 0);
    }
    Claimant(const Claimant&) = delete;
    Claimant& operator=(const Claimant&) = delete;
    bool Claimed() const { return claimed_; }

private:
    pid_t process_ = -1;
    int release_ = -1;
    bool claimed_ = false;
};

// However the compositor's socket is named (by its name in the runtime directory, its path, a link to it, a link to
// its folder, another name of the same file), one claim holds it, and no file is made for it anywhere.
TEST(CompositorClaim, OneForTheSocketHoweverItIsNamed)
{
    namespace fs = std::filesystem;
    const fs::path top = fs::temp_directory_path() / ("zu5-claim-names-" + std::to_string(getpid()));
    fs::remove_all(top);
    const fs::path runtime = top / "runtime", other = top / "other";
    fs::create_directories(runtime);
    fs::create_directories(other);
    BoundSocket compositor((runtime / "wayland-1").string());
    ASSERT_TRUE(compositor.Bound());
    fs::create_symlink(runtime / "wayland-1", other / "alias");
    fs::create_directory_symlink(runtime, other / "folder");
    fs::create_hard_link(runtime / "wayland-1", other / "hard");
    const auto before = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(top))
            names.push_back(entry.path().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> files = before();

    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("WAYLAND_DISPLAY", "wayland-1", 1);
    ASSERT_TRUE(host::ClaimCompositor());
    const std::pair<std::string, std::string> names[] = {
        { "wayland-1", runtime.string() },
        { (runtime / "wayland-1").string(), other.string() },
        { (other / "alias").string(), other.string() },
        { "alias", other.string() },
        { (other / "folder" / "wayland-1").string(), runtime.string() },
        { (other / "hard").string(), runtime.string() },
        { (runtime / "." / "wayland-1").string(), runtime.string() },
    };
    for (const auto& [display, directory] : names) {
        setenv("WAYLAND_DISPLAY", display.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", directory.c_str(), 1);
        EXPECT_FALSE(ClaimInChild()) << display << " in " << directory << " claimed it a second time";
    }
    host::ReleaseCompositor();
    EXPECT_TRUE(ClaimInChild()) << "a released claim is free";
    EXPECT_EQ(before(), files) << "the claim made a file";
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("XDG_RUNTIME_DIR");
    fs::remove_all(top);
}

// Root started with its own environment and the user's compositor named by its path is the user's zu5's second: one
// runs per compositor, whoever starts it, in either order.
TEST(CompositorClaim, OneForTheCompositorWhicheverUserStartsIt)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to run the claims as another user";
    namespace fs = std::filesystem;
    const uid_t user = 65534;  // nobody
    const fs::path top = fs::temp_directory_path() / ("zu5-claim-users-" + std::to_string(getpid()));
    fs::remove_all(top);
    const fs::path runtime = top / "runtime", roots = top / "root";
    fs::create_directories(runtime);
    fs::create_directories(roots);
    fs::permissions(top, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    BoundSocket compositor((runtime / "wayland-1").string());
    ASSERT_TRUE(compositor.Bound());
    ASSERT_EQ(chown(runtime.c_str(), user, user), 0);
    ASSERT_EQ(chown((runtime / "wayland-1").c_str(), user, user), 0);
    fs::permissions(runtime, fs::perms::owner_all);
    const std::string path = (runtime / "wayland-1").string();
    {
        Claimant users(user, "wayland-1", runtime.string());
        ASSERT_TRUE(users.Claimed());
        Claimant rootsRun(0, path, roots.string());
        EXPECT_FALSE(rootsRun.Claimed()) << "root's zu5 ran beside the user's";
    }
    {
        Claimant rootsRun(0, path, roots.string());
        ASSERT_TRUE(rootsRun.Claimed());
        Claimant users(user, "wayland-1", runtime.string());
        EXPECT_FALSE(users.Claimed()) << "the user's zu5 ran beside root's";
    }
    fs::remove_all(top);
}

} // namespace
