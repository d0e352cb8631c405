// A configuration of our own for Xorg (no devices of the machine, no other configuration directory), written into a
// directory of the server's own with its log.
#include "tests/linux/xinerama_server.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

XineramaServer::XineramaServer(const std::vector<Head>& heads)
{
    char pattern[] = "/tmp/zu5-xorg-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return;
    directory_ = pattern;
    std::filesystem::create_directory(directory_ + "/conf.d");
    std::ofstream config(directory_ + "/xorg.conf");
    config
        << "Section \"ServerFlags\"\n  Option \"AutoAddDevices\" \"false\"\n  Option \"AutoEnableDevices\" \"false\"\n"
        << "  Option \"Xinerama\" \"true\"\n  Option \"DontVTSwitch\" \"true\"\nEndSection\n";
    for (std::size_t i = 0; i < heads.size(); ++i) {
        const int w = heads[i].width;
        const int h = heads[i].height;
        const std::string mode = std::to_string(w) + "x" + std::to_string(h);
        // A mode at about 60 Hz; the dummy driver takes any within its monitor's ranges.
        const long clock = static_cast<long>(w + 160) * (h + 40) * 60 / 1000;
        config << "Section \"Device\"\n  Identifier \"d" << i << "\"\n  Driver \"dummy\"\n  VideoRam "
               << (static_cast<long>(w) * h * 4 / 1024 + 1024) << "\nEndSection\n"
               << "Section \"Monitor\"\n  Identifier \"m" << i << "\"\n  HorizSync 5.0 - 1000.0\n"
               << "  VertRefresh 5.0 - 200.0\n  Modeline \"" << mode << "\" " << clock / 1000 << "." << clock % 1000
               << " " << w << " " << w + 48 << " " << w + 112 << " " << w + 160 << " " << h << " " << h + 3 << " "
               << h + 8 << " " << h + 40 << "\nEndSection\n"
               << "Section \"Screen\"\n  Identifier \"s" << i << "\"\n  Device \"d" << i << "\"\n  Monitor \"m" << i
               << "\"\n  DefaultDepth 24\n  SubSection \"Display\"\n    Depth 24\n    Modes \"" << mode
               << "\"\n    Virtual " << w << " " << h << "\n  EndSubSection\nEndSection\n";
    }
    config << "Section \"ServerLayout\"\n  Identifier \"layout\"\n";
    for (std::size_t i = 0; i < heads.size(); ++i) {
        config << "  Screen " << i << " \"s" << i << "\"";
        if (i > 0)
            config << " RightOf \"s" << i - 1 << "\"";
        config << "\n";
    }
    config << "EndSection\n";
    config.close();
    server_ = std::make_unique<XvfbServer>(
        std::vector<std::string> { ZU5_XORG, "-config", directory_ + "/xorg.conf", "-configdir", directory_ + "/conf.d",
            "-noreset", "-nolisten", "tcp", "-logfile", directory_ + "/log", "-novtswitch", "-sharevts" });
}

XineramaServer::~XineramaServer()
{
    server_.reset();
    if (!directory_.empty()) {
        std::error_code error;
        std::filesystem::remove_all(directory_, error);
    }
}
