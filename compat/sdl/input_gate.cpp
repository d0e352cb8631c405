// Held keys and their autorepeat kept from ending the program, and pointer positions continued across the jumps that
// the window's own showing, focus and moves make.
#include "compat/sdl/input_gate.h"

namespace sdl {

void InputGate::TakeKeyboard(const Keys& held)
{
    held_ = held;
    pressed_.reset();
    releasePending_ = false;
}

void InputGate::ResolveRelease()
{
    if (releasePending_)
        held_.reset(pendingKey_);
    releasePending_ = false;
}

void InputGate::NoteRaw(const RawInput& raw)
{
    lastRaw_ = Raw::none;
    rawModifiers_ = raw.modifiersKnown;
    rawAlt_ = raw.altHeld;
    rawCtrl_ = raw.ctrlHeld;
    switch (raw.kind) {
    case RawInput::Kind::press: {
        const unsigned key = raw.key & 0xFF;
        // Autorepeat without detectable repeat sends a release and a press at the same server time.
        if (releasePending_ && key == pendingKey_ && raw.time == pendingTime_)
            releasePending_ = false;
        ResolveRelease();
        pressed_.set(key);
        lastRaw_ = held_.test(key) ? Raw::heldPress : Raw::press;
        break;
    }
    case RawInput::Kind::release: {
        ResolveRelease();
        const unsigned key = raw.key & 0xFF;
        if (held_.test(key)) {
            releasePending_ = true;
            pendingKey_ = key;
            pendingTime_ = raw.time;
        }
        break;
    }
    case RawInput::Kind::keymap:
        // It follows each focus: the keys down at that moment.
        ResolveRelease();
        TakeKeyboard(raw.down);
        break;
    default:
        ResolveRelease();
        break;
    }
}

void InputGate::EndBatch(Uint32 now)
{
    ResolveRelease();
    lastRaw_ = Raw::none;
    rawModifiers_ = false;
    if (!keysSettling_)
        return;
    Keys down;
    if (keysQuery_ && keysQuery_(down))
        held_ |= down & ~pressed_;
    keysSettling_ = !SDL_TICKS_PASSED(now, keysSettledBy_);
}

namespace {

// The keys SDL presses itself when it finds them down as its Wayland window takes the keyboard.
bool IsModifier(SDL_Scancode code)
{
    switch (code) {
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_MODE:
        return true;
    default:
        return false;
    }
}

// SDL makes those presses in the same call as the focus event, so they carry its time or the next millisecond's.
constexpr Uint32 ownPressTime = 50;

// SDL's Alt and Ctrl in `mod` and in its own state made the server's, where they differ.
void CorrectModifiers(Uint16& mod, bool alt, bool ctrl)
{
    const auto held = [](Uint16 mods, Uint16 mask, bool down) {
        if (((mods & mask) != 0) == down)
            return mods;
        return static_cast<Uint16>(down ? mods | (mask & (KMOD_LALT | KMOD_LCTRL)) : mods & ~mask);
    };
    const Uint16 corrected = held(held(mod, KMOD_ALT, alt), KMOD_CTRL, ctrl);
    if (corrected == mod)
        return;
    mod = corrected;
    const SDL_Keymod state = SDL_GetModState();
    SDL_SetModState(static_cast<SDL_Keymod>(held(held(state, KMOD_ALT, alt), KMOD_CTRL, ctrl)));
}

} // namespace

bool InputGate::AdmitKey(SDL_KeyboardEvent& key)
{
    if (server_ != Server::wayland) {
        // Alt's and Ctrl's own presses and releases are left as SDL tells them: the server's state is the one before.
        const SDL_Scancode code = key.keysym.scancode;
        const bool modifierKey = code == SDL_SCANCODE_LALT || code == SDL_SCANCODE_RALT
            || code == SDL_SCANCODE_LCTRL || code == SDL_SCANCODE_RCTRL;
        if (rawModifiers_ && !modifierKey)
            CorrectModifiers(key.keysym.mod, rawAlt_, rawCtrl_);
        rawModifiers_ = false;
        if (key.type != SDL_KEYDOWN)
            return true;
        const bool usersPress = lastRaw_ == Raw::press;
        lastRaw_ = Raw::none;
        return usersPress;
    }
    const SDL_Scancode code = key.keysym.scancode;
    if (key.type == SDL_KEYUP) {
        justFocused_ = false;
        heldScancodes_.reset(code);
        return true;
    }
    if (justFocused_ && IsModifier(code) && !SDL_TICKS_PASSED(key.timestamp, focusedAt_ + ownPressTime)) {
        heldScancodes_.set(code);
        return false;
    }
    justFocused_ = false;
    return !heldScancodes_.test(code);
}

bool InputGate::Admit(SDL_Event& event)
{
    const bool entering = entering_;
    entering_ = false;
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return AdmitKey(event.key);
    case SDL_MOUSEMOTION:
        if (server_ == Server::wayland) {
            // The position the pointer entered with is measured, across a seam too; the first motion after the
            // window came up or changed is where the pointer really is. An entering long after the change came with
            // the user's motion (the compositor tells it only as the pointer moves), in the window as it is now: it
            // is where the pointer really is, and the next motion counts.
            if (outputsChanged_) {
                outputsChanged_ = false;
                if (placed_ && !SDL_TICKS_PASSED(event.motion.timestamp, outputsChangedBy_)) {
                    Rebase(event.motion.x, event.motion.y);
                    settling_ = false;
                }
            }
            if (settling_ && entering && SDL_TICKS_PASSED(event.motion.timestamp, settledBy_)) {
                settling_ = false;
            } else if (settling_ && !entering) {
                if (placed_)
                    Rebase(event.motion.x, event.motion.y);
                settling_ = false;
            }
            Place(event.motion.x, event.motion.y);
            return true;
        }
        // Where the pointer entered the window is where the server or the window's move put it, not the user; the
        // first position soon after the window came up or took the focus is the server's correction of a stale one.
        if (entering && placed_) {
            Rebase(event.motion.x, event.motion.y);
        } else if (server_ == Server::xwayland && !SDL_TICKS_PASSED(event.motion.timestamp, settledBy_)) {
            // While the compositor places the window, Xwayland may report the pointer more than once, even after its
            // correction against where the window lay a moment before: none of those positions is the user's.
            if (placed_)
                Rebase(event.motion.x, event.motion.y);
            settling_ = false;
        } else if (settling_) {
            const bool inTime
                = server_ == Server::xwayland || !SDL_TICKS_PASSED(event.motion.timestamp, settledBy_);
            if (inTime && placed_)
                Rebase(event.motion.x, event.motion.y);
            settling_ = false;
        }
        Place(event.motion.x, event.motion.y);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        Place(event.button.x, event.button.y);
        return true;
    case SDL_WINDOWEVENT:
        if (server_ == Server::wayland) {
            switch (event.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                justFocused_ = true;
                focusedAt_ = event.window.timestamp;
                break;
            case SDL_WINDOWEVENT_ENTER:
                entering_ = true;
                break;
            // A compositor may give the pointer's entering where the window lay before it went full screen, and
            // tell nothing more until the pointer moves.
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_MOVED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                settling_ = true;
                settledBy_ = event.window.timestamp + settleTime;
                break;
            default:
                break;
            }
            return true;
        }
        switch (event.window.event) {
        case SDL_WINDOWEVENT_ENTER:
            entering_ = true;
            break;
        // The window's mapping, focus and moves may come with positions of their own; the pointer has not moved.
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            int x = 0, y = 0;
            if (placed_ && query_ && query_(x, y))
                Rebase(x, y);
            if (event.window.event == SDL_WINDOWEVENT_SHOWN || event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                settling_ = true;
                settledBy_ = event.window.timestamp + settleTime;
                keysSettling_ = true;
                keysSettledBy_ = event.window.timestamp + settleTime;
            }
            break;
        }
        default:
            break;
        }
        return true;
    default:
        return true;
    }
}

void InputGate::Anchor(int x, int y)
{
    placed_ = true;
    lastX_ = x;
    lastY_ = y;
    offsetX_ = 0;
    offsetY_ = 0;
}

void InputGate::Rebase(int x, int y)
{
    if (!placed_) {
        Anchor(x, y);
        return;
    }
    offsetX_ = lastX_ - x;
    offsetY_ = lastY_ - y;
}

void InputGate::Resettle(Uint32 now)
{
    settling_ = true;
    settledBy_ = now + settleTime;
}

void InputGate::OutputsChanged(Uint32 now)
{
    outputsChanged_ = true;
    outputsChangedBy_ = now + settleTime;
}

void InputGate::Place(int& x, int& y)
{
    if (!placed_) {
        Anchor(x, y);
        return;
    }
    x += offsetX_;
    y += offsetY_;
    lastX_ = x;
    lastY_ = y;
}

} // namespace sdl
