// A configuration of our own for Xorg (no devices of the machine, no other configuration directory), written into a
// directory of the server's own with its log.
#include "tests/desktops/resizable_server.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

ResizableServer::ResizableServer(const std::vector<Size>& sizes)
{
    if (sizes.empty())
        return;
    char pattern[] = "/tmp/zu5-xorg-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return;
    directory_ = pattern;
    std::filesystem::create_directory(directory_ + "/conf.d");
    int widest = 0;
    int tallest = 0;
    for (const Size& size : sizes) {
        widest = std::max(widest, size.width);
        tallest = std::max(tallest, size.height);
    }
    std::ofstream config(directory_ + "/xorg.conf");
    config
        << "Section \"ServerFlags\"\n  Option \"AutoAddDevices\" \"false\"\n  Option \"AutoEnableDevices\" \"false\"\n"
        << "  Option \"DontVTSwitch\" \"true\"\nEndSection\n"
        << "Section \"Device\"\n  Identifier \"d\"\n  Driver \"dummy\"\n  VideoRam "
        << (static_cast<long>(widest) * tallest * 4 / 1024 + 1024) << "\nEndSection\n"
        << "Section \"Monitor\"\n  Identifier \"m\"\n  HorizSync 5.0 - 1000.0\n  VertRefresh 5.0 - 200.0\n";
    std::string modes;
    for (const Size& size : sizes) {
        const int w = size.width;
        const int h = size.height;
        const std::string mode = std::to_string(w) + "x" + std::to_string(h);
        // A mode at about 60 Hz; the dummy driver takes any within its monitor's ranges.
        const long clock = static_cast<long>(w + 160) * (h + 40) * 60 / 1000;
        config << "  Modeline \"" << mode << "\" " << clock / 1000 << "." << clock % 1000 << " " << w << " " << w + 48
               << " " << w + 112 << " " << w + 160 << " " << h << " " << h + 3 << " " << h + 8 << " " << h + 40
               << "\n";
        modes += " \"" + mode + "\"";
    }
    config << "EndSection\n"
           << "Section \"Screen\"\n  Identifier \"s\"\n  Device \"d\"\n  Monitor \"m\"\n  DefaultDepth 24\n"
           << "  SubSection \"Display\"\n    Depth 24\n    Modes" << modes << "\n    Virtual " << widest << " "
           << tallest << "\n  EndSubSection\nEndSection\n"
           << "Section \"ServerLayout\"\n  Identifier \"layout\"\n  Screen 0 \"s\"\nEndSection\n";
    config.close();
    server_ = std::make_unique<XvfbServer>(
        std::vector<std::string> { ZU5_XORG, "-config", directory_ + "/xorg.conf", "-configdir", directory_ + "/conf.d",
            "-noreset", "-nolisten", "tcp", "-logfile", directory_ + "/log", "-novtswitch", "-sharevts" });
}

ResizableServer::~ResizableServer()
{
    server_.reset();
    if (!directory_.empty()) {
        std::error_code error;
        std::filesystem::remove_all(directory_, error);
    }
}
