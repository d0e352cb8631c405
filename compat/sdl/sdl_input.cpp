// SDL's keys, buttons, wheel, motion and close requests as Win32 window messages with their wParam and lParam.
#include "compat/sdl/sdl_input.h"

namespace sdl {

namespace {

// Virtual-key codes, as Win32 numbers them.
constexpr WPARAM vkF1 = 0x70;
constexpr WPARAM vkF13 = 0x7C;
constexpr WPARAM vkNumpad0 = 0x60;
constexpr WPARAM vkNumpad1 = 0x61;
// What a keyboard layout gives keys that have no virtual key of their own.
constexpr WPARAM vkNone = 0xFF;

struct KeyCode {
    SDL_Scancode scancode;
    WPARAM virtualKey;
};

// Keys that stay where they are on every layout, by position.
constexpr KeyCode fixedKeys[] = {
    { SDL_SCANCODE_BACKSPACE, 0x08 },
    { SDL_SCANCODE_TAB, 0x09 },
    { SDL_SCANCODE_RETURN, 0x0D },
    { SDL_SCANCODE_KP_ENTER, 0x0D },
    { SDL_SCANCODE_LSHIFT, 0x10 },
    { SDL_SCANCODE_RSHIFT, 0x10 },
    { SDL_SCANCODE_LCTRL, 0x11 },
    { SDL_SCANCODE_RCTRL, 0x11 },
    { SDL_SCANCODE_LALT, 0x12 },
    { SDL_SCANCODE_RALT, 0x12 },
    { SDL_SCANCODE_PAUSE, 0x13 },
    { SDL_SCANCODE_CAPSLOCK, 0x14 },
    { SDL_SCANCODE_ESCAPE, 0x1B },
    { SDL_SCANCODE_SPACE, 0x20 },
    { SDL_SCANCODE_PAGEUP, 0x21 },
    { SDL_SCANCODE_PAGEDOWN, 0x22 },
    { SDL_SCANCODE_END, 0x23 },
    { SDL_SCANCODE_HOME, 0x24 },
    { SDL_SCANCODE_LEFT, 0x25 },
    { SDL_SCANCODE_UP, 0x26 },
    { SDL_SCANCODE_RIGHT, 0x27 },
    { SDL_SCANCODE_DOWN, 0x28 },
    { SDL_SCANCODE_PRINTSCREEN, 0x2C },
    { SDL_SCANCODE_INSERT, 0x2D },
    { SDL_SCANCODE_DELETE, 0x2E },
    { SDL_SCANCODE_LGUI, 0x5B },
    { SDL_SCANCODE_RGUI, 0x5C },
    { SDL_SCANCODE_APPLICATION, 0x5D },
    { SDL_SCANCODE_KP_MULTIPLY, 0x6A },
    { SDL_SCANCODE_KP_PLUS, 0x6B },
    { SDL_SCANCODE_KP_MINUS, 0x6D },
    { SDL_SCANCODE_KP_PERIOD, 0x6E },
    { SDL_SCANCODE_KP_DIVIDE, 0x6F },
    { SDL_SCANCODE_NUMLOCKCLEAR, 0x90 },
    { SDL_SCANCODE_SCROLLLOCK, 0x91 },
    { SDL_SCANCODE_SEMICOLON, 0xBA },
    { SDL_SCANCODE_EQUALS, 0xBB },
    { SDL_SCANCODE_COMMA, 0xBC },
    { SDL_SCANCODE_MINUS, 0xBD },
    { SDL_SCANCODE_PERIOD, 0xBE },
    { SDL_SCANCODE_SLASH, 0xBF },
    { SDL_SCANCODE_GRAVE, 0xC0 },
    { SDL_SCANCODE_LEFTBRACKET, 0xDB },
    { SDL_SCANCODE_BACKSLASH, 0xDC },
    { SDL_SCANCODE_RIGHTBRACKET, 0xDD },
    { SDL_SCANCODE_APOSTROPHE, 0xDE },
    { SDL_SCANCODE_NONUSBACKSLASH, 0xE2 },
};

// Mouse-key flags of wParam.
constexpr WPARAM mkLButton = 0x0001;
constexpr WPARAM mkRButton = 0x0002;
constexpr WPARAM mkShift = 0x0004;
constexpr WPARAM mkControl = 0x0008;
constexpr WPARAM mkMButton = 0x0010;

// One notch of the wheel.
constexpr int wheelDelta = 120;

// Key-message lParam bits: the context code (Alt held), the previous key state and the transition state.
constexpr DWORD altContext = 1u << 29;
constexpr DWORD wasDown = 1u << 30;
constexpr DWORD released = 1u << 31;

// Letters and digits follow the layout, as Win32's do; the other keys go by their place on the keyboard.
WPARAM VirtualKey(const SDL_Keysym& key)
{
    if (key.sym >= SDLK_a && key.sym <= SDLK_z)
        return 'A' + static_cast<WPARAM>(key.sym - SDLK_a);
    if (key.sym >= SDLK_0 && key.sym <= SDLK_9)
        return '0' + static_cast<WPARAM>(key.sym - SDLK_0);
    SDL_Scancode code = key.scancode;
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return vkF1 + (code - SDL_SCANCODE_F1);
    if (code >= SDL_SCANCODE_F13 && code <= SDL_SCANCODE_F24)
        return vkF13 + (code - SDL_SCANCODE_F13);
    if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9)
        return vkNumpad1 + (code - SDL_SCANCODE_KP_1);
    if (code == SDL_SCANCODE_KP_0)
        return vkNumpad0;
    for (const KeyCode& fixed : fixedKeys) {
        if (fixed.scancode == code)
            return fixed.virtualKey;
    }
    return vkNone;
}

// Win32 calls a key a system key when it is pressed with Alt and without Ctrl (Ctrl with Alt is how AltGr types),
// and F10, which opens the menu bar.
WindowMessage KeyMessage(const SDL_KeyboardEvent& event)
{
    const SDL_Keysym& key = event.keysym;
    bool altKey = key.scancode == SDL_SCANCODE_LALT || key.scancode == SDL_SCANCODE_RALT;
    bool altHeld = altKey || (key.mod & KMOD_ALT) != 0;
    bool ctrlHeld = (key.mod & KMOD_CTRL) != 0;
    bool system = (altHeld && !ctrlHeld) || key.scancode == SDL_SCANCODE_F10;
    bool down = event.type == SDL_KEYDOWN;

    DWORD flags = 1; // the repeat count: SDL reports every repeat as its own event
    if (system && altHeld)
        flags |= altContext;
    if (!down || event.repeat != 0)
        flags |= wasDown;
    if (!down)
        flags |= released;
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    return { message, VirtualKey(key), static_cast<LPARAM>(flags) };
}

// x in the low 16 bits and y in the high 16 bits, each as a signed 16-bit number.
LPARAM Position(int x, int y)
{
    DWORD low = static_cast<DWORD>(x) & 0xFFFF;
    DWORD high = static_cast<DWORD>(y) & 0xFFFF;
    return static_cast<LPARAM>(high << 16 | low);
}

} // namespace

