// What only one of SDL's video drivers does, behind one face: the back end calls X11's and Wayland's alike.
#ifndef ZU5_COMPAT_SDL_DRIVER_H
#define ZU5_COMPAT_SDL_DRIVER_H

#include <SDL.h>

#include <memory>

#include "compat/sdl/focus_watch.h"
#include "compat/sdl/input_gate.h"
#include "compat/sdl/present/monitor_layout.h"
#include "compat/sdl/presenter.h"
#include "compat/sdl/screens.h"

struct SDL_SysWMinfo;

namespace sdl {

struct X11Desktop;

class Driver {
public:
    virtual ~Driver() = default;

    // Once the first window exists: takes SDL's connection from it and fills in what a presenter needs of it.
    virtual void Attach(const SDL_SysWMinfo* info, PresentTarget& target, InputGate& gate) = 0;
    // After the first screen: the screens of the outputs its window does not cover, where `sharedMemory` draws it.
    virtual void OpenFurtherScreens(Screens& screens, const PresentTarget& first, bool sharedMemory) = 0;
    // As the windows show: what the window manager is asked, and where the keys are; true with the pointer's first
    // position in the first window where the server tells it.
    virtual bool Shown(Screens& screens, InputGate& gate, int& x, int& y) = 0;
    // Before each batch of events: ends the process on a lost connection, and follows the monitors where they
    // changed; true where a keyboard arrived whose first key the window missed.
    virtual bool Pump(Screens& screens, InputGate& gate) = 0;
    // An event of the driver's own, read before SDL's events made of it.
    virtual void NoteRaw(const SDL_Event& event, InputGate& gate) = 0;
    // Takes `event`, which came to `screen`, onto the pointer's plane; false where the gate keeps it back.
    virtual bool Admit(SDL_Event& event, const Screen& screen, Screens& screens, InputGate& gate) = 0;
    // Who has the keyboard now, while the program's windows have lost it.
    virtual FocusWatch::Holder FocusHolder() = 0;
};

// The driver for SDL's "x11": on a host's window (`hostWindow`) the host has the input's server side; over several
// monitors `desktop` says whether the window manager is asked to span them (`spanned`) or the window is kept from it
// (`unmanaged`).
std::unique_ptr<Driver> MakeX11Driver(bool hostWindow, const X11Desktop& desktop, bool spanned, bool unmanaged);
// The driver for SDL's "wayland".
std::unique_ptr<Driver> MakeWaylandDriver(int pictureWidth, int pictureHeight);

} // namespace sdl

#endif
