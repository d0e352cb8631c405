// The host settled once, on the start-up's one X connection, and lent to the back end with what was read on it; the
// back end never asks the servers again where it draws.
#include "compat/linux/display_settling.h"

#include <cstdio>
#include <cstdlib>

#include "compat/linux/box_colours.h"
#include "compat/linux/compositor_claim.h"
#include "compat/linux/desktop_read.h"
#include "compat/linux/display_choice.h"
#include "compat/linux/screen_claim.h"
#include "compat/linux/x_server.h"
#include "compat/sdl/sdl_backend.h"

namespace host {

namespace {

unsigned long requestedWindow = 0;
bool claimRequested = false;

// A second full-screen zu5 on this screen (the X screen, or the Wayland compositor) ends as its display opens, before
// it takes anything; the program has nothing to give back yet. A host's window is the host's to give: it runs one
// hack on each of its monitors.
void ClaimScreenOrEnd()
{
    if (ClaimScreen() && ClaimCompositor())
        return;
    std::fprintf(stderr, "zu5: already running on this screen\n");
    std::exit(0);
}

sdl::HostDisplay Settle()
{
    sdl::HostDisplay display;
    const DisplayChoice choice = ChooseDisplay();
    if (!choice.problem.empty()) {
        display.problem = choice.problem;
        return display;
    }
    if (claimRequested)
        ClaimScreenOrEnd();
    display.hostWindow = requestedWindow;
    // A host's window is an X window, whatever other desktop the environment names.
    display.driver = requestedWindow != 0 ? "x11" : choice.driver;
    display.x11 = XServer();
    display.x11Screen = XScreen();
    if (display.x11 != nullptr) {
        if (requestedWindow == 0)
            display.desktop = ReadDesktop(display.x11, display.x11Screen);
        display.boxColours = ReadBoxColours(display.x11, display.x11Screen);
    }
    return display;
}

// The claims go with the display, so that another zu5 may have the screen, and the connection with them.
void Release()
{
    ReleaseCompositor();
    ReleaseScreen();
    CloseXServer();
}

} // namespace

void RequestDisplay(unsigned long hostWindow, bool claimScreen)
{
    requestedWindow = hostWindow;
    claimRequested = claimScreen;
    sdl::SetDisplayRequest({ Settle, Release });
}

} // namespace host
