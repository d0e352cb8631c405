// The tick count on Linux as the program reads it: back-to-back reads move a step at least every second read, and a
// caller waiting for the count to move sleeps rather than spins.
#include <gtest/gtest.h>
#include <time.h>
#include <windows.h>

#include <cstdint>
#include <iostream>
#include <vector>

#include "compat/sdl/tick_source.h"

namespace {

std::int64_t Nanoseconds(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

// 100 reads in a row: a step answers at most two reads (the second at once, so the first frame is not delayed), so
// together they last about 50 steps of the monotonic clock (not much more), and the thread that makes them is busy
// for a small part of that.
TEST(TickCount, BackToBackReadsMoveEveryOtherReadAndSleepBetween)
{
    constexpr int reads = 100;
    constexpr DWORD step = sdl::tickStep;
    std::vector<DWORD> ticks(reads);
    const std::int64_t wallBefore = Nanoseconds(CLOCK_MONOTONIC);
    const std::int64_t busyBefore = Nanoseconds(CLOCK_THREAD_CPUTIME_ID);
    for (DWORD& tick : ticks)
        tick = GetTickCount();
    const double wallMs = (Nanoseconds(CLOCK_MONOTONIC) - wallBefore) / 1e6;
    const double busyMs = (Nanoseconds(CLOCK_THREAD_CPUTIME_ID) - busyBefore) / 1e6;

    for (int i = 1; i < reads; ++i) {
        const DWORD moved = ticks[i] - ticks[i - 1];
        EXPECT_EQ(moved % step, 0u) << "read " << i << " moved " << moved << " ms, not whole steps";
        if (i >= 2) {
            ASSERT_FALSE(ticks[i] == ticks[i - 1] && ticks[i - 1] == ticks[i - 2])
                << "reads " << i - 2 << " to " << i << " gave the same tick";
        }
    }
    const DWORD spanned = ticks.back() - ticks.front();
    std::cout << reads << " reads: " << spanned << " ms of ticks in " << wallMs << " ms, " << busyMs << " ms busy\n";
    constexpr double steps = reads / 2 - 1;
    EXPECT_GE(spanned, static_cast<DWORD>(steps * step));
    // The ticks spanned, read late in the first step and early in the last, last at least all but one step of them.
    EXPECT_GT(wallMs, static_cast<double>(spanned) - step);
    // Each wait ends at the next step: a little late on a busy machine, never by much on average.
    EXPECT_LE(wallMs, 2.0 * steps * step) << "the waits oversleep";
    // A loop that spun on the clock would keep the thread busy for all of it.
    EXPECT_LE(busyMs, 0.25 * wallMs) << "the reads spin rather than sleep";
}
