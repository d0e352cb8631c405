// A long run of the real program on the virtual clock: every transition on time, the loaded colours back after
// every third, the same objects alive throughout, nothing growing, and a clean end. The build chooses the length
// (ZU5_SOAK_FRAMES); the environment variable of the same name overrides it, for the million-frame run.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/transition_schedule.h"
#include "tests/program/isolated_run.h"
#include "tests/program/program_run.h"
#include "tests/program/reference_scene.h"

#ifndef ZU5_SOAK_FRAMES
#define ZU5_SOAK_FRAMES 100000
#endif

namespace {

// Every this many frames an ordinary frame is compared with the scene composed independently.
constexpr std::uint32_t sampleEvery = 997;

std::uint32_t SoakFrames()
{
    if (const char* frames = std::getenv("ZU5_SOAK_FRAMES"))
        return static_cast<std::uint32_t>(std::strtoul(frames, nullptr, 10));
    return ZU5_SOAK_FRAMES;
}

} // namespace

TEST(Soak, TheRealProgramRunsOnWithNothingChangingButThePicture)
{
    const std::uint32_t frames = SoakFrames();
    ASSERT_GE(frames, firstTransitionFrame + 3 * framesPerCycle) << "too short a soak to see three transitions";
    std::printf("soaking %u frames\n", frames);
    // Up to 5 ms a frame, however slow the build.
    RunIsolated(
        [frames] {
            compat::Reset();
            compat::SetTicks(1, 1);
            PaletteColours loaded {};
            std::vector<std::string> live;
            std::size_t made = 0;
            std::size_t freed = 0;
            std::size_t journalEvents = 0;
            int lastActive = 0;
            std::uint32_t transitionStart = 0;
            std::uint32_t transitionsEnded = 0;
            std::uint32_t samples = 0;
            std::vector<std::string> faults;
            auto fault = [&](std::uint32_t frame, const std::string& what) {
                if (faults.size() < 10)
                    faults.push_back("frame " + std::to_string(frame) + ": " + what);
            };
            compat::SetPresentHook([&](const compat::Frame& shown) {
                const std::uint32_t f = shown.number;
                if (f == 0) {
                    loaded = ColoursOf(shown.palette);
                    live = compat::LiveObjects();
                    made = compat::ObjectsMade();
                    freed = compat::Journal().freed.size();
                    journalEvents = compat::Journal().events.size();
                } else if (compat::ObjectsMade() != made || compat::Journal().freed.size() != freed) {
                    // Counted, not listed: none made and none freed means the same objects alive as in the first
                    // frame, and an object made and freed within one frame shows too.
                    made = compat::ObjectsMade();
                    freed = compat::Journal().freed.size();
                    fault(f, "objects were made or freed; alive now: " + testing::PrintToString(compat::LiveObjects()));
                }
                if (transitionActive == 1 && lastActive == 0) {
                    transitionStart = f;
                    if (f != firstTransitionFrame + transitionsEnded * framesPerCycle)
                        fault(f, "a transition started off its time");
                }
                if (transitionActive == 0 && lastActive == 1) {
                    ++transitionsEnded;
                    if (f - transitionStart != 200)
                        fault(f, "a transition lasted " + std::to_string(f - transitionStart) + " frames");
                    if (ColoursOf(shown.palette) != RotatedColours(loaded, static_cast<int>(transitionsEnded % 3)))
                        fault(f,
                            "after transition " + std::to_string(transitionsEnded)
                                + " the colours are not the loaded ones rotated that many times");
                }
                lastActive = transitionActive;
                if (f % sampleEvery == 0 && transitionActive == 0) {
                    ++samples;
                    const std::vector<BYTE> expected = ReferenceScene((41 + f) % 53, (23 + f) % 53);
                    for (int row = 0; row < 480; ++row)
                        if (!std::equal(expected.begin() + row * 640, expected.begin() + row * 640 + 640,
                                shown.pixels + row * shown.pitch)) {
                            fault(f, "the ordinary frame is not the scene");
                            break;
                        }
                }
            });
            EXPECT_EQ(RunProgram("/s", static_cast<int>(frames)), 0);
            EXPECT_EQ(compat::FramesPresented(), frames);
            EXPECT_EQ(faults, std::vector<std::string> {});
            EXPECT_EQ(transitionsEnded, (frames - firstTransitionFrame - 201) / framesPerCycle + 1);
            EXPECT_GT(samples, frames / sampleEvery / 2);
            EXPECT_EQ(live.size(), 8u) << "the display's objects while it runs";
            EXPECT_TRUE(compat::LiveObjects().empty()) << "the end leaves objects alive";
            EXPECT_FALSE(compat::DisplayOpen());
            EXPECT_TRUE(compat::Journal().errors.empty())
                << (compat::Journal().errors.empty() ? "" : compat::Journal().errors[0]);
            // Beyond the end's own lines (the key's close, the release, the window), nothing was recorded per frame.
            EXPECT_LT(compat::Journal().events.size(), journalEvents + 20);
            std::printf(
                "%u frames, %u transitions, %u frames compared with the scene\n", frames, transitionsEnded, samples);
        },
        frames / 200 + 60);
}
