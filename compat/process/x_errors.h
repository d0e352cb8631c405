// Xlib errors about one window, answered by the calls that caused them rather than by ending the process, which is
// what Xlib does unless told otherwise.
#ifndef ZU5_COMPAT_PROCESS_X_ERRORS_H
#define ZU5_COMPAT_PROCESS_X_ERRORS_H

#include <X11/Xlib.h>

#include <string>

namespace process {

// From here on an error about `window` is noted instead of handled; any other goes to the handler before.
void WatchErrors(unsigned long window);
// Forgets the errors noted so far, and goes on watching.
void ForgetErrors();
// Waits for `display`'s answers, puts the handler before back and tells whether no error about the window came.
bool StopWatching(Display* display);
// Puts the handler before back without waiting.
void AbandonWatch();

// The id as X tools write it.
std::string Hex(unsigned long id);

} // namespace process

#endif
