// One zu5 with a full-screen window of its own per X screen. A second one on the same screen would take the keyboard
// from the first when it starts, and once a key had ended it, no key could end the first; a screen-saver host never
// starts two, so the second ends at once. The claim is the ownership of the X selection ZU5_RUNNING_S<screen> by a
// window of this process's own connection, so it lasts exactly as long as the process holds that connection.
#include "compat/linux/screen_claim.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace host {

namespace {

Display* connection = nullptr;

} // namespace

bool ClaimScreen()
{
    if (connection != nullptr)
        return true;
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0')
        return true;
    // A server that has just lost its last other client resets, and refuses connections for that moment.
    Display* x = XOpenDisplay(name);
    for (int attempt = 0; x == nullptr && attempt < 50; ++attempt) {
        usleep(20000);
        x = XOpenDisplay(name);
    }
    if (x == nullptr)
        return true;
    const int screen = DefaultScreen(x);
    const std::string selectionName = "ZU5_RUNNING_S" + std::to_string(screen);
    const Atom selection = XInternAtom(x, selectionName.c_str(), False);
    const Window owner = XCreateSimpleWindow(x, RootWindow(x, screen), 0, 0, 1, 1, 0, 0, 0);
    // The look and the claim must not be split by another instance starting at the same moment.
    XGrabServer(x);
    const bool taken = XGetSelectionOwner(x, selection) != None;
    if (!taken)
        XSetSelectionOwner(x, selection, owner, CurrentTime);
    XUngrabServer(x);
    XSync(x, False);
    if (taken || XGetSelectionOwner(x, selection) != owner) {
        XCloseDisplay(x);
        return false;
    }
    connection = x;
    return true;
}

void ReleaseScreen()
{
    if (connection == nullptr)
        return;
    XCloseDisplay(connection);
    connection = nullptr;
}

} // namespace host
