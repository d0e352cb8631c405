// Reading the screen-saver host's options: which window they name, and the words left for the argument text.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "compat/linux/host_options.h"

namespace {

// Puts two tables of argument lists through host::ReadHostOptions, one it accepts and one it
// refuses. The window variable's text goes in as a parameter, so no row touches the environment or
// needs an X server. An accepted row must give an empty error and match in target, window and
// remaining words, while a refused row is compared on its error text alone.
struct OptionsCase {
    // Used as the last part of the test's name, so it must be unique in its table and hold only
    // letters, digits and underscores.
    std::string name;
    std::vector<std::string> arguments;
    // nullptr stands for a variable that is not set.
    const char* variable;
    host::Target target;
    // 0 unless the target is HostWindow.
    unsigned long window;
    std::vector<std::string> words;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace.
// Without it a failure would print the struct's raw bytes.
void PrintTo(const OptionsCase& c, std::ostream* out)
{
    *out << c.name;
}

class HostOptionsRead : public testing::TestWithParam<OptionsCase> { };

TEST_P(HostOptionsRead, AsTheHostMeantThem)
{
    const OptionsCase& c = GetParam();
    const host::HostOptions options = host::ReadHostOptions(c.arguments, c.variable);
    // EXPECT rather than ASSERT, so a row that fails here still reports its other differences.
    EXPECT_EQ(options.error, "");
    EXPECT_EQ(options.target, c.target);
    EXPECT_EQ(options.window, c.window);
    EXPECT_EQ(options.words, c.words);
}

using host::Target;
using Words = std::vector<std::string>;

// The options and their ids are taken out of the words, and "/s" is put in when that leaves none;
// a list that was empty from the start stays empty. In PreviewWordKept the 9 goes with --window-id
// while 12 remains a word. VariableHex and VariableDecimal name the same window, since 0x2a00007
// is 44040199.
INSTANTIATE_TEST_SUITE_P(Options, HostOptionsRead,
    testing::Values(OptionsCase { "NoneKeepTheWords", { "/s" }, nullptr, Target::OwnWindow, 0, { "/s" } },
        OptionsCase { "NoWordsStayNone", {}, nullptr, Target::OwnWindow, 0, {} },
        OptionsCase { "RootAlone", { "--root" }, nullptr, Target::RootWindow, 0, { "/s" } },
        OptionsCase { "RootOneDash", { "-root" }, nullptr, Target::RootWindow, 0, { "/s" } },
        OptionsCase { "EmptyVariableIsUnset", { "--root" }, "", Target::RootWindow, 0, { "/s" } },
        OptionsCase { "VariableHex", { "--root" }, "0x2a00007", Target::HostWindow, 0x2a00007, { "/s" } },
        OptionsCase { "VariableUpperHex", { "--root" }, "0X2A00007", Target::HostWindow, 0x2a00007, { "/s" } },
        OptionsCase { "VariableWithoutRootIsNotRead", { "/s" }, "0x2a00007", Target::OwnWindow, 0, { "/s" } },
        OptionsCase { "BadVariableWithoutRootIsNotRead", { "/s" }, "abc", Target::OwnWindow, 0, { "/s" } },
        OptionsCase { "VariableDecimal", { "-root" }, "44040199", Target::HostWindow, 44040199, { "/s" } },
        OptionsCase { "WindowIdDecimal", { "--window-id", "1234" }, nullptr, Target::HostWindow, 1234, { "/s" } },
        OptionsCase {
            "WindowIdOneDashHex", { "-window-id", "0x1e00001" }, nullptr, Target::HostWindow, 0x1e00001, { "/s" } },
        OptionsCase {
            "WindowIdBeatsVariable", { "--root", "--window-id", "77" }, "0x99", Target::HostWindow, 77, { "/s" } },
        OptionsCase {
            "LastWindowIdWins", { "--window-id", "5", "--window-id", "6" }, nullptr, Target::HostWindow, 6, { "/s" } },
        OptionsCase {
            "LargestXId", { "--window-id", "0x1fffffff" }, nullptr, Target::HostWindow, 0x1fffffff, { "/s" } },
        // Other words keep their meaning, a preview request included.
        OptionsCase {
            "PreviewWordKept", { "/p", "--window-id", "9", "12" }, nullptr, Target::HostWindow, 9, { "/p", "12" } },
        OptionsCase { "LookalikeWordsKept", { "---root", "-Root", "root" }, nullptr, Target::OwnWindow, 0,
            { "---root", "-Root", "root" } }),
    [](const testing::TestParamInfo<OptionsCase>& info) { return info.param.name; });

struct RefusedCase {
    std::string name;
    std::vector<std::string> arguments;
    const char* variable;
    // The whole message, which opens with the option as it was typed, one dash or two, or with the
    // variable's name.
    std::string error;
};

void PrintTo(const RefusedCase& c, std::ostream* out)
{
    *out << c.name;
}

class HostOptionsRefused : public testing::TestWithParam<RefusedCase> { };

TEST_P(HostOptionsRefused, WithTheReason)
{
    const RefusedCase& c = GetParam();
    EXPECT_EQ(host::ReadHostOptions(c.arguments, c.variable).error, c.error);
}

// Several ids here would pass a laxer parser: "12 3" read up to the space gives 12, and "2a00007"
// read as decimal gives 2. 536870912 is 0x20000000, one above the largest id accepted in the other
// table. HugeNumber is 2^64 + 1, which would wrap round to the valid id 1 in 64 bits.
INSTANTIATE_TEST_SUITE_P(Options, HostOptionsRefused,
    testing::Values(RefusedCase { "MissingId", { "-window-id" }, nullptr, "-window-id needs a window id" },
        RefusedCase { "SpaceInId", { "--window-id", "12 3" }, nullptr,
            "--window-id \"12 3\" is not an X window id (decimal, or hex after 0x)" },
        RefusedCase { "PlusSign", { "--window-id", "+12" }, nullptr,
            "--window-id \"+12\" is not an X window id (decimal, or hex after 0x)" },
        RefusedCase { "HexDigitsWithoutPrefix", { "--window-id", "2a00007" }, nullptr,
            "--window-id \"2a00007\" is not an X window id (decimal, or hex after 0x)" },
        RefusedCase { "DecimalBeyondXIds", { "--window-id", "536870912" }, nullptr,
            "--window-id \"536870912\" is not an X window id (decimal, or hex after 0x)" },
        RefusedCase { "HugeNumber", { "--window-id", "0x10000000000000001" }, nullptr,
            "--window-id \"0x10000000000000001\" is not an X window id (decimal, or hex after 0x)" },
        RefusedCase { "VariableWord", { "--root" }, "window",
            "XSCREENSAVER_WINDOW \"window\" is not an X window id (decimal, or hex after 0x)" }),
    [](const testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

} // namespace
