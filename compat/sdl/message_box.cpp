// The message box's colours in the form SDL's X11 box hands them to the server, packed red, green and blue, so that a
// colour-mapped server finds its own black and white pixels in them.
#include "compat/sdl/message_box.h"

namespace sdl {

namespace {

SDL_MessageBoxColor AsPacked(unsigned long pixel)
{
    return { static_cast<Uint8>(pixel >> 16 & 0xFF), static_cast<Uint8>(pixel >> 8 & 0xFF),
        static_cast<Uint8>(pixel & 0xFF) };
}

SDL_MessageBoxColorScheme mappedColours;

} // namespace

const SDL_MessageBoxColorScheme* MessageBoxColours(const BoxColours& colours)
{
    if (!colours.serverPixels)
        return nullptr;
    const SDL_MessageBoxColor white = AsPacked(colours.white);
    const SDL_MessageBoxColor black = AsPacked(colours.black);
    mappedColours.colors[SDL_MESSAGEBOX_COLOR_BACKGROUND] = white;
    mappedColours.colors[SDL_MESSAGEBOX_COLOR_TEXT] = black;
    mappedColours.colors[SDL_MESSAGEBOX_COLOR_BUTTON_BORDER] = black;
    mappedColours.colors[SDL_MESSAGEBOX_COLOR_BUTTON_BACKGROUND] = white;
    mappedColours.colors[SDL_MESSAGEBOX_COLOR_BUTTON_SELECTED] = black;
    return &mappedColours;
}

} // namespace sdl
