// The end of a zu5 whose display went away, or whose connection to it broke. Nothing can be given back to a server that is gone, so the process ends at
// once, with the message on standard error and the exit code the README gives.
#include "compat/sdl/display_loss.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compat/process/forked_boxes.h"

namespace sdl {

namespace {

[[noreturn]] void EndForTheDisplay()
{
    std::fflush(stderr);
    // A box's own process (SDL forks to show one): the run ends with it, without the box tried again elsewhere.
    if (process::InForkedBox())
        process::EndMainProcessWith(displayLostExit);
    // No exit handlers: they would talk to the server that is gone.
    _exit(displayLostExit);
}

} // namespace

void DisplayLost(const char* server, const char* variable)
{
    const char* name = std::getenv(variable);
    std::fprintf(stderr, "zu5: the display went away: the %s at %s=%s ended the connection\n", server, variable,
        name != nullptr ? name : "");
    EndForTheDisplay();
}

void DisplayBroke(const char* server, const char* variable, int error)
{
    const char* name = std::getenv(variable);
    std::fprintf(stderr, "zu5: the display's connection broke: to the %s at %s=%s: %s\n", server, variable,
        name != nullptr ? name : "", std::strerror(error));
    EndForTheDisplay();
}

} // namespace sdl
