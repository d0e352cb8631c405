// SDL's start on a display that answered zu5's first question but stops answering (a compositor killed as zu5 starts,
// a server that hangs, no file descriptors left for libwayland) can block or spin for ever; a deadline ends it with
// one line instead.
#ifndef ZU5_COMPAT_SDL_START_DEADLINE_H
#define ZU5_COMPAT_SDL_START_DEADLINE_H

namespace sdl {

// How long SDL may take to open the display and show the screen.
constexpr int startSeconds = 10;

// From now on, unless disarmed within startSeconds, the process ends with displayLostExit and one line naming the
// `server` of the environment's `variable`. Nothing is taken yet that the server would not take back itself.
void ArmStartDeadline(const char* server, const char* variable);
void DisarmStartDeadline();

} // namespace sdl

#endif
