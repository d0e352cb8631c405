// The keys the X server has down, less those whose press is still on its way to the program.
#ifndef ZU5_COMPAT_SDL_X11_KEYS_DOWN_H
#define ZU5_COMPAT_SDL_X11_KEYS_DOWN_H

#include <X11/Xlib.h>

#include "compat/sdl/input_gate.h"

namespace sdl {

// The keys down as the server answers, by X key code, without those whose KeyPress waits in Xlib's queue: a key
// pressed just before the question is down by a press the program has yet to hear, and is not held.
InputGate::Keys KeysDownUnheard(::Display* display);

} // namespace sdl

#endif
