// Calls that fail while the program runs, at seeded random frames: what each failure shows, and that the program
// keeps running, keeps its transitions on time and still shuts down cleanly.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "driver/transition_schedule.h"
#include "scene/wave.h"
#include "tests/program/isolated_run.h"
#include "tests/program/program_run.h"
#include "tests/program/reference_scene.h"

namespace {

// The copies of one frame, in the order the frame makes them (ComposeScene, then the whole-canvas copy).
enum Copy { backdropCopy, sphereACopy, sphereBCopy, overlayCopy, canvasCopy };

// Counts the BltFast uses of each frame, for a plan that picks copies by their place in the frame.
struct CopyCounter {
    std::uint32_t frame = UINT32_MAX;
    int index = 0;

    int Next()
    {
        if (compat::FramesPresented() != frame) {
            frame = compat::FramesPresented();
            index = 0;
        }
        return index++;
    }
};

const HRESULT failureResults[] = { DDERR_GENERIC, DDERR_SURFACELOST };

void ExpectCleanEnd(int exitCode)
{
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(compat::LiveObjects().empty());
    EXPECT_FALSE(compat::DisplayOpen());
    EXPECT_TRUE(compat::Journal().errors.empty())
        << (compat::Journal().errors.empty() ? "" : compat::Journal().errors[0]);
    EXPECT_TRUE(compat::Journal().messageBoxes.empty());
}

} // namespace

// A sphere whose copy fails is missing from that frame alone; a failed whole-canvas copy shows the previous frame once
// more. Failures fall on seeded random copies of the ordinary frames before the first transition.
TEST(FailuresDuringTheRun, AFailedCopyLeavesOutWhatItWouldHaveDrawn)
{
    for (unsigned seed : { 1u, 2u, 3u }) {
        RunIsolated([seed] {
            compat::Reset();
            compat::SetTicks(1, 1);
            std::mt19937 random(seed);
            std::bernoulli_distribution fails(0.15);
            std::set<std::pair<std::uint32_t, int>> failed;
            CopyCounter counter;
            compat::SetFailurePlan([&](const std::string& call, int) -> HRESULT {
                if (call != "BltFast" || compat::FramesPresented() >= firstTransitionFrame - 1)
                    return 0;
                // The back canvas holds no scene before the first frame's copy.
                if (compat::FramesPresented() == 0)
                    return 0;
                const int index = counter.Next();
                if ((index != sphereACopy && index != sphereBCopy && index != canvasCopy) || !fails(random))
                    return 0;
                failed.insert({ compat::FramesPresented(), index });
                return failureResults[random() % 2];
            });
            FrameRecorder recorder;
            ExpectCleanEnd(RunProgram("/s", static_cast<int>(firstTransitionFrame - 1)));
            ASSERT_EQ(recorder.Frames().size(), firstTransitionFrame - 1);
            ASSERT_GT(failed.size(), 100u) << "seed " << seed;
            // What the back canvas holds, frame by frame: a failed whole-canvas copy keeps the one before.
            std::vector<BYTE> shown;
            for (std::uint32_t f = 0; f < firstTransitionFrame - 1; ++f) {
                const bool showA = failed.count({ f, sphereACopy }) == 0;
                const bool showB = failed.count({ f, sphereBCopy }) == 0;
                if (f == 0 || failed.count({ f, canvasCopy }) == 0)
                    shown = ReferenceSceneShowing((41 + f) % 53, (23 + f) % 53, showA, showB);
                ASSERT_TRUE(recorder.Frames()[f].pixels == shown) << "seed " << seed << ", frame " << f;
            }
        });
    }
}

namespace {

// The present is the last copy of a frame: the fifth during a transition, which makes no whole-canvas copy, else the
// sixth.
bool IsThePresent(int copyIndex)
{
    return copyIndex == (transitionActive ? 4 : 5);
}

} // namespace

