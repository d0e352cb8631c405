// The message box's colours. SDL's X11 message box hands the server its colours as packed red,
// green and blue: on a colour-mapped visual (8 bits per pixel) the server takes those as colour-map indices, and
// SDL's grey scheme comes out as an orange box with a button that cannot be read. There the box is drawn with the
// pixel values the server itself gives for black and white, which every colour map holds.
#include "compat/sdl/message_box.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace sdl {

namespace {

SDL_MessageBoxColor AsPacked(unsigned long pixel)
{
    return { static_cast<Uint8>(pixel >> 16 & 0xFF), static_cast<Uint8>(pixel >> 8 & 0xFF),
        static_cast<Uint8>(pixel & 0xFF) };
}

SDL_MessageBoxColorScheme mappedColours;

} // namespace

const SDL_MessageBoxColorScheme* MessageBoxColours()
{
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0')
        return nullptr;
    Display* x = XOpenDisplay(name);
    if (x == nullptr)
        return nullptr;
    const int screen = DefaultScreen(x);
    const Visual* visual = DefaultVisual(x, screen);
    const bool trueColour = visual->c_class == TrueColor || visual->c_class == DirectColor;
    const SDL_MessageBoxColor white = AsPacked(WhitePixel(x, screen));
    const SDL_MessageBoxColor black = AsPacked(BlackPixel(x, screen));
    XCloseDisplay(x);
    if (trueColour)
        return nullptr;
    mappedColours.colors[SDL_MESSAGEBOX_COLOR_BACKGROUND] = white;
    mappedColours.colors[SDL_MESSAGEBOX_COLOR_TEXT] = black;
    mappedColours.colors[SDL_MESSAGEBOX_COLOR_BUTTON_BORDER] = black;
    mappedColours.colors[SDL_MESSAGEBOX_COLOR_BUTTON_BACKGROUND] = white;
    mappedColours.colors[SDL_MESSAGEBOX_COLOR_BUTTON_SELECTED] = black;
    return &mappedColours;
}

} // namespace sdl
