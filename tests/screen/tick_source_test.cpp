// The Linux tick count on a clock of the test's own: its steps, when it sleeps, the program's 20 ms wait on it, and
// its wrap at 2^32.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "compat/sdl/tick_source.h"

namespace {

std::uint64_t now = 0;
std::vector<std::uint64_t> sleeps;

std::uint64_t Clock()
{
    return now;
}

void SleepUntil(std::uint64_t milliseconds)
{
    sleeps.push_back(milliseconds);
    if (milliseconds > now)
        now = milliseconds;
}

sdl::TickSource StartAt(std::uint64_t milliseconds)
{
    now = milliseconds;
    sleeps.clear();
    return sdl::TickSource(Clock, SleepUntil);
}

// The program's pace: asks until 20 ms have passed since `last`, unsigned; returns the tick that ended the wait.
DWORD WaitTwenty(sdl::TickSource& ticks, DWORD last, int& calls)
{
    DWORD tick = 0;
    calls = 0;
    do {
        tick = ticks.Ticks();
        ++calls;
    } while (static_cast<DWORD>(tick - last) < 20);
    return tick;
}

TEST(TickSource, AnswersTheStartOfEachStep)
{
    sdl::TickSource ticks = StartAt(12'345);
    EXPECT_EQ(ticks.Ticks(), 12'340u);
    now = 12'350;
    EXPECT_EQ(ticks.Ticks(), 12'350u);
    now = 12'369;
    EXPECT_EQ(ticks.Ticks(), 12'360u);
    EXPECT_TRUE(sleeps.empty());
}

// The start-up's seeding read and the first frame's pace read fall in one step; the second must not sleep, or the
// first frame would wait for the count to move.
TEST(TickSource, TheSameStepAskedAgainAnswersAtOnce)
{
    sdl::TickSource ticks = StartAt(5'001);
    const DWORD seed = ticks.Ticks();
    EXPECT_EQ(ticks.Ticks(), seed);
    EXPECT_TRUE(sleeps.empty());
    EXPECT_EQ(now, 5'001u);
}

TEST(TickSource, AskedAThirdTimeItSleepsToTheNextStep)
{
    sdl::TickSource ticks = StartAt(5'003);
    ticks.Ticks();
    ticks.Ticks();
    EXPECT_EQ(ticks.Ticks(), 5'010u);
    EXPECT_EQ(sleeps, std::vector<std::uint64_t> { 5'010 });
}

// From any point in a step, the 20 ms wait ends on the step 20 ms after the last frame's, with one sleep a step.
TEST(TickSource, TheProgramsWaitEndsTwentyMillisecondsOnWithTwoSleeps)
{
    for (const std::uint64_t into : { 0, 1, 7, 9, 14, 19 }) {
        SCOPED_TRACE(into);
        sdl::TickSource ticks = StartAt(80'000);
        const DWORD last = ticks.Ticks();
        now += into;
        int calls = 0;
        EXPECT_EQ(WaitTwenty(ticks, last, calls), last + 20);
        EXPECT_EQ(now, 80'020u);
        EXPECT_LE(sleeps.size(), 2u);
        EXPECT_LE(calls, 5);
    }
}

TEST(TickSource, FramesKeepATwentyMillisecondPaceAcrossTheWrap)
{
    // Steps of the 64-bit clock around 2^32 = 4'294'967'296, which 10 does not divide.
    sdl::TickSource ticks = StartAt(4'294'967'250);
    DWORD last = ticks.Ticks();
    std::uint64_t frameStart = now;
    for (int frame = 0; frame < 8; ++frame) {
        int calls = 0;
        const DWORD tick = WaitTwenty(ticks, last, calls);
        EXPECT_EQ(static_cast<DWORD>(tick - last), 20u) << "frame " << frame;
        EXPECT_EQ(now - frameStart, 20u) << "frame " << frame;
        last = tick;
        frameStart = now;
    }
    EXPECT_GT(now, std::uint64_t { 1 } << 32);
}

} // namespace
