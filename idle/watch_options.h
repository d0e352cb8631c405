// The idle watcher's command line: the idle time in minutes, or a request for its usage or version.
#ifndef ZU5_IDLE_WATCH_OPTIONS_H
#define ZU5_IDLE_WATCH_OPTIONS_H

#include <chrono>
#include <string>
#include <vector>

namespace idle {

struct WatchOptions {
    enum class Request { watch, help, version, wrong };
    Request request = Request::wrong;
    // The idle time after which the saver starts; for watch only.
    std::chrono::milliseconds idleTime { 0 };
    // What is wrong with the words, for wrong only.
    std::string problem;
};

// Reads the words after the program's name: one positive number of minutes (fractions allowed, so that 0.5 is
// 30 s), or --help (-h) or --version (-V) anywhere, which win over everything else.
WatchOptions ReadWatchOptions(const std::vector<std::string>& words);

} // namespace idle

#endif
