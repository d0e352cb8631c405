// The idle watcher's command line: minutes as people write them, and every other word refused with a reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "idle/watch_options.h"

namespace {

using idle::ReadWatchOptions;
using Request = idle::WatchOptions::Request;

// Checks ReadWatchOptions through tables of words: accepted minutes must come out as exact
// milliseconds, and refused words must give Request::wrong with a fitting problem. The last test
// covers help and version, which are requests of their own and take precedence over other words.
TEST(WatchOptions, TakesPositiveMinutesWithFractions)
{
    struct Case {
        std::string word;
        long long milliseconds;
    };
    // One minute is 60000 ms, so 0.0001 gives 6. The largest case, 71582 x 60000 = 4294920000,
    // still lies below 2^32 = 4294967296; one minute more makes 4294980000, which the next test
    // expects to be refused.
    for (const Case& c : std::vector<Case> { { "5", 300000 }, { "0.5", 30000 }, { ".05", 3000 }, { "1.", 60000 },
             { "007", 420000 }, { "0.0001", 6 }, { "71582", 4294920000 } }) {
        const idle::WatchOptions options = ReadWatchOptions({ c.word });
        EXPECT_EQ(options.request, Request::watch) << c.word << ": " << options.problem;
        EXPECT_EQ(options.idleTime.count(), c.milliseconds) << c.word;
    }
}

TEST(WatchOptions, RefusesWhatIsNotAPositiveNumberOfMinutes)
{
    struct Case {
        std::vector<std::string> words;
        std::string problem;
    };
    // 0.00000001 minutes is 0.0006 ms: above zero as written, but less than one millisecond, so it
    // is refused like 0. Exponents, hex, inf and nan are here because strtod would take them as
    // numbers.
    for (const Case& c : std::vector<Case> {
             { {}, "the idle time is missing" },
             { { "0" }, "positive number of minutes, not '0'" },
             { { "0.00000001" }, "positive number of minutes" },
             { { "-5" }, "positive number of minutes, not '-5'" },
             { { "" }, "positive number of minutes" },
             { { "." }, "positive number of minutes" },
             { { "1.2.3" }, "positive number of minutes" },
             { { "5m" }, "positive number of minutes, not '5m'" },
             { { "1e3" }, "positive number of minutes" },
             { { "0x10" }, "positive number of minutes" },
             { { "inf" }, "positive number of minutes" },
             { { "nan" }, "positive number of minutes" },
             { { " 5" }, "positive number of minutes" },
             { { "71583" }, "longer than the longest" },
             { { "99999999999999999999999" }, "longer than the longest" },
             { { "5", "6" }, "'6' is one word too many" },
             { { "--minutes" }, "unknown option '--minutes'" },
         }) {
        const idle::WatchOptions options = ReadWatchOptions(c.words);
        EXPECT_EQ(options.request, Request::wrong) << testing::PrintToString(c.words);
        // Looks for a part of the message only, so the wording around it may change without
        // breaking the test.
        EXPECT_NE(options.problem.find(c.problem), std::string::npos)
            << testing::PrintToString(c.words) << ": " << options.problem;
    }
}

TEST(WatchOptions, HelpAndVersionWinWhereverTheyStand)
{
    EXPECT_EQ(ReadWatchOptions({ "--help" }).request, Request::help);
    EXPECT_EQ(ReadWatchOptions({ "nonsense", "-h" }).request, Request::help);
    EXPECT_EQ(ReadWatchOptions({ "5", "--version" }).request, Request::version);
    // Between the two, the one given first wins.
    EXPECT_EQ(ReadWatchOptions({ "-V", "--help" }).request, Request::version);
}

} // namespace
