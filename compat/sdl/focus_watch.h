// Whether another window has taken the keyboard from the program's, as another program taking the foreground does on
// Windows: the window's focus lost for good, to a window of the user's choosing, and not in its first moments.
#ifndef ZU5_COMPAT_SDL_FOCUS_WATCH_H
#define ZU5_COMPAT_SDL_FOCUS_WATCH_H

#include <SDL.h>

namespace sdl {

class FocusWatch {
public:
    // Who has the keyboard as the server tells it: the program's window; another program's window (one the window
    // manager manages); nobody that counts (a window manager's own popup, no window at all); or it cannot tell
    // (through Xwayland no X window has it, as when a native window has; natively on Wayland always).
    enum class Holder { ours, other, nobody, unknown };

    // A window event of one of the program's windows.
    void Notice(const SDL_WindowEvent& event);
    // One of the windows was placed, shown or given back at SDL tick `at`: the first moments begin again.
    void Placed(Uint32 at);
    // Whether the focus is away, so that the server is to be asked who has it.
    bool Away() const { return lost_; }
    // At the end of a batch at SDL tick `now`, with the server's account: true once, when the focus is gone to
    // another window.
    bool TakenAway(Uint32 now, Holder holder);

    // The window manager places the window and hands the focus about as the window comes up, moves or changes size
    // (as outputs come, go and change), and the shortcut that started the program may still hold keys: a loss then
    // counts from the end of this time after the last of them, if it lasts.
    static constexpr Uint32 startTime = 1500;
    // Another client's window with the focus is a window the user chose once the focus has rested on it this long.
    static constexpr Uint32 restTime = 100;
    // Where the server cannot tell who has it, a loss this long is no passing popup's (a switcher shows while the
    // user still holds its keys, then gives the focus back or to the window chosen).
    static constexpr Uint32 unknownTime = 1000;

private:
    bool shown_ = false;
    Uint32 shownAt_ = 0;
    bool lost_ = false;
    Uint32 lostAt_ = 0;
};

} // namespace sdl

#endif
