// The message box's colours. SDL's X11 message box hands the server its colours as packed red, green and blue: on a
// colour-mapped visual (8 bits per pixel) the server takes those as colour-map indices, and SDL's grey scheme comes
// out as an orange box with a button that cannot be read. There the box is drawn with the pixel values the server
// itself gives for black and white. They are read as the display is settled, in this process: the box may be shown
// after the display is given back, and SDL may show it from a process forked for it, which must not use this
// process's connection.
#include "compat/linux/box_colours.h"

namespace host {

sdl::BoxColours ReadBoxColours(Display* display, int screen)
{
    const Visual* visual = DefaultVisual(display, screen);
    sdl::BoxColours colours;
    colours.serverPixels = visual->c_class != TrueColor && visual->c_class != DirectColor;
    if (colours.serverPixels) {
        colours.black = BlackPixel(display, screen);
        colours.white = WhitePixel(display, screen);
    }
    return colours;
}

} // namespace host
