// The program's window's focus, from its showing on, and how long it has been elsewhere.
#include "compat/sdl/focus_watch.h"

namespace sdl {

void FocusWatch::Notice(const SDL_WindowEvent& event)
{
    switch (event.event) {
    // Each window's showing, moves and new size, as the first comes up and as outputs come, go and change, are the
    // window manager placing it: a loss counts from the end of the start time after the last of them.
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (event.event == SDL_WINDOWEVENT_SHOWN)
            shown_ = true;
        Placed(event.timestamp);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        lost_ = false;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // A loss in the first moments counts only where the focus is still away after them.
        if (shown_) {
            lost_ = true;
            lostAt_ = SDL_TICKS_PASSED(event.timestamp, shownAt_ + startTime) ? event.timestamp : shownAt_ + startTime;
        }
        break;
    default:
        break;
    }
}

void FocusWatch::Placed(Uint32 at)
{
    shownAt_ = at;
    if (lost_ && !SDL_TICKS_PASSED(lostAt_, shownAt_ + startTime))
        lostAt_ = shownAt_ + startTime;
}

bool FocusWatch::TakenAway(Uint32 now, Holder holder)
{
    if (!lost_)
        return false;
    if (holder == Holder::ours) {
        lost_ = false;
        return false;
    }
    // Still away, watched on: the focus may yet go to another program's window.
    if (holder == Holder::nobody)
        return false;
    const Uint32 wait = holder == Holder::other ? restTime : unknownTime;
    if (!SDL_TICKS_PASSED(now, lostAt_ + wait))
        return false;
    lost_ = false;
    return true;
}

} // namespace sdl
