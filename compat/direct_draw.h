// The DirectDraw object's hold on the display, for the parts of the core that present.
#ifndef ZU5_COMPAT_DIRECT_DRAW_H
#define ZU5_COMPAT_DIRECT_DRAW_H

namespace compat {

// Whether a live DirectDraw object has taken the display with SetDisplayMode.
bool DisplayModeHeld();
// Forgets the display's owner without closing it; the back end's own reset closes it.
void ResetDirectDraw();

} // namespace compat

#endif
