// Forks for each whole-program run: the program keeps its state at module level for the life of a process.
#include "tests/program/isolated_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

void RunIsolated(const std::function<void()>& body, unsigned childTimeLimitSeconds)
{
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    ASSERT_NE(child, -1) << "fork failed";
    if (child == 0) {
        alarm(childTimeLimitSeconds);
        body();
#if defined(__SANITIZE_ADDRESS__)
        // The child leaves by _exit, past the leak check that runs at a normal exit, so it runs here.
        const bool leaked = __lsan_do_recoverable_leak_check() != 0;
#else
        const bool leaked = false;
#endif
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(::testing::Test::HasFailure() || leaked ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFSIGNALED(status))
        FAIL() << "the isolated run ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the isolated run failed; its messages are above";
}
