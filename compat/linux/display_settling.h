// The display settled for the back end: which server answers, the claims on its screen, the host's window, the X
// desktop and the message box's colours, handed over as one description as the program opens the display.
#ifndef ZU5_COMPAT_LINUX_DISPLAY_SETTLING_H
#define ZU5_COMPAT_LINUX_DISPLAY_SETTLING_H

namespace host {

// Tells the back end to open the host's X window `hostWindow` (found by FindHostWindow), or for 0 a full-screen
// window of zu5's own, which claims the X screen and the compositor first where `claimScreen` (a second zu5 on the
// screen then ends with 0 as the display opens). Nothing is settled until the program opens the display, so that a
// preview or settings request, which opens none, asks no server and claims nothing.
void RequestDisplay(unsigned long hostWindow, bool claimScreen);

} // namespace host

#endif
