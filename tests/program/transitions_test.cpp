// The transition schedule in whole runs: when it starts, what each of its frames shows, how it ends and repeats.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "driver/transition_schedule.h"
#include "scene/wave.h"
#include "tests/program/isolated_run.h"
#include "tests/program/program_run.h"
#include "tests/program/reference_scene.h"

namespace {

// With tick 1 the spheres start at rows 41 and 23.
// What a run presented: every frame's palette and state, and the pixels of the frames asked for.
struct RecordedRun {
    std::vector<PaletteColours> palettes;
    std::vector<int> active;
    std::vector<int> amplitude;
    std::map<std::uint32_t, std::vector<BYTE>> pixels;
};

RecordedRun RunFrames(int frames, const std::vector<std::uint32_t>& keep)
{
    RecordedRun run;
    compat::SetTicks(1, 1);
    compat::SetPresentHook([&](const compat::Frame& shown) {
        run.palettes.push_back(ColoursOf(shown.palette));
        run.active.push_back(transitionActive);
        run.amplitude.push_back(waveAmplitude);
        if (std::find(keep.begin(), keep.end(), shown.number) != keep.end()) {
            std::vector<BYTE>& pixels = run.pixels[shown.number];
            pixels.resize(640 * 480);
            for (int row = 0; row < 480; ++row)
                std::copy(shown.pixels + row * shown.pitch, shown.pixels + row * shown.pitch + 640,
                          pixels.begin() + row * 640);
        }
    });
    RunProgram("/s", frames);
    return run;
}

std::vector<BYTE> SceneAt(std::uint32_t frame) { return ReferenceScene((41 + frame) % 53, (23 + frame) % 53); }

}  // namespace

TEST(TransitionSchedule, TheFirstTransitionFrameByFrame)
{
    RunIsolated([] {
        compat::Reset();
        const std::uint32_t t = firstTransitionFrame;
        const RecordedRun run = RunFrames(t + 205, {t - 1, t, t + 1, t + 200, t + 201});
        ASSERT_EQ(run.palettes.size(), t + 205);
        const PaletteColours& loaded = Pictures().colours;

        for (std::uint32_t frame = 0; frame < t; ++frame)
            ASSERT_FALSE(run.active[frame]) << "530 counted frames start nothing; frame " << frame;
        EXPECT_TRUE(run.active[t]) << "the 531st does";
        EXPECT_EQ(run.palettes[t], loaded) << "frame 0 writes the palette back unchanged";
        EXPECT_TRUE(run.pixels.at(t) == run.pixels.at(t - 1)) << "frame 0 shows the previous frame once more";
        EXPECT_TRUE(run.pixels.at(t - 1) == SceneAt(t - 1));
        EXPECT_TRUE(run.pixels.at(t + 1) == SceneAt(t + 1)) << "amplitude 0: the scene undistorted, two rows on";

        for (int j = 1; j <= 200; ++j) {
            ASSERT_EQ(run.palettes[t + j], TransitionColours(loaded, j)) << "transition frame " << j;
            // The amplitude a step draws with is the one the previous step left.
            const int drawn = run.amplitude[t + j - 1];
            EXPECT_EQ(drawn, j <= 101 ? 2 * (j - 1) : 200 - 2 * (j - 101)) << "transition frame " << j;
        }
        EXPECT_FALSE(run.active[t + 200]) << "the fade's 200th step ends it";
        EXPECT_TRUE(run.pixels.at(t + 200) == SceneAt(t + 200)) << "the last frame shows the plain scene";
        EXPECT_TRUE(run.pixels.at(t + 201) == SceneAt(t + 201));
        EXPECT_EQ(run.palettes[t + 204], RotatedColours(loaded, 1));
    });
}

