// The start-up of zu5 on Linux: the host is settled for the program. The X11 screen-saver host's options choose a
// host's window or a full-screen window of zu5's own (which claims its screen), and the back end is told how the
// display it opens is settled (the quit signals are taken before all of it); the other words make the argument text,
// then WinMain. A Linux
// user's --help or --version is answered before any of that, opening nothing.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "compat/linux/display_settling.h"
#include "compat/linux/host_options.h"
#include "compat/linux/host_window_lookup.h"
#include "compat/process/quit_signals.h"

namespace {

const char usage[] =
    "usage: zu5 [/s | /p N | /c]\n"
    "       zu5 --root | --window-id ID\n"
    "       zu5 --help | --version\n"
    "A full-screen screen saver: a key press, a left or right click or a jump of the mouse ends it.\n"
    "\n"
    "The Windows screen-saver host's arguments:\n"
    "  /s                   run full screen on every monitor; any other word, or none, does the same\n"
    "  /p N                 the preview in the host's window N: there is none, it ends at once\n"
    "  /c, -c               the settings: there are none, it ends at once\n"
    "The X11 screen-saver host's options (XScreenSaver):\n"
    "  --root, -root        draw on the root window (on XSCREENSAVER_WINDOW's where that is set)\n"
    "  --window-id ID       draw on the X window ID (decimal, or hex after 0x), as a settings preview does\n"
    "  -window-id ID\n"
    "This start-up's own:\n"
    "  --help, -h           print this and exit\n"
    "  --version, -V        print the version and exit\n"
    "\n"
    "Environment:\n"
    "  DISPLAY              the X display to draw on\n"
    "  WAYLAND_DISPLAY      the Wayland compositor to draw on, where DISPLAY is not set\n"
    "  SDL_VIDEODRIVER      SDL's video driver (x11, wayland) whenever it is set\n"
    "  XSCREENSAVER_WINDOW  with --root, where set, the window to draw on (--window-id wins), as XScreenSaver sets it\n"
    "\n"
    "SIGTERM, SIGINT, SIGHUP and SIGQUIT end it as a key does.\n"
    "Exit status:\n"
    "  0  it ended: by input, a signal, /p or /c, no display, its message box closed, or another zu5 already\n"
    "     running on the screen\n"
    "  1  the window of --root, --window-id or XSCREENSAVER_WINDOW is not there or takes no drawing, or its display\n"
    "     cannot be opened\n"
    "  2  the display went away while it ran, or stopped answering as it opened\n";

// --help or --version among the words: the answer on standard output is the whole run.
bool AnswerLinuxOption(const std::vector<std::string>& arguments, int& exitCode)
{
    for (const std::string& word : arguments) {
        const bool help = word == "--help" || word == "-h";
        if (help || word == "--version" || word == "-V") {
            std::fputs(help ? usage : "zu5 " ZU5_VERSION "\n", stdout);
            exitCode = std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
            return true;
        }
    }
    return false;
}

// First of all, so that a host that stops the hack as soon as it has started gets exit code 0, not the signal's: the
// dynamic loader runs the executable's pre-initialisers once every library is mapped, before the libraries'
// constructors and the program's own.
__attribute__((used, section(".preinit_array"))) void (*const takeQuitSignalsFirst)() = process::InstallQuitSignals;

} // namespace

int main(int argc, char** argv)
{
    process::InstallQuitSignals();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    int answered = 0;
    if (AnswerLinuxOption(arguments, answered))
        return answered;
    const host::HostOptions options = host::ReadHostOptions(arguments, std::getenv("XSCREENSAVER_WINDOW"));
    if (!options.error.empty()) {
        std::fprintf(stderr, "zu5: %s\n", options.error.c_str());
        return 1;
    }
    unsigned long hostWindow = 0;
    if (options.target != host::Target::OwnWindow) {
        std::string error;
        if (!host::FindHostWindow(options, hostWindow, error)) {
            std::fprintf(stderr, "zu5: %s\n", error.c_str());
            return 1;
        }
    }
    // A window of zu5's own claims its screen; a host's window is the host's to give, and it runs one hack on each
    // of its monitors.
    host::RequestDisplay(hostWindow, options.target == host::Target::OwnWindow);
    // The argument text is the words joined by single spaces, as the Windows runtime gives it.
    std::string text;
    for (std::size_t i = 0; i < options.words.size(); ++i)
        text += (i > 0 ? " " : "") + options.words[i];
    return WinMain(GetModuleHandleA(nullptr), nullptr, text.data(), SW_SHOWDEFAULT);
}
