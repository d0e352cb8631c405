// Pointer streams under headless mutter and kwin, through their Xwayland and natively, at 1280 x 720, 3840 x 2160 and
// on two monitors of 1920 x 1080: a drift, a resting hand's jitter and a touchpad's creep end nothing, a hand's brisk
// move ends it.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/desktops/pointer_streams.h"
#include "tests/desktops/zu5_on_compositor.h"
#include "tests/linux/test_times.h"
#include "tests/linux/tested_program.h"

using namespace std::chrono_literals;

namespace {

struct StreamsCase {
    const char* name;
    Desktop desktop;
    Path path;
    int monitors;
    MonitorSize size;
    // Headless mutter composes large outputs on the processor here, and takes the remote desktop's motions that came
    // meanwhile all at once: at 3840 x 2160, 16 of the creep's, sent 8 ms apart, within 7 ms of its own event times;
    // on two outputs of 1920 x 1080, beside other tests, enough to end it in 2 of 6 runs. There its delivery, not the
    // hand, makes the moves that zu5 hears, so only the hand's move is tried; X11 and kwin try every stream at every
    // size.
    bool steadyDelivery = true;
};

void PrintTo(const StreamsCase& each, std::ostream* out)
{
    *out << each.name;
}

class StreamsOnCompositor : public testing::TestWithParam<StreamsCase> { };

// Moves the pointer as `stream` does, through the compositor's own input, each motion on time. A motion sent late
// (this test held up by a loaded machine) is never caught up on: the late ones sent back to back would be a jump that
// no hand made, which ends a stream that must run on.
testing::AssertionResult Stream(CompositorSession& session, const PointerStream& stream)
{
    auto due = std::chrono::steady_clock::now();
    for (int step : stream.Steps()) {
        std::this_thread::sleep_until(due);
        const auto now = std::chrono::steady_clock::now();
        if (now - due > stream.apart)
            due = now;
        if (!session.Move(step, 0))
            return testing::AssertionFailure() << "the compositor took no motion";
        due += stream.apart;
    }
    return testing::AssertionSuccess();
}

// The same hand's move ends it at every monitor size, on one monitor and on two, through Xwayland and natively; a
// drift, a resting hand's jitter and a touchpad's creep do not, across the seam too.
TEST_P(StreamsOnCompositor, EndOnlyOnAHandsMove)
{
    const StreamsCase& each = GetParam();
    std::unique_ptr<CompositorSession> started = Start(each.desktop, each.monitors, each.size);
    CompositorSession& session = *started;
    ASSERT_TRUE(session.Ready()) << session.Problem();
    ASSERT_TRUE(session.Place(each.monitors > 1 ? each.size.width - 300 : 100, each.size.height / 2));
    ChildProcess zu5({ Zu5Program(), "/s" }, ProgramEnvironmentOn(session, each.path));
    ASSERT_TRUE(zu5.Started());
    ASSERT_TRUE(WindowUp(session, zu5, each.path));
    ASSERT_EQ(zu5.WaitForExit(settleWatchTime), std::nullopt) << "ended by itself";
    // Through Xwayland the first motion may only tell where the pointer is.
    ASSERT_TRUE(session.Move(1, 0));
    ASSERT_EQ(zu5.WaitForExit(inputHeardTime), std::nullopt) << "a nudge ended it";
    for (const PointerStream& stream : each.steadyDelivery ? StreamsThatRunOn() : std::vector<PointerStream> {}) {
        ASSERT_TRUE(Stream(session, stream)) << stream.name;
        ASSERT_EQ(zu5.WaitForExit(inputHeardTime), std::nullopt) << "the " << stream.name << " ended it";
    }
    ASSERT_TRUE(Stream(session, AHandsMove()));
    EXPECT_EQ(zu5.WaitForExit(inputEndingTime), 0) << "the hand's move did not end it";
}

INSTANTIATE_TEST_SUITE_P(Streams, StreamsOnCompositor,
    testing::Values(StreamsCase { "MutterXwayland1280x720", Desktop::mutter, Path::xwayland, 1, { 1280, 720 } },
        StreamsCase { "MutterXwayland3840x2160", Desktop::mutter, Path::xwayland, 1, { 3840, 2160 }, false },
        StreamsCase { "MutterXwaylandTwo1920x1080", Desktop::mutter, Path::xwayland, 2, { 1920, 1080 }, false },
        StreamsCase { "MutterWayland1280x720", Desktop::mutter, Path::wayland, 1, { 1280, 720 } },
        StreamsCase { "MutterWayland3840x2160", Desktop::mutter, Path::wayland, 1, { 3840, 2160 }, false },
        StreamsCase { "MutterWaylandTwo1920x1080", Desktop::mutter, Path::wayland, 2, { 1920, 1080 }, false },
        StreamsCase { "KwinXwayland1280x720", Desktop::kwin, Path::xwayland, 1, { 1280, 720 } },
        StreamsCase { "KwinXwayland3840x2160", Desktop::kwin, Path::xwayland, 1, { 3840, 2160 } },
        StreamsCase { "KwinXwaylandTwo1920x1080", Desktop::kwin, Path::xwayland, 2, { 1920, 1080 } },
        StreamsCase { "KwinWayland1280x720", Desktop::kwin, Path::wayland, 1, { 1280, 720 } },
        StreamsCase { "KwinWayland3840x2160", Desktop::kwin, Path::wayland, 1, { 3840, 2160 } },
        StreamsCase { "KwinWaylandTwo1920x1080", Desktop::kwin, Path::wayland, 2, { 1920, 1080 } }),
    [](const testing::TestParamInfo<StreamsCase>& info) { return std::string(info.param.name); });

} // namespace
