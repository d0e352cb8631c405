// The palette fade: darkening, the rotated return, its end, and what a lagging wave does to it.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "compat/memory_backend.h"
#include "scene/fade.h"
#include "tests/program/isolated_run.h"
#include "tests/program/program_run.h"
#include "tests/program/scratch_display.h"

namespace {

// Entry 0 is (255, 255, 255), entry 1 the key colour (8, 8, 255); the others vary, with flags of their own.
std::array<PALETTEENTRY, 256> Loaded()
{
    std::array<PALETTEENTRY, 256> entries{};
    for (int i = 0; i < 256; ++i)
        entries[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 7 % 256),
                      static_cast<BYTE>(i % 3 == 0 ? PC_RESERVED | PC_NOCOLLAPSE : i % 3)};
    entries[0] = {255, 255, 255, 0};
    entries[1] = {8, 8, 255, PC_RESERVED};
    return entries;
}

// The fade's colours at `step` from `saved` (TransitionColours), each entry keeping its flags.
std::array<PALETTEENTRY, 256> Expected(const std::array<PALETTEENTRY, 256>& saved, int step)
{
    const PaletteColours colours = TransitionColours(ColoursOf(saved.data()), step);
    std::array<PALETTEENTRY, 256> entries {};
    for (int i = 0; i < 256; ++i)
        entries[i] = { colours[i][0], colours[i][1], colours[i][2], saved[i].peFlags };
    return entries;
}

std::string Text(const PALETTEENTRY& e)
{
    return "(" + std::to_string(e.peRed) + ", " + std::to_string(e.peGreen) + ", " + std::to_string(e.peBlue) +
           " flags " + std::to_string(e.peFlags) + ")";
}

// Runs one transition's 201 fade steps with the direction the wave gives, lagging `lag` steps behind.
int RunFade(int lag)
{
    int finishedAt = -1;
    for (int step = 0; step <= 200; ++step) {
        fadeDirection = step - lag > 100 ? 1 : 0;
        if (FadeStep() && finishedAt < 0)
            finishedAt = step;
    }
    return finishedAt;
}

}  // namespace

TEST(FadeStep, DarkensToBlackThenReturnsWithChannelsRotated)
{
    RunIsolated([] {
        compat::Reset();
        const auto loaded = Loaded();
        OpenScratchDisplay(loaded);
        for (int step = 0; step <= 200; ++step) {
            fadeDirection = step > 100 ? 1 : 0;
            EXPECT_EQ(FadeStep(), step == 200 ? 1 : 0) << "step " << step;
            const auto shown = PaletteEntries();
            const auto expected = Expected(loaded, step);
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ(Text(shown[i]), Text(expected[i])) << "step " << step << ", entry " << i;
            switch (step) {
            case 1:
                EXPECT_EQ(shown[0].peRed, 252) << "255 at k = 99";
                break;
            case 100:
                EXPECT_EQ(Text(shown[0]), Text({0, 0, 0, 0})) << "black at step 100";
                break;
            case 101:
                EXPECT_EQ(shown[0].peRed, 2) << "255 at k = 1";
                break;
            case 200:
                EXPECT_EQ(Text(shown[1]), Text({8, 255, 8, PC_RESERVED})) << "the key colour, rotated";
                break;
            }
        }
    });
}

TEST(FadeStep, ThreeTransitionsBringTheLoadedPaletteBack)
{
    RunIsolated([] {
        compat::Reset();
        const auto loaded = Loaded();
        OpenScratchDisplay(loaded);
        for (int transition = 1; transition <= 3; ++transition) {
            EXPECT_EQ(RunFade(0), 200);
            const auto shown = PaletteEntries();
            EXPECT_EQ(Text(shown[1]), Text(transition == 1   ? PALETTEENTRY{8, 255, 8, PC_RESERVED}
                                           : transition == 2 ? PALETTEENTRY{255, 8, 8, PC_RESERVED}
                                                             : PALETTEENTRY{8, 8, 255, PC_RESERVED}))
                << "after transition " << transition;
        }
        const auto shown = PaletteEntries();
        for (int i = 0; i < 256; ++i)
            EXPECT_EQ(Text(shown[i]), Text(loaded[i])) << "entry " << i;
    });
}

// A skipped wave step leaves the direction a step behind the counter: the counter runs past 100 still darkening,
// and the next transition can begin brightening. Neither may show anything but black there.
TEST(FadeStep, ALaggingDirectionStaysWithinBlackAndTheFullPalette)
{
    RunIsolated([] {
        compat::Reset();
        const auto loaded = Loaded();
        OpenScratchDisplay(loaded);
        for (int step = 0; step <= 200; ++step) {
            fadeDirection = step - 1 > 100 ? 1 : 0;
            EXPECT_EQ(FadeStep(), step == 200 ? 1 : 0);
            const auto shown = PaletteEntries();
            if (step == 100 || step == 101) {
                for (int i = 0; i < 256; ++i)
                    ASSERT_EQ(Text(shown[i]), Text({0, 0, 0, loaded[i].peFlags})) << "step " << step << ", entry " << i;
            }
            if (step == 200) {
                const auto expected = Expected(loaded, 200);
                for (int i = 0; i < 256; ++i)
                    ASSERT_EQ(Text(shown[i]), Text(expected[i])) << "entry " << i;
            }
        }
        // The next transition's wave is still shrinking: its first steps brighten from a counter near 0.
        const auto rotated = PaletteEntries();
        fadeDirection = 0;
        FadeStep();
        fadeDirection = 1;
        FadeStep();
        const auto shown = PaletteEntries();
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(Text(shown[i]), Text({0, 0, 0, rotated[i].peFlags})) << "entry " << i;
    });
}
