#include "compat/sdl/x11/keys_down.h"

namespace sdl {

namespace {

// Takes no event, so XCheckIfEvent walks the whole queue and leaves it as it was.
Bool NotePress(::Display*, XEvent* event, XPointer presses)
{
    if (event->type == KeyPress)
        reinterpret_cast<InputGate::Keys*>(presses)->set(event->xkey.keycode & 0xFF);
    return False;
}

} // namespace

InputGate::Keys KeysDownUnheard(::Display* display)
{
    char keys[32];
    // The reply comes after every event the server sent before it, and Xlib queues those as it waits.
    XQueryKeymap(display, keys);
    InputGate::Keys down;
    for (unsigned key = 0; key < 256; ++key)
        down[key] = (static_cast<unsigned char>(keys[key / 8]) >> (key % 8) & 1) != 0;
    InputGate::Keys queued;
    XEvent unused;
    XCheckIfEvent(display, &unused, NotePress, reinterpret_cast<XPointer>(&queued));
    return down & ~queued;
}

} // namespace sdl