TEST(TransitionSchedule, RepeatsEvery731FramesRotatingBlueToGreenToRed)
{
    RunIsolated([] {
        compat::Reset();
        const RecordedRun run = RunFrames(firstTransitionFrame + 2 * framesPerCycle + 205, {});
        const PaletteColours& loaded = Pictures().colours;
        for (int n = 0; n < 3; ++n) {
            const std::uint32_t trigger = firstTransitionFrame + n * framesPerCycle;
            EXPECT_FALSE(run.active[trigger - 1]) << "transition " << n + 1;
            EXPECT_TRUE(run.active[trigger]) << "transition " << n + 1;
            EXPECT_FALSE(run.active[trigger + 200]) << "transition " << n + 1;
            // It darkens from its first step, though the last one's wave left the direction at brightening.
            EXPECT_EQ(run.palettes[trigger], RotatedColours(loaded, n)) << "transition " << n + 1;
            EXPECT_EQ(run.palettes[trigger + 1], TransitionColours(RotatedColours(loaded, n), 1))
                << "transition " << n + 1;
            EXPECT_EQ(run.palettes[trigger + 200], RotatedColours(loaded, n + 1)) << "transition " << n + 1;
        }
        EXPECT_EQ(run.palettes.back(), loaded) << "three transitions bring the loaded colours back";
        // And every frame between, as the schedule and the fade have them.
        for (std::uint32_t frame = 0; frame < run.palettes.size(); ++frame)
            ASSERT_EQ(run.palettes[frame], ColoursAtFrame(loaded, frame)) << "frame " << frame;

        // Blue first, then green, then red lead, over the colours the pictures use (the backdrop's mean).
        const auto& backdrop = Pictures().backdrop;
        for (int n = 0; n < 3; ++n) {
            const PaletteColours& colours = run.palettes[firstTransitionFrame + n * framesPerCycle + 201];
            double sum[3] = {};
            for (BYTE index : backdrop)
                for (int channel = 0; channel < 3; ++channel)
                    sum[channel] += colours[index][channel];
            const int leading = sum[0] > sum[1] && sum[0] > sum[2] ? 0 : sum[1] > sum[2] ? 1 : 2;
            EXPECT_EQ(leading, n == 0 ? 1 : n == 1 ? 0 : 2) << "after transition " << n + 1 << " (0 red, 1 green, 2 blue)";
        }
    });
}

TEST(TransitionSchedule, AQuitDuringATransitionLeavesThePaletteAsTheLastStepLeftIt)
{
    RunIsolated([] {
        compat::Reset();
        const RecordedRun run = RunFrames(firstTransitionFrame + 70, {});
        ASSERT_EQ(run.palettes.size(), firstTransitionFrame + 70);
        EXPECT_EQ(run.palettes.back(), TransitionColours(Pictures().colours, 69));
        EXPECT_TRUE(compat::LiveObjects().empty());
        EXPECT_TRUE(compat::Journal().errors.empty());
    });
}

// A wave step that cannot lock its canvas is skipped and not made up: the fade still ends the transition on time.
TEST(TransitionSchedule, ASkippedWaveStepLagsButTheFadeStillEndsIt)
{
    RunIsolated([] {
        compat::Reset();
        // Start-up locks five times; the sixth is the first wave step's.
        compat::FailCall("Lock", 6);
        const std::uint32_t t = firstTransitionFrame;
        const RecordedRun run = RunFrames(t + 205, {t - 1, t + 1, t + 200});
        const PaletteColours& loaded = Pictures().colours;
        EXPECT_TRUE(run.pixels.at(t + 1) == run.pixels.at(t - 1)) << "the skipped step shows the previous frame";
        const PaletteColours black {};
        EXPECT_EQ(run.palettes[t + 100], black);
        EXPECT_EQ(run.palettes[t + 101], black) << "darkening past step 100 stays black";
        EXPECT_EQ(run.palettes[t + 200], RotatedColours(loaded, 1));
        EXPECT_FALSE(run.active[t + 200]);
        EXPECT_TRUE(run.pixels.at(t + 200) == SceneAt(t + 200));
    });
}
