// The claim on a Wayland compositor: the lock file each way of naming the compositor gives, and a claim that another
// process holds until it ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "compat/linux/compositor_claim.h"

namespace {

TEST(CompositorLockPath, NamedAfterTheCompositorsSocket)
{
    struct Case {
        const char* display;
        const char* runtime;
        std::string path;
    };
    const Case cases[] = {
        { "wayland-1", "/run/user/1000", "/run/user/1000/zu5-wayland-1.lock" },
        // Wherever the socket is, the claim is in the user's own runtime directory.
        { "/tmp/sockets/wayland-7", "/run/user/1000", "/run/user/1000/zu5-%2Ftmp%2Fsockets%2Fwayland-7.lock" },
        { "/run/user/1000/wayland-1", "/run/user/1000", "/run/user/1000/zu5-wayland-1.lock" },
        { "/tmp/50%/wayland-7", "/run/user/1000", "/run/user/1000/zu5-%2Ftmp%2F50%25%2Fwayland-7.lock" },
        { "/tmp/sockets/wayland-7", nullptr, "" },
        { "wayland-1", nullptr, "" },
        { "wayland-1", "", "" },
        { "", "/run/user/1000", "" },
        { nullptr, "/run/user/1000", "" },
        { "sub/wayland-1", "/run/user/1000", "" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::CompositorLockPath(c.display, c.runtime), c.path)
            << (c.display ? c.display : "(unset)") << " in " << (c.runtime ? c.runtime : "(unset)");
    }
}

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

// Whatever stands at the lock's path, left by a dead run or another user, or wherever the socket lies: the user's
// first zu5 claims the compositor and the second is refused, and nothing outside the user's runtime directory is
// made or followed.
TEST(CompositorClaim, HoldsWhateverStandsWhereItsLockGoes)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to run the claims as another user and leave that user's files";
    namespace fs = std::filesystem;
    const uid_t user = 65534;  // nobody
    const fs::path top = fs::temp_directory_path() / ("zu5-claim-" + std::to_string(getpid()));
    const fs::path runtime = top / "runtime", sockets = top / "sockets", outside = top / "outside";
    struct Case {
        const char* name;
        std::string display;
        void (*prepare)(const fs::path& lock, const fs::path& outside);
    };
    const Case cases[] = {
        { "a symbolic link", "wayland-1",
            [](const fs::path& lock, const fs::path& outside) { fs::create_symlink(outside / "target", lock); } },
        { "another user's private file", "wayland-1",
            [](const fs::path& lock, const fs::path&) {
                std::fclose(std::fopen(lock.c_str(), "w"));
                fs::permissions(lock, fs::perms::owner_read | fs::perms::owner_write);
            } },
        { "a FIFO", "wayland-1", [](const fs::path& lock, const fs::path&) { mkfifo(lock.c_str(), 0600); } },
        { "nothing, the socket in a folder the user cannot write", (sockets / "wayland-1").string(),
            [](const fs::path&, const fs::path&) { } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(top);
        fs::create_directories(runtime);
        fs::create_directories(sockets);
        fs::create_directories(outside);
        fs::permissions(top, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        ASSERT_EQ(chown(runtime.c_str(), user, user), 0);
        fs::permissions(runtime, fs::perms::owner_all);
        const fs::path lock = host::CompositorLockPath(c.display.c_str(), runtime.c_str());
        ASSERT_EQ(lock.parent_path(), runtime);
        c.prepare(lock, outside);
        {
            Claimant first(user, c.display, runtime);
            EXPECT_TRUE(first.Claimed());
            Claimant second(user, c.display, runtime);
            EXPECT_FALSE(second.Claimed()) << "two claimed one compositor";
        }
        Claimant again(user, c.display, runtime);
        EXPECT_TRUE(again.Claimed()) << "a claim outlived its holder";
        EXPECT_TRUE(fs::is_empty(outside)) << "something was made through the link";
        EXPECT_TRUE(fs::is_empty(sockets)) << "something was made beside the socket";
    }
    fs::remove_all(top);
}

// Root started with the user's environment does not write to the user's runtime directory: it is refused while the
// user's zu5 holds the claim, and without one it runs, saying why it claims nothing.
TEST(CompositorClaim, AnotherUsersRuntimeDirectoryIsCheckedButNotWritten)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to run the claims as another user";
    namespace fs = std::filesystem;
    const uid_t user = 65534;
    const fs::path runtime = fs::temp_directory_path() / ("zu5-claim-" + std::to_string(getpid()));
    fs::remove_all(runtime);
    fs::create_directories(runtime);
    ASSERT_EQ(chown(runtime.c_str(), user, user), 0);
    {
        Claimant users(user, "wayland-1", runtime);
        ASSERT_TRUE(users.Claimed());
        Claimant roots(0, "wayland-1", runtime);
        EXPECT_FALSE(roots.Claimed());
    }
    fs::remove_all(runtime);
    fs::create_directories(runtime);
    ASSERT_EQ(chown(runtime.c_str(), user, user), 0);
    {
        Claimant roots(0, "wayland-1", runtime);
        EXPECT_TRUE(roots.Claimed());
    }
    EXPECT_TRUE(fs::is_empty(runtime)) << "root made a file in the user's runtime directory";
    fs::remove_all(runtime);
}

} // namespace
