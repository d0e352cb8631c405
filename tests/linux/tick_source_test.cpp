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

constexpr std::uint64_t step = sdl::tickStep;
// A time at the start of a step, well past the first ones.
constexpr std::uint64_t base = 617 * step;

TEST(TickSource, AnswersTheStartOfEachStep)
{
    sdl::TickSource ticks = StartAt(base + step / 2);
    EXPECT_EQ(ticks.Ticks(), base);
    now = base + step;
    EXPECT_EQ(ticks.Ticks(), base + step);
    now = base + 3 * step - 1;
    EXPECT_EQ(ticks.Ticks(), base + 2 * step);
    EXPECT_TRUE(sleeps.empty());
}

// The start-up's seeding read and the first frame's pace read fall in one step; the second must not sleep, or the
// first frame would wait for the count to move.
TEST(TickSource, TheSameStepAskedAgainAnswersAtOnce)
{
    sdl::TickSource ticks = StartAt(base + 1);
    const DWORD seed = ticks.Ticks();
    EXPECT_EQ(ticks.Ticks(), seed);
    EXPECT_TRUE(sleeps.empty());
    EXPECT_EQ(now, base + 1);
}

TEST(TickSource, AskedAThirdTimeItSleepsToTheNextStep)
{
    sdl::TickSource ticks = StartAt(base + 3);
    ticks.Ticks();
    ticks.Ticks();
    EXPECT_EQ(ticks.Ticks(), base + step);
    EXPECT_EQ(sleeps, std::vector<std::uint64_t> { base + step });
}

// From any point in the frame's step, the 20 ms wait ends on the step 20 ms after the last frame's, with at most one
// sleep a step.
TEST(TickSource, TheProgramsWaitEndsTwentyMillisecondsOn)
{
    for (const std::uint64_t into :
        { std::uint64_t { 0 }, std::uint64_t { 1 }, step / 2, step - 1, 19 - step / 2, std::uint64_t { 19 } }) {
        SCOPED_TRACE(into);
        sdl::TickSource ticks = StartAt(base);
        const DWORD last = ticks.Ticks();
        now += into;
        int calls = 0;
        EXPECT_EQ(WaitTwenty(ticks, last, calls), last + 20);
        EXPECT_EQ(now, base + 20);
        EXPECT_LE(sleeps.size(), 20 / step);
        EXPECT_LE(calls, static_cast<int>(2 * (20 / step) + 1));
    }
}

TEST(TickSource, FramesKeepATwentyMillisecondPaceAcrossTheWrap)
{
    // Steps of the 64-bit clock around 2^32, which the step does not divide.
    constexpr std::uint64_t wrap = std::uint64_t { 1 } << 32;
    ASSERT_NE(wrap % step, 0u);
    sdl::TickSource ticks = StartAt((wrap / step - 3) * step);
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
    EXPECT_GT(now, wrap);
}

} // namespace
