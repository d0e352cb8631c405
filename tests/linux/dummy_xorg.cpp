/*
 * Writes an Xorg configuration into a fresh temporary directory and starts the server on it
 * through XvfbServer, with the log in the same place. If the directory cannot be made, no server
 * is created and Running() is false, so callers check that before Server(). The static helpers
 * compute mode and memory figures.
 */
#include "tests/linux/dummy_xorg.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

DummyXorg::DummyXorg(const std::string& sections, const std::string& flags)
{
    char pattern[] = "/tmp/zu5-xorg-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return;
    directory_ = pattern;
    std::filesystem::create_directory(directory_ + "/conf.d");
    std::ofstream config(directory_ + "/xorg.conf");
    config << "Section \"ServerFlags\"\n  Option \"AutoAddDevices\" \"false\"\n  Option \"AutoEnableDevices\" \"false\"\n"
           << flags << "  Option \"DontVTSwitch\" \"true\"\nEndSection\n"
           << sections;
    // Flushes the file, which must be complete before the server reads it.
    config.close();
    server_ = std::make_unique<XvfbServer>(
        std::vector<std::string> { ZU5_XORG, "-config", directory_ + "/xorg.conf", "-configdir", directory_ + "/conf.d",
            "-noreset", "-nolisten", "tcp", "-logfile", directory_ + "/log", "-novtswitch", "-sharevts" });
}

DummyXorg::~DummyXorg()
{
    // Stops the server before its directory and log are deleted.
    server_.reset();
    if (!directory_.empty()) {
        std::error_code error;
        std::filesystem::remove_all(directory_, error);
    }
}

std::string DummyXorg::Modeline(int width, int height)
{
    const int w = width;
    const int h = height;
    // In kHz, blanking included: 640x480 gives 800 * 520 * 60 / 1000 = 24960.
    const long clock = static_cast<long>(w + 160) * (h + 40) * 60 / 1000;
    return "  Modeline \"" + std::to_string(w) + "x" + std::to_string(h) + "\" " + std::to_string(clock / 1000) + "."
        + std::to_string(clock % 1000) + " " + std::to_string(w) + " " + std::to_string(w + 48) + " "
        + std::to_string(w + 112) + " " + std::to_string(w + 160) + " " + std::to_string(h) + " "
        + std::to_string(h + 3) + " " + std::to_string(h + 8) + " " + std::to_string(h + 40) + "\n";
}

long DummyXorg::VideoRam(int width, int height)
{
    // Four bytes a pixel: 640x480 needs 1200, plus 1024 spare, so 2224.
    return static_cast<long>(width) * height * 4 / 1024 + 1024;
}
