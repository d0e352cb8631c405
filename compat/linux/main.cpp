// The start-up of zu5 on Linux: the host is settled before the program runs. The X11 screen-saver host's options
// choose a host's window or a full-screen window of zu5's own (which claims its screen), and the back end is told what
// to open (the quit signals are taken before all of it); the other words make the argument text, then WinMain.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "compat/linux/compositor_claim.h"
#include "compat/linux/host_options.h"
#include "compat/linux/host_window_lookup.h"
#include "compat/linux/quit_signals.h"
#include "compat/linux/screen_claim.h"
#include "compat/sdl/sdl_backend.h"

namespace {

// A second full-screen zu5 on this screen (the X screen, or the Wayland compositor) ends as its display opens, before
// it takes anything; the program has nothing to give back yet. The claim waits for the display because a preview or
// settings request makes no window. A host's window is the host's to give: it runs one hack on each of its monitors.
void ClaimScreenOrEnd()
{
    if (sdl::ClaimScreen() && sdl::ClaimCompositor())
        return;
    std::fprintf(stderr, "zu5: already running on this screen\n");
    std::exit(0);
}

void ReleaseClaims()
{
    sdl::ReleaseCompositor();
    sdl::ReleaseScreen();
}

// First of all, so that a host that stops the hack as soon as it has started gets exit code 0, not the signal's: the
// dynamic loader runs the executable's pre-initialisers once every library is mapped, before the libraries'
// constructors and the program's own.
__attribute__((used, section(".preinit_array"))) void (*const takeQuitSignalsFirst)() = sdl::InstallQuitSignals;

} // namespace

int main(int argc, char** argv)
{
    sdl::InstallQuitSignals();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const sdl::HostOptions options = sdl::ReadHostOptions(arguments, std::getenv("XSCREENSAVER_WINDOW"));
    if (!options.error.empty()) {
        std::fprintf(stderr, "zu5: %s\n", options.error.c_str());
        return 1;
    }
    sdl::DisplayRequest request;
    if (options.target != sdl::Target::OwnWindow) {
        std::string error;
        if (!sdl::FindHostWindow(options, request.hostWindow, error)) {
            std::fprintf(stderr, "zu5: %s\n", error.c_str());
            return 1;
        }
    } else {
        request.claimScreen = ClaimScreenOrEnd;
        request.releaseScreen = ReleaseClaims;
    }
    sdl::SetDisplayRequest(request);
    // The argument text is the words joined by single spaces, as the Windows runtime gives it.
    std::string text;
    for (std::size_t i = 0; i < options.words.size(); ++i)
        text += (i > 0 ? " " : "") + options.words[i];
    return WinMain(GetModuleHandleA(nullptr), nullptr, text.data(), SW_SHOWDEFAULT);
}
