/*
 * Builds an Xorg configuration from the list of sizes and hands it to the DummyXorg member, whose
 * construction is the whole of the constructor's work.
 */
#include "tests/desktops/resizable_server.h"

#include <algorithm>
#include <sstream>
#include <string>

namespace {

std::string Configuration(const std::vector<ResizableServer::Size>& sizes)
{
    // The two maxima are taken apart, so the virtual screen holds every mode even when no single
    // size does: 1920x1080 with 1080x1920 gives 1920x1920.
    int widest = 0;
    int tallest = 0;
    for (const ResizableServer::Size& size : sizes) {
        widest = std::max(widest, size.width);
        tallest = std::max(tallest, size.height);
    }
    std::ostringstream config;
    config << "Section \"Device\"\n  Identifier \"d\"\n  Driver \"dummy\"\n  VideoRam "
           << DummyXorg::VideoRam(widest, tallest) << "\nEndSection\n"
           << "Section \"Monitor\"\n  Identifier \"m\"\n  HorizSync 5.0 - 1000.0\n  VertRefresh 5.0 - 200.0\n";
    // Every name carries its own leading space, since "Modes" is written without one. The order of
    // the sizes is kept because Xorg prefers the first mode listed.
    std::string modes;
    for (const ResizableServer::Size& size : sizes) {
        config << DummyXorg::Modeline(size.width, size.height);
        modes += " \"" + std::to_string(size.width) + "x" + std::to_string(size.height) + "\"";
    }
    config << "EndSection\n"
           << "Section \"Screen\"\n  Identifier \"s\"\n  Device \"d\"\n  Monitor \"m\"\n  DefaultDepth 24\n"
           << "  SubSection \"Display\"\n    Depth 24\n    Modes" << modes << "\n    Virtual " << widest << " "
           << tallest << "\n  EndSubSection\nEndSection\n"
           << "Section \"ServerLayout\"\n  Identifier \"layout\"\n  Screen 0 \"s\"\nEndSection\n";
    return config.str();
}

} // namespace

ResizableServer::ResizableServer(const std::vector<Size>& sizes)
    : server_(Configuration(sizes))
{
}
