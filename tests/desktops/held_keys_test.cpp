// Keys held down when zu5 starts, as a keyboard shortcut's keys are when it starts the screen saver: neither they
// nor their autorepeat end it, not while held and not when released; a new press then does.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "tests/desktops/saver_on_desktop.h"
#include "tests/desktops/x_desktop.h"
#include "tests/linux/test_times.h"

using namespace std::chrono_literals;

namespace {

struct HeldCase {
    std::string name;
    std::vector<std::string> keys; // xdotool's names
    bool autorepeat;
};

void PrintTo(const HeldCase& c, std::ostream* out)
{
    *out << c.name;
}

class HeldAtStartUp : public testing::TestWithParam<HeldCase> { };

TEST_P(HeldAtStartUp, KeysEndNothingUntilPressedAgain)
{
    const HeldCase& c = GetParam();
    XDesktop desktop(640, 480, {}, WindowManager::none);
    ASSERT_TRUE(desktop.Ready()) << desktop.Problem();
    std::string output;
    ASSERT_EQ(RunTool({ ZU5_XSET, "r", c.autorepeat ? "on" : "off" }, desktop.Server().Environment(), output), 0);
    // Autorepeat soon and fast: many repeats while the keys are held, within the settle time and after it.
    if (c.autorepeat) {
        ASSERT_EQ(RunTool({ ZU5_XSET, "r", "rate", "100", "50" }, desktop.Server().Environment(), output), 0);
    }
    ASSERT_TRUE(PlacePointer(desktop.Server(), 320, 240));
    for (const std::string& key : c.keys)
        ASSERT_TRUE(Xdotool(desktop.Server(), { "keydown", key }));
    SaverOnDesktop saver(desktop);
    ASSERT_TRUE(saver.Launch());
    std::string why;
    ASSERT_TRUE(saver.WaitForSceneOnEveryMonitor(why)) << why;
    // Held until zu5 has settled, its window placed and focused: the autorepeat goes on through the settle time and
    // past it.
    ASSERT_TRUE(saver.SettlesShowingTheScene(why)) << "while the keys were held: " << why;
    for (auto key = c.keys.rbegin(); key != c.keys.rend(); ++key)
        ASSERT_TRUE(Xdotool(desktop.Server(), { "keyup", *key }));
    ASSERT_TRUE(saver.StillShowsTheScene(why)) << "after the keys were released: " << why;
    ASSERT_TRUE(Xdotool(desktop.Server(), { "key", c.keys.back() }));
    EXPECT_EQ(saver.Program().WaitForExit(inputEndingTime), 0) << saver.Program().Errors();
}

INSTANTIATE_TEST_SUITE_P(Keys, HeldAtStartUp,
    testing::Values(HeldCase { "SuperWithAutorepeat", { "Super_L" }, true },
        HeldCase { "SuperWithoutAutorepeat", { "Super_L" }, false },
        HeldCase { "ShiftWithAutorepeat", { "Shift_L" }, true },
        HeldCase { "ShiftWithoutAutorepeat", { "Shift_L" }, false }, HeldCase { "LetterWithAutorepeat", { "a" }, true },
        HeldCase { "LetterWithoutAutorepeat", { "a" }, false },
        HeldCase { "ShiftAndLetterWithAutorepeat", { "Shift_L", "a" }, true }),
    [](const testing::TestParamInfo<HeldCase>& info) { return info.param.name; });

} // namespace
