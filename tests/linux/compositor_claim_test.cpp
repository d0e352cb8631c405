// The claim on a Wayland compositor: the lock file each way of naming the compositor gives, and a claim that another
// process holds until it ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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
        { "/tmp/sockets/wayland-7", nullptr, "/tmp/sockets/zu5-wayland-7.lock" },
        { "/tmp/sockets/wayland-7", "/run/user/1000", "/tmp/sockets/zu5-wayland-7.lock" },
        { "wayland-1", nullptr, "" },
        { "wayland-1", "", "" },
        { "", "/run/user/1000", "" },
        { nullptr, "/run/user/1000", "" },
        { "sub/wayland-1", "/run/user/1000", "" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sdl::CompositorLockPath(c.display, c.runtime), c.path)
            << (c.display ? c.display : "(unset)") << " in " << (c.runtime ? c.runtime : "(unset)");
    }
}

// Whether another process could claim the compositor. The child lets go of its copy of the parent's descriptor
// first, which leaves the parent's claim as it was.
bool ClaimInChild()
{
    const pid_t child = fork();
    if (child == 0) {
        sdl::ReleaseCompositor();
        _exit(sdl::ClaimCompositor() ? 0 : 1);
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

    ASSERT_TRUE(sdl::ClaimCompositor());
    EXPECT_FALSE(ClaimInChild());
    sdl::ReleaseCompositor();
    EXPECT_TRUE(ClaimInChild()) << "a released claim is free";

    // A holder killed outright leaves it free.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        const char taken = sdl::ClaimCompositor() ? 1 : 0;
        (void)!write(ready[1], &taken, 1);
        pause();
        _exit(0);
    }
    char taken = 0;
    ASSERT_EQ(read(ready[0], &taken, 1), 1);
    EXPECT_EQ(taken, 1);
    EXPECT_FALSE(sdl::ClaimCompositor());
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(sdl::ClaimCompositor());
    sdl::ReleaseCompositor();
    close(ready[0]);
    close(ready[1]);

    // Another compositor is another claim.
    ASSERT_TRUE(sdl::ClaimCompositor());
    setenv("WAYLAND_DISPLAY", "wayland-10", 1);
    EXPECT_TRUE(ClaimInChild());
    sdl::ReleaseCompositor();

    unsetenv("WAYLAND_DISPLAY");
    unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::remove_all(directory);
}

} // namespace
