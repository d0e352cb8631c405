// The display numbers the tests' X servers take: the lock files that hold them, and the servers started on them,
// which stay out of the low numbers and pass over a number whose sockets another server holds.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <sstream>
#include <string>

#include "tests/linux/display_number.h"
#include "tests/linux/x_display.h"

namespace {

// Built apart from the code under test, so that lock files can be compared with it byte for byte:
// the id right-aligned in ten characters, then a newline. Id 4321 gives six spaces, "4321" and the
// newline, 11 bytes in all.
std::string LockText(pid_t holder)
{
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(holder));
    return text;
}

// A file that is absent reads as an empty string, just as an empty one does.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

// A process that has ended and been reaped: its id names no process.
pid_t EndedProcess()
{
    // The child leaves by _exit, which runs no exit handlers and flushes no output buffers copied
    // from the test process.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    // Until it is reaped, an ended child still has its id, kill(id, 0) succeeds on it, and its
    // lock would count as held.
    waitpid(child, nullptr, 0);
    return child;
}

// A directory of its own for lock files, gone with the test.
class LockDirectory {
public:
    LockDirectory()
    {
        char pattern[] = "/tmp/zu5-locks-XXXXXX";
        // When no directory can be made the path stays empty, so each test asserts on it before
        // writing locks.
        if (mkdtemp(pattern) != nullptr)
            path_ = pattern;
    }
    ~LockDirectory()
    {
        // With an error code remove_all reports a failure here instead of throwing out of the
        // destructor.
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    const std::string& Path() const { return path_; }
    std::string Lock(int number) const { return path_ + "/.X" + std::to_string(number) + "-lock"; }

private:
    std::string path_;
};

// The order matters: each value is the index of its text in the array the test below builds.
enum class Found { runningHolder, endedHolder, notALock, empty };

struct TakeCase {
    std::string name;
    std::map<int, Found> present; // lock files there before, by display number, in the range 10 to 12
    int taken; // -1: none
};

void PrintTo(const TakeCase& c, std::ostream* out)
{
    *out << c.name;
}

class DisplayLockTaken : public testing::TestWithParam<TakeCase> { };

TEST_P(DisplayLockTaken, IsTheFirstNoRunningProcessHolds)
{
    LockDirectory directory;
    ASSERT_FALSE(directory.Path().empty());
    const pid_t ended = EndedProcess();
    for (const auto& [number, found] : GetParam().present) {
        // The parent stands for a running process whose id differs from this one's, so its lock
        // cannot be mistaken for one the test took. "not a lock\n" is 11 bytes long like a real
        // lock, so it is refused for having no number, while the empty text is refused for its
        // length.
        const std::string texts[] = { LockText(getppid()), LockText(ended), "not a lock\n", "" };
        WriteText(directory.Lock(number), texts[static_cast<int>(found)]);
    }
    // Read after the locks are written; numbers without one are kept as empty strings.
    std::map<int, std::string> before;
    for (int number = 10; number <= 12; ++number)
        before[number] = ReadText(directory.Lock(number));
    {
        DisplayLock lock({ 10, 12 }, directory.Path());
        EXPECT_EQ(lock.Held() ? lock.Number() : -1, GetParam().taken);
        for (int number = 10; number <= 12; ++number) {
            // While the lock is held only the taken number may have changed, and it names this
            // process.
            const std::string expected = number == GetParam().taken ? LockText(getpid()) : before[number];
            EXPECT_EQ(ReadText(directory.Lock(number)), expected) << number;
        }
    }
    if (GetParam().taken >= 0) {
        EXPECT_FALSE(std::filesystem::exists(directory.Lock(GetParam().taken))) << "the lock outlived its holder";
    }
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory.Path()))
        ++files;
    // A lock that was there and was taken over goes with its taker: one ended holder leaves 1 - 1
    // = 0 files, a running holder on 10 leaves 1 - 0 = 1. With -1 nothing is subtracted, so three
    // held numbers leave 3. A leftover temporary lock text would raise the count.
    EXPECT_EQ(files, GetParam().present.size() - GetParam().present.count(GetParam().taken))
        << "a file besides the locks was left";
}

