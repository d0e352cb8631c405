// The options by which X11 screen-saver hosts choose the window a display hack draws on, read off the command line.
#ifndef ZU5_COMPAT_LINUX_HOST_OPTIONS_H
#define ZU5_COMPAT_LINUX_HOST_OPTIONS_H

#include <string>
#include <vector>

namespace host {

enum class Target { OwnWindow, RootWindow, HostWindow };

struct HostOptions {
    Target target = Target::OwnWindow;
    // The host's window for Target::HostWindow.
    unsigned long window = 0;
    // The words left for the argument text, in their order.
    std::vector<std::string> words;
    // Why the options cannot be followed; empty when they can.
    std::string error;
};

// Reads `--root`/`-root` and `--window-id ID`/`-window-id ID` out of `arguments` (the words after the program's name)
// and the host's `XSCREENSAVER_WINDOW` value (null or empty when unset). The window id wins over the variable, and
// the variable stands in for the root window with --root alone, as XScreenSaver's hacks read it.
HostOptions ReadHostOptions(const std::vector<std::string>& arguments, const char* windowVariable);

// An X window id written in decimal or as 0x hex; false when `text` is not one.
bool ParseWindowId(const std::string& text, unsigned long& id);

} // namespace host

#endif
