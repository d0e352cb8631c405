// The deadline is a one-shot timer whose signal writes the line made when it was armed: the handler can only use
// what is async-signal-safe, and it may run in whatever thread SDL or a driver is spinning in.
#include "compat/sdl/start_deadline.h"

#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compat/sdl/display_loss.h"

namespace sdl {

namespace {

char line[512];
std::size_t lineLength = 0;

void OnDeadline(int)
{
    ssize_t written = write(STDERR_FILENO, line, lineLength);
    (void)written;
    _exit(displayLostExit);
}

void SetTimer(int seconds)
{
    itimerval timer {};
    timer.it_value.tv_sec = seconds;
    setitimer(ITIMER_REAL, &timer, nullptr);
}

} // namespace

void ArmStartDeadline(const char* server, const char* variable)
{
    const char* name = std::getenv(variable);
    const int length = std::snprintf(line, sizeof line,
        "zu5: the display does not answer: the %s at %s=%s has not let SDL open it in %d s\n", server, variable,
        name != nullptr ? name : "", startSeconds);
    lineLength = length < 0 ? 0 : std::strlen(line);
    struct sigaction action = {};
    action.sa_handler = OnDeadline;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    SetTimer(startSeconds);
}

void DisarmStartDeadline()
{
    SetTimer(0);
}

} // namespace sdl