INSTANTIATE_TEST_SUITE_P(Locks, DisplayLockTaken,
    testing::Values(TakeCase { "NoneThere", {}, 10 },
        TakeCase { "HeldByARunningProcess", { { 10, Found::runningHolder } }, 11 },
        TakeCase { "LeftByAnEndedProcess", { { 10, Found::endedHolder } }, 10 },
        TakeCase { "UnreadableOrEmpty", { { 10, Found::notALock }, { 11, Found::empty } }, 12 },
        TakeCase { "EveryNumberHeld",
            { { 10, Found::runningHolder }, { 11, Found::runningHolder }, { 12, Found::runningHolder } }, -1 }),
    [](const testing::TestParamInfo<TakeCase>& info) { return info.param.name; });

TEST(DisplayLock, NamesTheServerItIsHandedToAndLeavesALockTakenOverToItsNewHolder)
{
    LockDirectory directory;
    ASSERT_FALSE(directory.Path().empty());
    {
        DisplayLock lock({ 10, 10 }, directory.Path());
        ASSERT_TRUE(lock.Held());
        // The handover also changes the holder the lock remembers, so its destructor still knows
        // the file as its own and removes it.
        ASSERT_TRUE(lock.HandTo(getppid()));
        EXPECT_EQ(ReadText(directory.Lock(10)), LockText(getppid()));
    }
    EXPECT_FALSE(std::filesystem::exists(directory.Lock(10)));
    {
        DisplayLock lock({ 10, 10 }, directory.Path());
        ASSERT_TRUE(lock.Held());
        // As an X server takes a lock over: its own file, made read-only, put in place of the other.
        const std::string made = directory.Lock(10) + ".new";
        WriteText(made, LockText(getppid()));
        ASSERT_EQ(chmod(made.c_str(), 0444), 0);
        ASSERT_EQ(std::rename(made.c_str(), directory.Lock(10).c_str()), 0);
    }
    // The lock still remembered this process while the file named the parent, so the destructor
    // left the file alone.
    EXPECT_EQ(ReadText(directory.Lock(10)), LockText(getppid()));
}

// The display number of ":N".
int Number(const XvfbServer& server)
{
    // Drops the colon, so ":100" gives 100; an empty display would throw, hence the check that the
    // server runs first.
    return std::stoi(server.Display().substr(1));
}

// The program a process runs, as its command line begins.
std::string ProgramOf(const std::string& lockText)
{
    std::istringstream in(lockText);
    pid_t id = 0;
    in >> id;
    // Arguments in cmdline end in a null character, so the text before the first is the program.
    // Without a readable lock the id stays 0 and the result is empty.
    std::string program = ReadText("/proc/" + std::to_string(id) + "/cmdline");
    return program.substr(0, program.find('\0'));
}

TEST(TestServers, TakeANumberOfTheirRangeAndHoldItsLockWhileTheyRun)
{
    std::string lock;
    {
        XvfbServer server(64, 64);
        ASSERT_TRUE(server.Running());
        EXPECT_GT(Number(server), 32) << "a compositor's Xwayland looks for a number from :0 to :32";
        EXPECT_LE(Number(server), testDisplayNumbers.last);
        lock = "/tmp/.X" + std::to_string(Number(server)) + "-lock";
        EXPECT_EQ(ProgramOf(ReadText(lock)), ZU5_XVFB) << "the lock names the server";
    }
    EXPECT_FALSE(std::filesystem::exists(lock));
}

TEST(TestServers, PassOverANumberWhoseSocketsAnotherServerHoldsWithoutALock)
{
    XvfbServer first(64, 64);
    ASSERT_TRUE(first.Running());
    const std::string lock = "/tmp/.X" + std::to_string(Number(first)) + "-lock";
    // Without its lock file the number looks free to a DisplayLock, though the first server still
    // listens on its sockets.
    ASSERT_EQ(std::remove(lock.c_str()), 0);
    // The range begins at the first server's number, so that the occupied one is tried before any
    // other.
    XvfbServer second(std::vector<std::string> { ZU5_XVFB, "-screen", "0", "64x64x24", "-nolisten", "tcp" },
        { Number(first), testDisplayNumbers.last });
    ASSERT_TRUE(second.Running());
    EXPECT_GT(Number(second), Number(first));
    std::string why;
    ScreenImage image;
    // Both must still answer: the second start may not have disturbed the first server.
    EXPECT_TRUE(TakeScreenshot(first, image, why)) << why;
    EXPECT_TRUE(TakeScreenshot(second, image, why)) << why;
}

} // namespace
