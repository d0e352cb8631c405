// One zu5 with a full-screen window of its own per X screen. A second one on the same screen would take the keyboard
// from the first when it starts, and once a key had ended it, no key could end the first; a screen-saver host never
// starts two, so the second ends at once. The claim is the ownership of the X selection ZU5_RUNNING_S<screen> by a
// window of the start-up's connection, so it lasts no longer than the process holds that connection.
#include "compat/linux/screen_claim.h"

#include <X11/Xlib.h>

#include <string>

#include "compat/linux/selection_claim.h"
#include "compat/linux/x_server.h"

namespace host {

namespace {

Window owner = None;

} // namespace

bool ClaimScreen()
{
    if (owner != None)
        return true;
    Display* x = XServer();
    if (x == nullptr)
        return true;
    const int screen = XScreen();
    const std::string selectionName = "ZU5_RUNNING_S" + std::to_string(screen);
    const Atom selection = XInternAtom(x, selectionName.c_str(), False);
    const Window own = XCreateSimpleWindow(x, RootWindow(x, screen), 0, 0, 1, 1, 0, 0, 0);
    if (!OwnSelection(x, selection, own)) {
        XDestroyWindow(x, own);
        XSync(x, False);
        return false;
    }
    owner = own;
    return true;
}

void ReleaseScreen()
{
    if (owner == None)
        return;
    // The selection has no owner once its window is gone.
    if (Display* x = XServer(); x != nullptr) {
        XDestroyWindow(x, owner);
        XSync(x, False);
    }
    owner = None;
}

} // namespace host
