// The start-up's one connection to the X server, which the host's settling shares: the display's choice, the claim
// on its screen, the host's window, the desktop and the message box's colours, and the back end's take-over of a
// host's window.
#ifndef ZU5_COMPAT_LINUX_X_SERVER_H
#define ZU5_COMPAT_LINUX_X_SERVER_H

#include <X11/Xlib.h>

namespace host {

enum class XAnswer { yes, noSuchScreen, silent, no };

// Connects to the X server that `name` (DISPLAY's form) names, with the screen it names; a connection to the same
// name already open is kept. noSuchScreen where the server answers but has no such screen; silent where the
// connection is neither made nor refused within 5 s.
XAnswer OpenXServer(const char* name);
// The open connection and the screen its name names; null and 0 where none is open.
Display* XServer();
int XScreen();
// Ends the connection, and with it whatever it held on the server.
void CloseXServer();

} // namespace host

#endif
