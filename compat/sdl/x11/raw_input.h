// The X server's key events and key maps, as the input gate notes them.
#ifndef ZU5_COMPAT_SDL_X11_RAW_INPUT_H
#define ZU5_COMPAT_SDL_X11_RAW_INPUT_H

#include <X11/Xlib.h>

#include "compat/sdl/input_gate.h"

namespace sdl {

// A press, a release or the keys down (KeymapNotify); any other event is of no kind the gate keeps.
InputGate::RawInput RawInputOf(const XEvent& event);

} // namespace sdl

#endif
