// The signals that ask zu5 to end, turned into close requests; one that comes while a message box is shown ends it.
#ifndef ZU5_COMPAT_PROCESS_QUIT_SIGNALS_H
#define ZU5_COMPAT_PROCESS_QUIT_SIGNALS_H

namespace process {

// Takes SIGINT, SIGTERM, SIGHUP and SIGQUIT from here on; called again, it does nothing. It needs nothing but the C
// library, so that it can run before any library's constructor. Until TakeQuitSignalsAsCloseRequests, one of them
// ends the process with 0 at once.
void InstallQuitSignals();
// From here on each of those signals is a close request, so that the display is given back on the usual way out; SDL
// is told to leave them alone. Called before SDL starts.
void TakeQuitSignalsAsCloseRequests();
// True once for each time one of those signals arrived since the last call.
bool TakeQuitRequest();
// Whether one of them has arrived at all.
bool QuitRequested();

} // namespace process

#endif
