// The signals that ask zu5 to end: each becomes a close request, as the window manager's would, so the program gives
// the display back on its usual way out. SIGHUP comes when the terminal it was started from closes and SIGQUIT from
// the terminal's quit key; a screen saver asked to end by either must still give the screen back, so they are taken
// like SIGTERM and SIGINT rather than ending the process where it stands.
#include "compat/process/quit_signals.h"

#include <SDL.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "compat/process/forked_boxes.h"

namespace process {

namespace {

constexpr int quitSignals[] = { SIGINT, SIGTERM, SIGHUP, SIGQUIT };

pid_t mainProcess = 0;
volatile std::sig_atomic_t quitPending = 0;
volatile std::sig_atomic_t quitSeen = 0;
// Until the screen is shown nothing is held that the server would not take back with the connection (the claims go
// with the process too), and a signal ends the process at once, whatever the start-up waits for: SDL's start on a
// server that stopped answering can block or spin, and would never read a close request.
volatile std::sig_atomic_t screenTaken = 0;

void OnQuitSignal(int)
{
    const int savedErrno = errno;
    // A copy of this process forked to show a box ends at once; the terminal sends its signals to both.
    if (getpid() != mainProcess)
        _exit(0);
    // The start-up failure's box is open: the display is given back already, and the program would end with 0 once
    // the box closed. Ending here ends the box too, whatever shows it (a process forked to draw it, or the desktop's
    // dialog program that SDL tries next when that one is ended), so the message is never shown a second time.
    if (process::MessageBoxShowing()) {
        process::EndForkedMessageBoxes();
        _exit(0);
    }
    if (!screenTaken)
        _exit(0);
    quitPending = 1;
    quitSeen = 1;
    errno = savedErrno;
}

} // namespace

void InstallQuitSignals()
{
    if (mainProcess != 0)
        return;
    mainProcess = getpid();
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : quitSignals)
        sigaddset(&action.sa_mask, signal);
    for (int signal : quitSignals)
        sigaction(signal, &action, nullptr);
    // A write to a pipe that nobody reads any more (the standard error of a host or terminal gone, or a server's
    // socket closed under Xlib) fails with EPIPE, and the program ends its usual way, rather than killed where it
    // writes.
    std::signal(SIGPIPE, SIG_IGN);
}

void LeaveQuitSignalsToUs()
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

void TakeQuitSignalsAsCloseRequests(bool taken)
{
    screenTaken = taken ? 1 : 0;
}

bool TakeQuitRequest()
{
    if (quitPending == 0)
        return false;
    quitPending = 0;
    return true;
}

bool QuitRequested()
{
    return quitSeen != 0;
}

} // namespace process
