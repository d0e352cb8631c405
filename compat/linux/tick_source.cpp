// The tick count on Linux: milliseconds of the monotonic clock, sleeping rather than answering the same millisecond
// twice.
#include <time.h>

#include <cerrno>
#include <cstdint>

#include "compat/backend.h"

namespace {

std::uint64_t lastAnswered = UINT64_MAX;

std::uint64_t MonotonicMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}

} // namespace

namespace backend {

// A caller that asks again within one millisecond can only be waiting for the count to move, so it waits asleep: a
// loop on the tick count then wakes once a millisecond instead of keeping a processor busy.
DWORD Ticks()
{
    std::uint64_t now = MonotonicMilliseconds();
    if (now == lastAnswered) {
        const std::uint64_t next = now + 1;
        const timespec deadline { static_cast<time_t>(next / 1000), static_cast<long>(next % 1000) * 1000000 };
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) { }
        now = MonotonicMilliseconds();
    }
    lastAnswered = now;
    return static_cast<DWORD>(now);
}

} // namespace backend