// Lost surfaces and failed calls of every kind the frame makes, at seeded random uses after start-up, with the first
// palette read of some transitions failed on purpose. The present alone never fails, so frames are presents: every
// transition starts on time and lasts exactly 200 frames, every third brings the loaded colours back, and the end
// releases everything.
TEST(FailuresDuringTheRun, EveryKindAtRandomLeavesTheScheduleTheColoursAndTheShutdownIntact)
{
    struct Case {
        unsigned seed;
        std::set<int> failedFirstReads; // transitions (0 first) whose saving read fails
    };
    const Case cases[] = { { 11u, {} }, { 12u, { 0 } }, { 13u, { 1, 2 } }, { 14u, { 0, 1, 2, 3 } } };
    for (const Case& c : cases) {
        RunIsolated([c] {
            compat::Reset();
            compat::SetTicks(1, 1);
            std::mt19937 random(c.seed);
            std::bernoulli_distribution fails(0.05);
            // Unlock stays out: a surface whose unlock fails stays locked in the layer, so copies from it fail from
            // then on, the presents among them.
            const std::set<std::string> frameCalls = { "BltFast", "Lock", "GetEntries", "SetEntries", "SetPalette" };
            int injected = 0;
            CopyCounter copies;
            std::uint32_t readsFailedIn = UINT32_MAX;
            compat::SetFailurePlan([&](const std::string& call, int) -> HRESULT {
                const std::uint32_t frame = compat::FramesPresented();
                // From the first frame on: start-up failures are the start-up tests' matter.
                if (frame == 0 || frameCalls.count(call) == 0)
                    return 0;
                if (call == "BltFast" && IsThePresent(copies.Next()))
                    return 0;
                const bool transitionStart
                    = frame >= firstTransitionFrame && (frame - firstTransitionFrame) % framesPerCycle == 0;
                const int transition = static_cast<int>((frame - firstTransitionFrame) / framesPerCycle);
                if (call == "GetEntries" && transitionStart && c.failedFirstReads.count(transition)
                    && readsFailedIn != frame) {
                    readsFailedIn = frame;
                    ++injected;
                    return DDERR_SURFACELOST;
                }
                // A failed last write leaves the colours one step short of the rotation, and every later
                // transition starts from those; that write is the palette-write test's matter.
                const bool lastFadeStep
                    = frame >= firstTransitionFrame && (frame - firstTransitionFrame) % framesPerCycle == 200;
                if ((call == "SetEntries" && lastFadeStep) || !fails(random))
                    return 0;
                ++injected;
                return failureResults[random() % 2];
            });
            const int transitions = 4;
            const int frames = static_cast<int>(firstTransitionFrame + (transitions - 1) * framesPerCycle + 220);
            std::vector<int> active;
            std::vector<PaletteColours> colours;
            compat::SetPresentHook([&](const compat::Frame& shown) {
                active.push_back(transitionActive);
                colours.push_back(ColoursOf(shown.palette));
            });
            ExpectCleanEnd(RunProgram("/s", frames));
            EXPECT_GT(injected, 500) << "seed " << c.seed;
            ASSERT_EQ(active.size(), static_cast<std::size_t>(frames)) << "seed " << c.seed;
            const PaletteColours loaded = colours[0];
            for (int t = 0; t < transitions; ++t) {
                const std::uint32_t start = firstTransitionFrame + t * framesPerCycle;
                const std::string where = "seed " + std::to_string(c.seed) + ", transition " + std::to_string(t);
                EXPECT_EQ(active[start - 1], 0) << where;
                for (std::uint32_t f = start; f < start + 200; ++f)
                    ASSERT_EQ(active[f], 1) << where << ", frame " << f;
                EXPECT_EQ(active[start + 200], 0) << where << " lasts 200 frames";
                // Halfway into the darkening the picture is still there, in the colours the transition started from.
                const std::uint32_t darkening = start + 50;
                if (colours[darkening] != colours[darkening - 1]) {
                    EXPECT_EQ(colours[darkening], TransitionColours(RotatedColours(loaded, t), 50)) << where;
                }
                EXPECT_EQ(colours[start + 200], RotatedColours(loaded, t + 1)) << where;
                if ((t + 1) % 3 == 0) {
                    EXPECT_EQ(colours[start + 200], loaded) << where << ": the loaded colours are back";
                }
            }
        });
    }
}

