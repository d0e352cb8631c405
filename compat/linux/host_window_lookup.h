// Finding the window that an X11 screen-saver host names for a display hack to draw on.
#ifndef ZU5_COMPAT_LINUX_HOST_WINDOW_LOOKUP_H
#define ZU5_COMPAT_LINUX_HOST_WINDOW_LOOKUP_H

#include <string>

#include "compat/linux/host_options.h"

namespace host {

// The X window that `options` name on the display in DISPLAY (the root window for Target::RootWindow), asked on the
// start-up's connection (x_server), which it opens and leaves open; false with `error` when there is no X display or
// no such window.
bool FindHostWindow(const HostOptions& options, unsigned long& window, std::string& error);

} // namespace host

#endif
