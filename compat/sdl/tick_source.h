// The tick count on Linux as a count that moves in steps of 20 ms, and the sleep that a loop on it takes between steps.
#ifndef ZU5_COMPAT_SDL_TICK_SOURCE_H
#define ZU5_COMPAT_SDL_TICK_SOURCE_H

#include <windows.h>

#include <cstdint>

namespace sdl {

// Windows' own tick count moves in steps of 10 to 16 ms. A step that divides the program's 20 ms pace keeps the pace
// at 20 ms; one of 20 ms itself lets a loop on the count sleep once a frame, and a frame that starts late by less than
// a step is made up by the next instead of shifting all that follow (measured beside steps of 1, 5 and 10 ms: the
// same processor time, the fewest wake-ups, and the rate held best on a busy machine).
constexpr std::uint64_t tickStep = 20;

class TickSource {
public:
    // Milliseconds of a clock that never goes back; sleeping until such a time.
    using Clock = std::uint64_t (*)();
    using SleepUntil = void (*)(std::uint64_t milliseconds);

    TickSource(Clock clock, SleepUntil sleepUntil)
        : clock_(clock)
        , sleepUntil_(sleepUntil)
    {
    }

    // The start of the current step, wrapping at 2^32. The same step asked for a second time answers at once (a
    // caller that read it long ago is not kept waiting); a third time, the caller can only be waiting for the count
    // to move, so it sleeps to the next step.
    DWORD Ticks();

private:
    Clock clock_;
    SleepUntil sleepUntil_;
    std::uint64_t lastStep_ = UINT64_MAX;
    int repeats_ = 0;
};

} // namespace sdl

#endif