// A canvas that cannot be locked skips that wave step: the screen shows the previous frame once more, and from then
// on the wave runs behind the fade by one step for each skip, in every later transition too. The fade still ends each
// transition on time, and every third one still brings the loaded colours back.
TEST(FailuresDuringTheRun, SkippedWaveStepsLagForTheRestOfTheRun)
{
    struct Case {
        std::vector<int> skippedSteps; // wave steps of the first transition (1 to 200) whose first lock fails
    };
    const Case cases[] = { { { 1 } }, { { 5, 6, 7 } }, { { 50, 120, 150, 151, 199 } }, { { 100, 101 } } };
    for (const Case& c : cases) {
        RunIsolated([c] {
            compat::Reset();
            compat::SetTicks(1, 1);
            std::set<std::uint32_t> skipFrames;
            for (int step : c.skippedSteps)
                skipFrames.insert(firstTransitionFrame + static_cast<std::uint32_t>(step));
            std::uint32_t lockedInFrame = UINT32_MAX;
            compat::SetFailurePlan([&](const std::string& call, int) -> HRESULT {
                const std::uint32_t frame = compat::FramesPresented();
                if (call != "Lock" || skipFrames.count(frame) == 0 || lockedInFrame == frame)
                    return 0;
                lockedInFrame = frame;
                return DDERR_SURFACELOST;
            });
            const int lag = static_cast<int>(c.skippedSteps.size());
            struct State {
                int active;
                int amplitude;
                int shrinking;
            };
            const int frames = static_cast<int>(firstTransitionFrame + 3 * framesPerCycle);
            std::vector<State> states;
            std::vector<BYTE> previous(640 * 480);
            std::vector<std::uint32_t> notRepeated;
            PaletteColours loaded {};
            PaletteColours last {};
            compat::SetPresentHook([&](const compat::Frame& shown) {
                states.push_back({ transitionActive, waveAmplitude, waveShrinking });
                // Only the skipped frames and those just before them are compared.
                const bool skipped = skipFrames.count(shown.number) != 0;
                const bool beforeASkip = skipFrames.count(shown.number + 1) != 0;
                if (skipped || beforeASkip) {
                    std::vector<BYTE> pixels(640 * 480);
                    for (int row = 0; row < 480; ++row)
                        std::copy_n(shown.pixels + row * shown.pitch, 640, pixels.begin() + row * 640);
                    if (skipped && pixels != previous)
                        notRepeated.push_back(shown.number);
                    previous = std::move(pixels);
                }
                (shown.number == 0 ? loaded : last) = ColoursOf(shown.palette);
            });
            ExpectCleanEnd(RunProgram("/s", frames));
            ASSERT_EQ(states.size(), static_cast<std::size_t>(frames));
            EXPECT_TRUE(notRepeated.empty())
                << "frame " << (notRepeated.empty() ? 0 : notRepeated[0]) << " should repeat the one before";
            for (int t = 0; t < 3; ++t) {
                const std::uint32_t start = firstTransitionFrame + t * framesPerCycle;
                for (std::uint32_t f = start; f < start + 200; ++f)
                    ASSERT_EQ(states[f].active, 1) << "transition " << t << ", frame " << f;
                const State& last = states[start + 200];
                EXPECT_EQ(last.active, 0) << "transition " << t << " ends after 200 frames";
                EXPECT_EQ(last.amplitude, 2 * lag) << "transition " << t;
                EXPECT_EQ(last.shrinking, 1) << "transition " << t;
            }
            EXPECT_EQ(last, loaded) << "three transitions bring the loaded colours back";
        });
    }
}