WPARAM InputTranslator::MouseKeys(Uint32 buttons) const
{
    WPARAM keys = 0;
    if ((buttons & SDL_BUTTON_LMASK) != 0)
        keys |= mkLButton;
    if ((buttons & SDL_BUTTON_RMASK) != 0)
        keys |= mkRButton;
    if ((buttons & SDL_BUTTON_MMASK) != 0)
        keys |= mkMButton;
    if ((modifiers_ & KMOD_SHIFT) != 0)
        keys |= mkShift;
    if ((modifiers_ & KMOD_CTRL) != 0)
        keys |= mkControl;
    return keys;
}

bool InputTranslator::Translate(const SDL_Event& event, WindowMessage& out)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        modifiers_ = event.key.keysym.mod;
        out = KeyMessage(event.key);
        return true;

    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const SDL_MouseButtonEvent& button = event.button;
        bool down = button.type == SDL_MOUSEBUTTONDOWN;
        UINT message;
        switch (button.button) {
        case SDL_BUTTON_LEFT:
            message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            break;
        case SDL_BUTTON_RIGHT:
            message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            break;
        case SDL_BUTTON_MIDDLE:
            message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
            break;
        default:
            return false;
        }
        Uint32 mask = SDL_BUTTON(button.button);
        buttonsHeld_ = down ? buttonsHeld_ | mask : buttonsHeld_ & ~mask;
        pointerX_ = button.x;
        pointerY_ = button.y;
        out = { message, MouseKeys(buttonsHeld_), Position(button.x, button.y) };
        return true;
    }

    case SDL_MOUSEWHEEL: {
        const SDL_MouseWheelEvent& wheel = event.wheel;
        if (wheel.y == 0)
            return false;
        int notches = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
        // The high word holds the signed distance turned, away from the user positive; the pointer is where it was last
        // seen.
        DWORD distance = static_cast<DWORD>(notches * wheelDelta) & 0xFFFF;
        out = { WM_MOUSEWHEEL, static_cast<WPARAM>(distance << 16) | MouseKeys(buttonsHeld_),
            Position(pointerX_, pointerY_) };
        return true;
    }

    case SDL_MOUSEMOTION:
        buttonsHeld_ = event.motion.state;
        pointerX_ = event.motion.x;
        pointerY_ = event.motion.y;
        out = { WM_MOUSEMOVE, MouseKeys(buttonsHeld_), Position(pointerX_, pointerY_) };
        return true;

    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            out = { WM_CLOSE, 0, 0 };
            return true;
        // The window manager took the window out of view, as Windows does when another program takes the screen.
        // The focus moving elsewhere is the back end's focus watch's to judge.
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
            out = { WM_ACTIVATEAPP, FALSE, 0 };
            return true;
        default:
            return false;
        }

    // The session ending or an interrupt from the terminal asks the program to close, as the window manager would.
    case SDL_QUIT:
        out = { WM_CLOSE, 0, 0 };
        return true;

    default:
        return false;
    }
}

} // namespace sdl
