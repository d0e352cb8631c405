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

// With tick 1 the spheres start at rows 41 and 23 and the first transition starts in frame 530.
constexpr std::uint32_t firstTrigger = 530;
constexpr std::uint32_t cycle = 731;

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
                if (call != "BltFast" || compat::FramesPresented() >= firstTrigger - 1)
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
            ExpectCleanEnd(RunProgram("/s", static_cast<int>(firstTrigger - 1)));
            ASSERT_EQ(recorder.Frames().size(), firstTrigger - 1);
            ASSERT_GT(failed.size(), 100u) << "seed " << seed;
            // What the back canvas holds, frame by frame: a failed whole-canvas copy keeps the one before.
            std::vector<BYTE> shown;
            for (std::uint32_t f = 0; f < firstTrigger - 1; ++f) {
                const bool showA = failed.count({ f, sphereACopy }) == 0;
                const bool showB = failed.count({ f, sphereBCopy }) == 0;
                if (f == 0 || failed.count({ f, canvasCopy }) == 0)
                    shown = ReferenceSceneShowing((41 + f) % 53, (23 + f) % 53, showA, showB);
                ASSERT_TRUE(recorder.Frames()[f].pixels == shown) << "seed " << seed << ", frame " << f;
            }
        });
    }
}

// Lost surfaces and failed calls of every kind the frame makes, at seeded random uses after start-up: the program
// never stops, every transition still lasts its 200 frames, and the end releases everything.
TEST(FailuresDuringTheRun, EveryKindAtRandomLeavesTheScheduleAndTheShutdownIntact)
{
    for (unsigned seed : { 11u, 12u, 13u }) {
        RunIsolated([seed] {
            compat::Reset();
            compat::SetTicks(1, 1);
            std::mt19937 random(seed);
            std::bernoulli_distribution fails(0.05);
            // Unlock stays out: a surface whose unlock fails stays locked in the layer, so copies from it, the
            // presents among them, fail from then on, and these runs count their frames by presents.
            const std::set<std::string> frameCalls = { "BltFast", "Lock", "GetEntries", "SetEntries", "SetPalette" };
            int injected = 0;
            compat::SetFailurePlan([&](const std::string& call, int) -> HRESULT {
                // From the first frame on: start-up failures are the start-up tests' matter.
                if (compat::FramesPresented() == 0 || frameCalls.count(call) == 0 || !fails(random))
                    return 0;
                ++injected;
                return failureResults[random() % 2];
            });
            const int frames = static_cast<int>(firstTrigger + 2 * cycle + 20);
            std::vector<int> active;
            compat::SetPresentHook([&](const compat::Frame&) { active.push_back(transitionActive); });
            ExpectCleanEnd(RunProgram("/s", frames));
            EXPECT_GT(injected, 500) << "seed " << seed;
            // A failed present shows nothing, so the frames are counted by presents, which are fewer.
            ASSERT_GT(active.size(), firstTrigger + cycle + 200);
            int transitions = 0;
            for (std::size_t f = 1; f < active.size(); ++f)
                if (active[f] == 1 && active[f - 1] == 0) {
                    ++transitions;
                    std::size_t end = f;
                    while (end < active.size() && active[end] == 1)
                        ++end;
                    if (end < active.size()) {
                        EXPECT_LE(end - f, 200u) << "seed " << seed << ": a transition from frame " << f;
                    }
                }
            EXPECT_GE(transitions, 2) << "seed " << seed;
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
                skipFrames.insert(firstTrigger + static_cast<std::uint32_t>(step));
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
            const int frames = static_cast<int>(firstTrigger + 3 * cycle);
            std::vector<State> states;
            std::vector<BYTE> previous(640 * 480);
            std::vector<std::uint32_t> notRepeated;
            std::array<std::array<BYTE, 3>, 256> loaded {};
            std::array<std::array<BYTE, 3>, 256> last {};
            compat::SetPresentHook([&](const compat::Frame& shown) {
                states.push_back({ transitionActive, waveAmplitude, waveShrinking });
                std::vector<BYTE> pixels(640 * 480);
                for (int row = 0; row < 480; ++row)
                    std::copy_n(shown.pixels + row * shown.pitch, 640, pixels.begin() + row * 640);
                if (skipFrames.count(shown.number) && pixels != previous)
                    notRepeated.push_back(shown.number);
                previous = std::move(pixels);
                auto& colours = shown.number == 0 ? loaded : last;
                for (int i = 0; i < 256; ++i)
                    colours[i] = { shown.palette[i].peRed, shown.palette[i].peGreen, shown.palette[i].peBlue };
            });
            ExpectCleanEnd(RunProgram("/s", frames));
            ASSERT_EQ(states.size(), static_cast<std::size_t>(frames));
            EXPECT_TRUE(notRepeated.empty())
                << "frame " << (notRepeated.empty() ? 0 : notRepeated[0]) << " should repeat the one before";
            for (int t = 0; t < 3; ++t) {
                const std::uint32_t start = firstTrigger + t * cycle;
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

// Failed palette calls are ignored: a failed write leaves that frame in the colours of the one before, and the next
// step is computed from the saved colours again, as if nothing had happened.
TEST(FailuresDuringTheRun, AFailedPaletteWriteShowsThePreviousColoursForOneFrame)
{
    RunIsolated([] {
        compat::Reset();
        compat::SetTicks(1, 1);
        const std::set<std::uint32_t> failing = { firstTrigger + 10, firstTrigger + 99, firstTrigger + 150 };
        compat::SetFailurePlan([&](const std::string& call, int) -> HRESULT {
            const bool fail = failing.count(compat::FramesPresented()) != 0;
            if (call == "SetEntries" && fail)
                return DDERR_GENERIC;
            // The working read only supplies the flags, and the attach only repeats what is attached.
            if ((call == "SetPalette" || call == "GetEntries") && fail)
                return DDERR_SURFACELOST;
            return 0;
        });
        FrameRecorder recorder([](std::uint32_t f) { return f >= firstTrigger && f <= firstTrigger + 200; });
        ExpectCleanEnd(RunProgram("/s", static_cast<int>(firstTrigger + 220)));
        ASSERT_EQ(recorder.Frames().size(), 201u);
        const auto loaded = Colours(recorder.Frames()[0]);
        for (std::uint32_t step = 1; step <= 200; ++step) {
            const auto& frame = recorder.Frames()[step];
            const std::uint32_t shownStep = failing.count(frame.number) ? step - 1 : step;
            std::array<std::array<BYTE, 3>, 256> expected {};
            for (int i = 0; i < 256; ++i) {
                const auto& c = loaded[i];
                const int k = shownStep <= 100 ? 100 - static_cast<int>(shownStep) : static_cast<int>(shownStep) - 100;
                expected[i] = shownStep <= 100
                    ? std::array<BYTE, 3> { static_cast<BYTE>(c[0] * k / 100), static_cast<BYTE>(c[1] * k / 100),
                          static_cast<BYTE>(c[2] * k / 100) }
                    : std::array<BYTE, 3> { static_cast<BYTE>(c[1] * k / 100), static_cast<BYTE>(c[2] * k / 100),
                          static_cast<BYTE>(c[0] * k / 100) };
            }
            ASSERT_EQ(Colours(frame), expected) << "fade step " << step << ", frame " << frame.number;
        }
    });
}
