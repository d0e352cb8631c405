// The idle watcher's command line.
#include "idle/watch_options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace idle {

namespace {

// The compositors take the idle time as 32 bits of milliseconds: some 49 days.
constexpr double longestMinutes = std::numeric_limits<std::uint32_t>::max() / 60000.0;

// Leaves the request at its default, which is already wrong, so only the problem needs filling in.
WatchOptions Wrong(std::string problem)
{
    WatchOptions options;
    options.problem = std::move(problem);
    return options;
}

} // namespace

WatchOptions ReadWatchOptions(const std::vector<std::string>& words)
{
    // The whole list is searched before anything is judged, so "5 --help" gives the help and not a
    // complaint about two words. Where both options are given, the first one counts.
    for (const std::string& word : words) {
        if (word == "--help" || word == "-h") {
            WatchOptions options;
            options.request = WatchOptions::Request::help;
            return options;
        }
        if (word == "--version" || word == "-V") {
            WatchOptions options;
            options.request = WatchOptions::Request::version;
            return options;
        }
    }
    if (words.empty())
        return Wrong("the idle time is missing: give it in minutes, as in zu5-idle 5");
    if (words.size() > 1)
        return Wrong("one idle time is wanted, in minutes: '" + words[1] + "' is one word too many");
    const std::string& word = words[0];
    // A dash before a digit passes on, so "-5" is refused below as not positive instead of as an
    // unknown option.
    if (!word.empty() && word[0] == '-' && word.size() > 1 && !std::isdigit(static_cast<unsigned char>(word[1])))
        return Wrong("unknown option '" + word + "'");
    // Decimal digits with at most one point: strtod alone would also take hex, exponents, "inf" and "nan".
    bool digits = false;
    int points = 0;
    for (char c : word) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            digits = true;
        else if (c == '.')
            ++points;
        else
            return Wrong("the idle time must be a positive number of minutes, not '" + word + "'");
    }
    // The empty word and "." arrive here without a digit, "1.2.3" with two points.
    if (!digits || points > 1)
        return Wrong("the idle time must be a positive number of minutes, not '" + word + "'");
    // strtod leaves errno alone when it succeeds, so an old ERANGE would otherwise be taken for
    // its own.
    errno = 0;
    const double minutes = std::strtod(word.c_str(), nullptr);
    const double milliseconds = std::round(minutes * 60000.0);
    // Tested before ERANGE, which underflow can set too: a tiny number is then called not positive
    // instead of too long. 0.000001 minutes is 0.06 ms and rounds to 0, while 0.00001 is 0.6 ms
    // and passes as 1.
    if (milliseconds < 1)
        return Wrong("the idle time must be a positive number of minutes, not '" + word + "'");
    if (errno == ERANGE || minutes > longestMinutes)
        return Wrong("the idle time '" + word + "' is longer than the longest the desktops take, "
            + std::to_string(static_cast<long>(longestMinutes)) + " minutes");
    WatchOptions options;
    options.request = WatchOptions::Request::watch;
    options.idleTime = std::chrono::milliseconds(static_cast<std::int64_t>(milliseconds));
    return options;
}

} // namespace idle
