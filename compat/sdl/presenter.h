// How one window shows the 640 x 480 picture: a presenter per way of drawing it (SDL's texture, the window's own
// surface, shared-memory buffers, ...), all called alike by the back end.
#ifndef ZU5_COMPAT_SDL_PRESENTER_H
#define ZU5_COMPAT_SDL_PRESENTER_H

#include <SDL.h>

#include "compat/sdl/present/monitor_layout.h"
#include "compat/sdl/present/present_conversion.h"

// Xlib's and libwayland's connections, named without their headers.
struct _XDisplay;
struct wl_display;

namespace sdl {

// The window a presenter draws on, and what its driver knows of it.
struct PresentTarget {
    SDL_Window* window = nullptr;
    // On X11: SDL's connection and the window's XID; null and 0 elsewhere.
    _XDisplay* x11 = nullptr;
    unsigned long x11Window = 0;
    // On Wayland: SDL's connection; null elsewhere.
    wl_display* wayland = nullptr;
    // A host's window, drawn into as it is, whatever visual it has.
    bool hostWindow = false;
};

class Presenter {
public:
    virtual ~Presenter() = default;

    // Takes `target`'s window; false, with nothing taken, where this way cannot draw on it (the next one is tried).
    virtual bool Open(const PresentTarget& target) = 0;
    // Gives back what Open took; the window stays.
    virtual void Close() = 0;
    // Whether Present reads the picture's ARGB8888 rows; one that draws through the picture's colours itself says no,
    // and the conversion then keeps only the indices.
    virtual bool NeedsArgb() const = 0;

    // Black over the whole window before the first picture, rather than whatever it held.
    virtual void Clear() { }
    // Shows `picture`: `rows` are the rows its last Update rewrote (picture.Changed(r) the columns of each), every
    // picture fitted into each of `layout`'s monitors, where the layout's window is this presenter's. A presenter
    // that held nothing yet, or whose window or layout changed (layout.Generation()), draws the whole of it.
    virtual void Present(const PresentConversion& picture, RowSpan rows, const MonitorLayout& layout) = 0;
    // The window's events (its size, its lost contents), for a presenter that follows them.
    virtual void Notice(const SDL_Event& event) { (void)event; }
};

} // namespace sdl

#endif
