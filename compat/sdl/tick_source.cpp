// The tick count on Linux: the monotonic clock in steps of 20 ms, sleeping to the next step rather than answering
// the same step again and again.
#include "compat/sdl/tick_source.h"

#include <time.h>

#include <cerrno>

#include "compat/backend.h"

namespace sdl {

namespace {

std::uint64_t MonotonicMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}

void SleepUntilMillisecond(std::uint64_t milliseconds)
{
    const timespec deadline { static_cast<time_t>(milliseconds / 1000),
        static_cast<long>(milliseconds % 1000) * 1000000 };
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) { }
}

TickSource hostTicks(MonotonicMilliseconds, SleepUntilMillisecond);

} // namespace

DWORD TickSource::Ticks()
{
    std::uint64_t step = clock_() / tickStep * tickStep;
    if (step == lastStep_ && ++repeats_ >= 2) {
        sleepUntil_(step + tickStep);
        step = clock_() / tickStep * tickStep;
    }
    if (step != lastStep_) {
        lastStep_ = step;
        repeats_ = 0;
    }
    // The low 32 bits move by the step too, so unsigned differences across the wrap stay right.
    return static_cast<DWORD>(step);
}

} // namespace sdl

namespace backend {

DWORD Ticks()
{
    return sdl::hostTicks.Ticks();
}

} // namespace backend
