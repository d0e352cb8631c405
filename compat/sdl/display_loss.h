// The display that goes away under zu5 (its X server or its Wayland compositor ended): one line, and the exit code
// that says so, rather than Xlib's raw report or a quiet end. Each driver tells it the way its connection breaks.
#ifndef ZU5_COMPAT_SDL_DISPLAY_LOSS_H
#define ZU5_COMPAT_SDL_DISPLAY_LOSS_H

namespace sdl {

// The exit code of a zu5 whose display went away.
constexpr int displayLostExit = 2;

// Ends the process at once: the `server` named by the environment's `variable` ended the connection.
[[noreturn]] void DisplayLost(const char* server, const char* variable);
// Ends the process at once: the connection to that server broke on this side, for want of `error` (EMFILE, ENOMEM),
// with the server still there.
[[noreturn]] void DisplayBroke(const char* server, const char* variable, int error);

} // namespace sdl

#endif
