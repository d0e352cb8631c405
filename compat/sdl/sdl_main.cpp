// The start-up of zu5 on Linux: the X11 screen-saver host's options choose where to draw, the other words make the
// argument text, then WinMain.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "compat/sdl/host_options.h"
#include "compat/sdl/host_window.h"
#include "compat/sdl/quit_signals.h"

int main(int argc, char** argv)
{
    // First of all, so that a host that stops the hack as soon as it has started gets exit code 0, not the signal's.
    sdl::InstallQuitSignals();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const sdl::HostOptions options = sdl::ReadHostOptions(arguments, std::getenv("XSCREENSAVER_WINDOW"));
    if (!options.error.empty()) {
        std::fprintf(stderr, "zu5: %s\n", options.error.c_str());
        return 1;
    }
    if (options.target != sdl::Target::OwnWindow) {
        unsigned long window = 0;
        std::string error;
        if (!sdl::FindHostWindow(options, window, error)) {
            std::fprintf(stderr, "zu5: %s\n", error.c_str());
            return 1;
        }
        sdl::UseHostWindow(window);
    }
    // The argument text is the words joined by single spaces, as the Windows runtime gives it.
    std::string text;
    for (std::size_t i = 0; i < options.words.size(); ++i)
        text += (i > 0 ? " " : "") + options.words[i];
    return WinMain(GetModuleHandleA(nullptr), nullptr, text.data(), SW_SHOWDEFAULT);
}
