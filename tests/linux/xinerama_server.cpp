/*
 * Writes an Xorg configuration with one dummy device, monitor and screen for each head, then a
 * layout that chains the screens from left to right. The text goes to DummyXorg, which runs the
 * server, along with the option that turns Xinerama on.
 */
#include "tests/linux/xinerama_server.h"

#include <sstream>

namespace {

std::string Configuration(const std::vector<XineramaServer::Head>& heads)
{
    std::ostringstream config;
    for (std::size_t i = 0; i < heads.size(); ++i) {
        const int w = heads[i].width;
        const int h = heads[i].height;
        // The index ties a head's sections together: screen s1 refers to device d1 and monitor m1.
        config << "Section \"Device\"\n  Identifier \"d" << i << "\"\n  Driver \"dummy\"\n  VideoRam "
               << DummyXorg::VideoRam(w, h) << "\nEndSection\n"
               << "Section \"Monitor\"\n  Identifier \"m" << i << "\"\n  HorizSync 5.0 - 1000.0\n"
               << "  VertRefresh 5.0 - 200.0\n"
               << DummyXorg::Modeline(w, h) << "EndSection\n"
               << "Section \"Screen\"\n  Identifier \"s" << i << "\"\n  Device \"d" << i << "\"\n  Monitor \"m" << i
               << "\"\n  DefaultDepth 24\n  SubSection \"Display\"\n    Depth 24\n    Modes \"" << w << "x" << h
               << "\"\n    Virtual " << w << " " << h << "\n  EndSubSection\nEndSection\n";
    }
    config << "Section \"ServerLayout\"\n  Identifier \"layout\"\n";
    for (std::size_t i = 0; i < heads.size(); ++i) {
        config << "  Screen " << i << " \"s" << i << "\"";
        // The first screen has no neighbour to refer to; the second gets `RightOf "s0"`.
        if (i > 0)
            config << " RightOf \"s" << i - 1 << "\"";
        config << "\n";
    }
    config << "EndSection\n";
    return config.str();
}

} // namespace

XineramaServer::XineramaServer(const std::vector<Head>& heads)
    : server_(Configuration(heads), "  Option \"Xinerama\" \"true\"\n")
{
}
