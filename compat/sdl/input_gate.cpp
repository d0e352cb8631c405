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

void InputGate::NoteRaw(const XEvent& event)
{
    lastRaw_ = Raw::none;
    switch (event.type) {
    case KeyPress: {
        const unsigned key = event.xkey.keycode & 0xFF;
        // Autorepeat without detectable repeat sends a release and a press at the same server time.
        if (releasePending_ && key == pendingKey_ && event.xkey.time == pendingTime_)
            releasePending_ = false;
        ResolveRelease();
        pressed_.set(key);
        lastRaw_ = held_.test(key) ? Raw::heldPress : Raw::press;
        break;
    }
    case KeyRelease: {
        ResolveRelease();
        const unsigned key = event.xkey.keycode & 0xFF;
        if (held_.test(key)) {
            releasePending_ = true;
            pendingKey_ = key;
            pendingTime_ = event.xkey.time;
        }
        break;
    }
    case KeymapNotify: {
        // It follows each focus: the keys down at that moment, for key codes 8 to 255.
        ResolveRelease();
        Keys held;
        for (unsigned key = 8; key < 256; ++key)
            held[key] = (static_cast<unsigned char>(event.xkeymap.key_vector[key / 8]) >> (key % 8) & 1) != 0;
        TakeKeyboard(held);
        break;
    }
    default:
        ResolveRelease();
        break;
    }
}

void InputGate::EndBatch(Uint32 now)
{
    ResolveRelease();
    lastRaw_ = Raw::none;
    if (!keysSettling_)
        return;
    Keys down;
    if (keysQuery_ && keysQuery_(down))
        held_ |= down & ~pressed_;
    keysSettling_ = !SDL_TICKS_PASSED(now, keysSettledBy_);
}

bool InputGate::Admit(SDL_Event& event, const MonitorLayout& layout)
{
    const bool entering = entering_;
    entering_ = false;
    switch (event.type) {
    case SDL_KEYDOWN: {
        const bool usersPress = lastRaw_ == Raw::press;
        lastRaw_ = Raw::none;
        return usersPress;
    }
    case SDL_MOUSEMOTION:
        layout.ToPicture(event.motion.x, event.motion.y);
        // Where the pointer entered the window is where the server or the window's move put it, not the user; the
        // first position soon after the window came up or took the focus is the server's correction of a stale one.
        if (entering && placed_) {
            Rebase(event.motion.x, event.motion.y);
        } else if (settling_) {
            if (!SDL_TICKS_PASSED(event.motion.timestamp, settledBy_) && placed_)
                Rebase(event.motion.x, event.motion.y);
            settling_ = false;
        }
        Place(event.motion.x, event.motion.y);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        layout.ToPicture(event.button.x, event.button.y);
        Place(event.button.x, event.button.y);
        return true;
    case SDL_WINDOWEVENT:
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
