// The frame loop: pacing on the tick count, messages before frames, the picture it presents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/program/fixture_bitmaps.h"
#include "tests/program/isolated_run.h"
#include "tests/program/program_run.h"
#include "tests/program/reference_scene.h"

namespace {

// The tick each frame's pacing ended on: the last value read before the present.
std::vector<DWORD> PresentTicks(DWORD start, DWORD step, int frames)
{
    std::vector<DWORD> ticks;
    compat::Reset();
    compat::SetTicks(start, step);
    compat::SetPresentHook([&](const compat::Frame&) { ticks.push_back(compat::PeekTicks() - step); });
    RunProgram("/s", frames);
    return ticks;
}

}  // namespace

TEST(Pacing, FramesAreAtLeastTwentyMillisecondsApart)
{
    struct Case {
        DWORD start;
        DWORD step;
        DWORD firstFrame;
    };
    const Case cases[] = {
        {100, 1, 101},               // the first frame is not delayed
        {1, 1, 20},                  // unless the tick count is still below 20
        {5, 7, 26},
        {0xFFFFFFF0u, 1, 0xFFFFFFF1u},  // wraps past 2^32 on the second frame
        {0xFFFFFFFFu, 3, 20},          // just past the wrap the count is small again, so the first frame waits
        {1000, 30, 1030},            // a coarse clock: each frame at the first read 20 or more after the last
    };
    for (const Case& c : cases) {
        RunIsolated([c] {
            const std::vector<DWORD> ticks = PresentTicks(c.start, c.step, 6);
            ASSERT_EQ(ticks.size(), 6u);
            EXPECT_EQ(ticks[0], c.firstFrame) << "start " << c.start;
            for (std::size_t i = 1; i < ticks.size(); ++i) {
                const DWORD interval = ticks[i] - ticks[i - 1];
                EXPECT_GE(interval, 20u) << "start " << c.start << ", frame " << i;
                EXPECT_LT(interval, 20u + c.step) << "start " << c.start << ", frame " << i;
            }
        });
    }
}

TEST(MessagePump, PendingMessagesAreAllHandledBeforeTheNextFrame)
{
    RunIsolated([] {
        compat::Reset();
        for (int i = 0; i < 5; ++i)
            compat::InjectMessage(2, WM_MBUTTONDOWN, 0, 0);
        compat::InjectMessage(2, WM_LBUTTONDOWN, 0, 0);
        EXPECT_EQ(RunProgram("/s", 10), 0);
        EXPECT_EQ(compat::FramesPresented(), 2u);
        EXPECT_EQ(compat::Journal().destroyedWindows, std::vector<std::string>{"ZU5"});
    });
}

TEST(MessagePump, QuitWhileDrainingEndsTheLoopAtOnce)
{
    RunIsolated([] {
        compat::Reset();
        compat::InjectMessage(2, WM_MBUTTONDOWN, 0, 0);
        compat::InjectMessage(2, WM_QUIT, 7, 0);
        compat::InjectMessage(2, WM_KEYDOWN, 'A', 0);
        EXPECT_EQ(RunProgram("/s", 10), 7) << "the quit message's wParam is the exit code";
        EXPECT_EQ(compat::FramesPresented(), 2u);
        EXPECT_TRUE(compat::Journal().destroyedWindows.empty()) << "the key after the quit is never handled";
        EXPECT_TRUE(compat::LiveObjects().empty()) << "the display is still released";
    });
}

TEST(Scene, SpheresWalkTheirPathsAndWrapAfterTheLastPoint)
{
    // Tick 0 starts at rows 38 and 34, so path B passes from 52 to 0 within the run.
    RunIsolated([] {
        compat::Reset();
        compat::SetTicks(0, 1);
        FrameRecorder recorder;
        RunProgram("/s", 22);
        ASSERT_EQ(recorder.Frames().size(), 22u);
        for (int i = 0; i < 22; ++i)
            EXPECT_TRUE(recorder.Frames()[i].pixels == ReferenceScene((38 + i) % 53, (34 + i) % 53)) << "frame " << i;
        EXPECT_EQ(ColoursOf(recorder.Frames()[0].palette.data()), Pictures().colours)
            << "the backdrop's colours are on screen";
    });
}

TEST(Scene, TheSphereIsKeyedWithTheOverlaysKey)
{
    // A sphere whose own background is index 7, with a ring in the overlay's key: only the ring is left out.
    std::vector<BYTE> ball(30 * 30);
    auto pixel = [](int x, int y) -> BYTE {
        const int d = (x - 15) * (x - 15) + (y - 15) * (y - 15);
        return d < 40 ? 200 : d < 120 ? Pictures().key : 7;
    };
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            ball[y * 30 + x] = pixel(x, y);
    RunIsolated([&] {
        compat::Reset();
        compat::SetResources({{"ZUDE", PackedAsset("zude.bmp")},
                              {"ZUDE_FORWARDOBJECT", PackedAsset("zude_forwardobject.bmp")},
                              {"ZUDE_SPHERE", PackedBitmap(30, 30, [&](int x, int y) -> BYTE {
                                   return x < 30 ? pixel(x, y) : 3;
                               })}});
        compat::SetTicks(1, 1);
        FrameRecorder recorder;
        RunProgram("/s", 1);
        ASSERT_EQ(recorder.Frames().size(), 1u);
        EXPECT_TRUE(recorder.Frames()[0].pixels == ReferenceScene(41, 23, &ball));
    });
}