// A first palette read that fails keeps the colours the fade last left, the palette as loaded before the first
// transition: the transition still fades from the picture's colours and leaves them rotated, and nothing goes black
// for good.
TEST(FailuresDuringTheRun, AFailedFirstPaletteReadFadesFromTheColoursLastLeft)
{
    const std::vector<std::set<int>> cases = { { 0 }, { 1 }, { 0, 1, 2 } };
    for (const auto& failedTransitions : cases) {
        RunIsolated([failedTransitions] {
            compat::Reset();
            compat::SetTicks(1, 1);
            std::uint32_t failedIn = UINT32_MAX;
            compat::SetFailurePlan([&](const std::string& call, int) -> HRESULT {
                const std::uint32_t frame = compat::FramesPresented();
                if (call != "GetEntries" || frame < firstTransitionFrame
                    || (frame - firstTransitionFrame) % framesPerCycle != 0
                    || failedTransitions.count(static_cast<int>((frame - firstTransitionFrame) / framesPerCycle)) == 0
                    || failedIn == frame)
                    return 0;
                failedIn = frame;
                return DDERR_SURFACELOST;
            });
            std::vector<PaletteColours> colours;
            compat::SetPresentHook([&](const compat::Frame& shown) { colours.push_back(ColoursOf(shown.palette)); });
            const int frames = static_cast<int>(firstTransitionFrame + 3 * framesPerCycle);
            ExpectCleanEnd(RunProgram("/s", frames));
            ASSERT_EQ(colours.size(), static_cast<std::size_t>(frames));
            const PaletteColours loaded = colours[0];
            for (int t = 0; t < 3; ++t) {
                const std::uint32_t start = firstTransitionFrame + t * framesPerCycle;
                for (int step = 0; step <= 200; ++step) {
                    ASSERT_EQ(colours[start + step], TransitionColours(RotatedColours(loaded, t), step))
                        << "transition " << t << ", step " << step;
                }
            }
            EXPECT_EQ(colours.back(), loaded) << "three transitions bring the loaded colours back";
        });
    }
}

// Failed palette calls are ignored: a failed write leaves that frame in the colours of the one before, and the next
// step is computed from the saved colours again, as if nothing had happened.
TEST(FailuresDuringTheRun, AFailedPaletteWriteShowsThePreviousColoursForOneFrame)
{
    RunIsolated([] {
        compat::Reset();
        compat::SetTicks(1, 1);
        const std::set<std::uint32_t> failing
            = { firstTransitionFrame + 10, firstTransitionFrame + 99, firstTransitionFrame + 150 };
        compat::SetFailurePlan([&](const std::string& call, int) -> HRESULT {
            const bool fail = failing.count(compat::FramesPresented()) != 0;
            if (call == "SetEntries" && fail)
                return DDERR_GENERIC;
            // The working read only supplies the flags, and the attach only repeats what is attached.
            if ((call == "SetPalette" || call == "GetEntries") && fail)
                return DDERR_SURFACELOST;
            return 0;
        });
        FrameRecorder recorder(
            [](std::uint32_t f) { return f >= firstTransitionFrame && f <= firstTransitionFrame + 200; });
        ExpectCleanEnd(RunProgram("/s", static_cast<int>(firstTransitionFrame + 220)));
        ASSERT_EQ(recorder.Frames().size(), 201u);
        const auto loaded = ColoursOf(recorder.Frames()[0].palette.data());
        for (std::uint32_t step = 1; step <= 200; ++step) {
            const auto& frame = recorder.Frames()[step];
            const std::uint32_t shownStep = failing.count(frame.number) ? step - 1 : step;
            const PaletteColours expected = TransitionColours(loaded, static_cast<int>(shownStep));
            ASSERT_EQ(ColoursOf(frame.palette.data()), expected) << "fade step " << step << ", frame " << frame.number;
        }
    });
}
