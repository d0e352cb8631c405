// SDL's input events as the window messages the program's window procedure hears.
#ifndef ZU5_COMPAT_SDL_INPUT_H
#define ZU5_COMPAT_SDL_INPUT_H

#include <SDL.h>
#include <windows.h>

namespace sdl {

struct WindowMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Turns events into messages one by one, in SDL's order. It remembers what one event alone does not tell: the
// buttons and modifier keys held, and where the pointer was last seen. Mouse positions arrive in picture coordinates,
// which SDL gives once the renderer has a logical size, and the window's surface presenter gives without one.
class InputTranslator {
public:
    // The message for `event`; false for events the window does not hear of.
    bool Translate(const SDL_Event& event, WindowMessage& out);

private:
    WPARAM MouseKeys(Uint32 buttons) const;

    Uint32 buttonsHeld_ = 0;
    Uint16 modifiers_ = KMOD_NONE;
    int pointerX_ = 0;
    int pointerY_ = 0;
};

} // namespace sdl

#endif
