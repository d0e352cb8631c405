#include "compat/sdl/x11/raw_input.h"

namespace sdl {

InputGate::RawInput RawInputOf(const XEvent& event)
{
    InputGate::RawInput raw;
    switch (event.type) {
    case KeyPress:
    case KeyRelease:
        raw.kind = event.type == KeyPress ? InputGate::RawInput::Kind::press : InputGate::RawInput::Kind::release;
        raw.key = event.xkey.keycode;
        raw.time = event.xkey.time;
        // The modifiers down just before the key, as the server has them.
        raw.modifiersKnown = true;
        raw.altHeld = (event.xkey.state & Mod1Mask) != 0;
        raw.ctrlHeld = (event.xkey.state & ControlMask) != 0;
        break;
    case KeymapNotify:
        // Its vector holds key codes 8 to 255.
        raw.kind = InputGate::RawInput::Kind::keymap;
        for (unsigned key = 8; key < 256; ++key)
            raw.down[key] = (static_cast<unsigned char>(event.xkeymap.key_vector[key / 8]) >> (key % 8) & 1) != 0;
        break;
    default:
        break;
    }
    return raw;
}

} // namespace sdl
