// zu5 where there is no display to open: one line of zu5's own that says why, then the start-up failure's message, on
// standard error and nothing else there, and exit code 0.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>

#include "tests/linux/child_process.h"
#include "tests/linux/tested_program.h"

namespace {

// A display number that no X server holds on this machine.
std::string UnusedDisplay()
{
    // The search has no upper bound and ends at the first number from 500 up for which neither
    // file can be found, so with nothing at 500 the answer is ":500".
    for (int number = 500;; ++number) {
        struct stat seen;
        const std::string n = std::to_string(number);
        // Either trace alone rules a number out: an X server normally leaves both a lock file and
        // a socket, but one of them may remain or be missing.
        if (stat(("/tmp/.X" + n + "-lock").c_str(), &seen) != 0 && stat(("/tmp/.X11-unix/X" + n).c_str(), &seen) != 0)
            return ":" + n;
    }
}

// std::nullopt in the environment stands for a variable that is not set. The reason is only the
// middle of the expected line; the test puts "zu5: " before it and the start-up message after it.
struct NoDisplayCase {
    std::string name;
    EnvironmentChanges environment;
    std::string reason;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// object's bytes.
void PrintTo(const NoDisplayCase& c, std::ostream* out) { *out << c.name; }

class WithoutADisplay : public testing::TestWithParam<NoDisplayCase> {};

TEST_P(WithoutADisplay, TheMessageGoesToStandardErrorAndTheExitCodeIsZero)
{
    ChildProcess zu5({Zu5Program(), "/s"}, GetParam().environment);
    ASSERT_TRUE(zu5.Started());
    EXPECT_EQ(zu5.WaitForExit(std::chrono::seconds(20)), 0);
    // The whole stream is compared, so a warning printed by a library zu5 loads would fail the
    // test too.
    EXPECT_EQ(zu5.Errors(), "zu5: " + GetParam().reason + "\nZU5: DirectDraw object can not be created!\n");
    EXPECT_EQ(zu5.Output(), "");
}

// The display is looked up once for the environment and again for the expected text, so both calls
// have to arrive at the same number. A relative WAYLAND_DISPLAY is resolved in XDG_RUNTIME_DIR, an
// absolute path is taken as it is; the cases hold both forms.
INSTANTIATE_TEST_SUITE_P(
    Environments, WithoutADisplay,
    testing::Values(
        NoDisplayCase{"NeitherVariableSet", {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}},
                      "no display: neither DISPLAY nor WAYLAND_DISPLAY is set"},
        NoDisplayCase{"NoServerAtDisplay", {{"DISPLAY", UnusedDisplay()}, {"WAYLAND_DISPLAY", std::nullopt}},
                      "no display: no X server answers at DISPLAY=" + UnusedDisplay()},
        NoDisplayCase{"NoCompositorAtWaylandDisplay",
                      {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", "zu5-no-such-compositor"},
                       {"XDG_RUNTIME_DIR", "/tmp"}},
                      "no display: no Wayland compositor answers at WAYLAND_DISPLAY=zu5-no-such-compositor"},
        NoDisplayCase{"NoCompositorWithoutARuntimeDirectory",
                      {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", "zu5-no-such-compositor"},
                       {"XDG_RUNTIME_DIR", std::nullopt}},
                      "no display: no Wayland compositor answers at WAYLAND_DISPLAY=zu5-no-such-compositor"},
        NoDisplayCase{"NoServerAtEither",
                      {{"DISPLAY", UnusedDisplay()}, {"WAYLAND_DISPLAY", "/tmp/zu5-no-such-compositor"}},
                      "no display: no X server answers at DISPLAY=" + UnusedDisplay()
                          + ", no Wayland compositor answers at WAYLAND_DISPLAY=/tmp/zu5-no-such-compositor"}),
    [](const testing::TestParamInfo<NoDisplayCase>& info) { return info.param.name; });

}  // namespace

// Its standard error a pipe that nobody reads any more (a host gone): the line cannot be written, and it still ends
// with the exit code 0, not killed by SIGPIPE.
TEST(WithoutADisplayOrAReader, TheExitCodeIsStillZero)
{
    const std::string status = testing::TempDir() + "zu5-closed-pipe-status-" + std::to_string(getpid());
    std::string output;
    // The pipe's reader, true, has ended long before zu5 writes its line.
    const std::string script = "( sleep 0.5; \"$0\" /s 2>&3; echo $? >\"$1\" ) 3>&1 | true; sleep 1";
    ASSERT_EQ(RunTool({"/bin/sh", "-c", script, Zu5Program(), status},
                      {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}}, output),
              0);
    std::string code;
    if (std::FILE* file = std::fopen(status.c_str(), "r")) {
        char line[16] = {};
        if (std::fgets(line, sizeof line, file) != nullptr)
            code = line;
        std::fclose(file);
    }
    std::remove(status.c_str());
    EXPECT_EQ(code, "0\n") << "141 is 128 + SIGPIPE";
}
