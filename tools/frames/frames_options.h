// The frames tool's command line: which frames to write, and where.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

struct FramesOptions {
    DWORD tick = 1;
    std::uint32_t from = 0;
    std::uint32_t count = 0;
    std::string outDir;
    std::string gifPath;
    std::uint32_t step = 1;
    bool half = false;
    // --help (or -h) was asked for: the usage is the whole answer.
    bool help = false;
};

// Reads argv[1] to argv[argc - 1] into `options`; false when they do not form a command the tool follows (then the
// usage is the answer). With help set, nothing else was looked at. Otherwise, on success count is at least 1,
// from + count does not wrap, and exactly one of outDir and gifPath is set, step and half only with gifPath.
bool ParseFramesOptions(int argc, char** argv, FramesOptions& options);
