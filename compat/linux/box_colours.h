// The colours a message box on the X screen is to be drawn in.
#ifndef ZU5_COMPAT_LINUX_BOX_COLOURS_H
#define ZU5_COMPAT_LINUX_BOX_COLOURS_H

#include <X11/Xlib.h>

#include "compat/sdl/sdl_backend.h"

namespace host {

// For `screen` of `display`: its own black and white pixels where its visual is colour-mapped.
sdl::BoxColours ReadBoxColours(Display* display, int screen);

} // namespace host

#endif
