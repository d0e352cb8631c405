// The signals that ask zu5 to end, turned into close requests; one that comes while a message box is shown ends it.
#ifndef ZU5_COMPAT_PROCESS_QUIT_SIGNALS_H
#define ZU5_COMPAT_PROCESS_QUIT_SIGNALS_H

namespace process {

// Takes SIGINT, SIGTERM, SIGHUP and SIGQUIT from here on; called again, it does nothing. It needs nothing but the C
// library, so that it can run before any library's constructor. While no screen is taken, one of them ends the
// process with 0 at once.
void InstallQuitSignals();
// Tells SDL to put no handlers of its own over those signals; called before SDL starts.
void LeaveQuitSignalsToUs();
// While `screenTaken`, each of those signals is a close request, so that the screen is given back on the usual way
// out; once it is given back (false), one ends the process at once again.
void TakeQuitSignalsAsCloseRequests(bool screenTaken);
// True once for each time one of those signals arrived since the last call.
bool TakeQuitRequest();
// Whether one of them has arrived at all.
bool QuitRequested();

} // namespace process

#endif
