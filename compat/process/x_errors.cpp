// Watching Xlib's errors about one window for the calls that ask about it.
#include "compat/process/x_errors.h"

#include <cstdio>

namespace process {

namespace {

// Diverts Xlib errors about one window into a flag, from WatchErrors until StopWatching or
// AbandonWatch. There is one saved handler for the process, so watches must not nest.
unsigned long watchedWindow = 0;
bool watchedWindowFailed = false;
int (*previousHandler)(Display*, XErrorEvent*) = nullptr;

int NoteError(Display* display, XErrorEvent* error)
{
    if (error->resourceid == watchedWindow) {
        watchedWindowFailed = true;
        return 0;
    }
    return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

} // namespace

void WatchErrors(unsigned long window)
{
    watchedWindow = window;
    watchedWindowFailed = false;
    previousHandler = XSetErrorHandler(NoteError);
}

void ForgetErrors()
{
    watchedWindowFailed = false;
}

bool StopWatching(Display* display)
{
    // Errors arrive later than the requests that caused them; this brings them in while NoteError
    // is still installed.
    XSync(display, False);
    AbandonWatch();
    // AbandonWatch leaves the flag alone, so it still holds the result.
    return !watchedWindowFailed;
}

void AbandonWatch()
{
    XSetErrorHandler(previousHandler);
    previousHandler = nullptr;
    watchedWindow = 0;
}

std::string Hex(unsigned long id)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

} // namespace process
