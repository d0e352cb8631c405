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
    // --version (or -V) was asked for: the version is the whole answer.
    bool version = false;
    // Why the command was refused: the option and the rule it broke.
    std::string error;
};

// The largest --from and --count: any sum of the two still fits in 32 bits.
constexpr std::uint32_t maxFramesFromOrCount = UINT32_MAX / 2;
// The largest --step.
constexpr std::uint32_t maxFramesStep = 1000;

// Reads argv[1] to argv[argc - 1] into `options`; false when they do not form a command the tool follows, with
// `error` saying why (then the usage follows it). With help or version set, nothing else was looked at. Otherwise, on
// success count is at least 1, from + count does not wrap, and exactly one of outDir and gifPath is set, step and
// half only with gifPath.
bool ParseFramesOptions(int argc, char** argv, FramesOptions& options);
