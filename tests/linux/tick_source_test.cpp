// The tick count on Linux: back-to-back reads never give the same millisecond twice, and a caller waiting for the
// count to move sleeps rather than spins.
#include <gtest/gtest.h>
#include <time.h>
#include <windows.h>

#include <cstdint>
#include <iostream>
#include <vector>

namespace {

std::int64_t Nanoseconds(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

// 1,000 reads in a row: each a millisecond on from the one before, so together they last a second of the monotonic
// clock (not much more), and the thread that makes them is busy for a small part of it.
TEST(TickCount, BackToBackReadsAnswerEachMillisecondOnceAndSleepBetween)
{
    constexpr int reads = 1000;
    std::vector<DWORD> ticks(reads);
    const std::int64_t wallBefore = Nanoseconds(CLOCK_MONOTONIC);
    const std::int64_t busyBefore = Nanoseconds(CLOCK_THREAD_CPUTIME_ID);
    for (DWORD& tick : ticks)
        tick = GetTickCount();
    const double wallMs = (Nanoseconds(CLOCK_MONOTONIC) - wallBefore) / 1e6;
    const double busyMs = (Nanoseconds(CLOCK_THREAD_CPUTIME_ID) - busyBefore) / 1e6;

    for (int i = 1; i < reads; ++i)
        ASSERT_NE(ticks[i], ticks[i - 1]) << "reads " << i - 1 << " and " << i << " gave the same millisecond";
    const DWORD spanned = ticks.back() - ticks.front();
    std::cout << reads << " reads: " << spanned << " ms of ticks in " << wallMs << " ms, " << busyMs << " ms busy\n";
    EXPECT_GE(spanned, static_cast<DWORD>(reads - 1));
    // 999 milliseconds of ticks, read late in the first and early in the last, last a little over 998 on the clock.
    EXPECT_GT(wallMs, reads - 2.0);
    // Each wait ends at the next millisecond: a little late on a busy machine, never by much on average.
    EXPECT_LE(wallMs, 2.0 * reads) << "the waits oversleep";
    // A loop that spun on the clock would keep the thread busy for all of the second.
    EXPECT_LE(busyMs, 0.25 * wallMs) << "the reads spin rather than sleep";
}
