// Seeded random streams of window messages against the exit rule stated here on its own: the program ends exactly at
// the first message that should end it, never earlier, and with exit code 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/program/isolated_run.h"
#include "tests/program/program_run.h"

namespace {

struct Message {
    std::uint32_t frame;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

LPARAM At(int x, int y)
{
    return static_cast<LPARAM>((static_cast<DWORD>(static_cast<WORD>(y)) << 16) | static_cast<WORD>(x));
}

// The exit rule: a key press (not a system key), a left or right button press or a close request ends it; a move
// ends it when it lies 20 or more from the one before along either axis, the first move only setting that reference.
// The index of the first message that ends the program, or nullopt.
std::optional<std::size_t> FirstEnding(const std::vector<Message>& stream)
{
    bool anchored = false;
    int anchorX = 0;
    int anchorY = 0;
    for (std::size_t i = 0; i < stream.size(); ++i) {
        const Message& m = stream[i];
        switch (m.message) {
        case WM_KEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_CLOSE:
            return i;
        case WM_MOUSEMOVE: {
            const int x = static_cast<short>(m.lParam & 0xFFFF);
            const int y = static_cast<short>((m.lParam >> 16) & 0xFFFF);
            if (anchored && (std::abs(x - anchorX) >= 20 || std::abs(y - anchorY) >= 20))
                return i;
            anchored = true;
            anchorX = x;
            anchorY = y;
            break;
        }
        default:
            break;
        }
    }
    return std::nullopt;
}

// Mostly moves below the threshold, now and then a jump, and every other kind of message at its own rate; the kinds
// that end the program are rare, so that streams run a while before one comes.
std::vector<Message> Storm(std::mt19937& random, std::uint32_t frames)
{
    std::vector<Message> stream;
    std::uniform_int_distribution<int> kind(0, 999);
    std::uniform_int_distribution<int> small(-19, 19);
    std::uniform_int_distribution<int> large(-300, 300);
    std::uniform_int_distribution<int> perFrame(0, 6);
    std::uniform_int_distribution<int> key(0x08, 0xFE);
    const UINT harmless[] = { WM_SYSKEYDOWN, WM_SYSKEYUP, WM_KEYUP, WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONDOWN,
        WM_MBUTTONUP, WM_MOUSEWHEEL };
    const UINT ending[] = { WM_KEYDOWN, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_CLOSE };
    int x = 320;
    int y = 240;
    for (std::uint32_t frame = 0; frame < frames; ++frame) {
        for (int n = perFrame(random); n > 0; --n) {
            const int k = kind(random);
            if (k < 700) {
                const bool jump = k < 8;
                x = std::clamp(x + (jump ? large(random) : small(random)), -2000, 2000);
                y = std::clamp(y + (jump ? large(random) : small(random)), -2000, 2000);
                // Positions may leave the window and go negative, as moves captured outside it do.
                stream.push_back({ frame, WM_MOUSEMOVE, 0, At(x, y) });
                continue;
            }
            const UINT message = k < 992 ? harmless[k % 8] : ending[k % 4];
            const WPARAM wParam = message == WM_MOUSEWHEEL ? static_cast<WPARAM>((k % 2 ? 120u : 0xFF88u) << 16)
                                                           : static_cast<WPARAM>(key(random));
            stream.push_back({ frame, message, wParam, message == WM_CLOSE ? 0 : At(x, y) });
        }
    }
    return stream;
}

} // namespace

TEST(InputStorm, EndsAtTheFirstMessageTheExitRuleNames)
{
    constexpr std::uint32_t frames = 40;
    constexpr unsigned streams = 120;
    int ended = 0;
    int ranThrough = 0;
    std::size_t messages = 0;
    for (unsigned seed = 1; seed <= streams; ++seed) {
        std::mt19937 random(seed);
        const std::vector<Message> stream = Storm(random, frames);
        messages += stream.size();
        const std::optional<std::size_t> ending = FirstEnding(stream);
        // A stream that ends nothing is followed by a key, so that every run ends.
        const std::uint32_t expectedFrames = ending ? stream[*ending].frame : frames;
        ending ? ++ended : ++ranThrough;
        RunIsolated([&stream, expectedFrames, seed] {
            compat::Reset();
            for (const Message& m : stream)
                compat::InjectMessage(m.frame, m.message, m.wParam, m.lParam);
            compat::InjectMessage(frames, WM_KEYDOWN, 'A', 0);
            std::string text = "/s";
            EXPECT_EQ(WinMain(GetModuleHandleA(nullptr), nullptr, text.data(), SW_SHOWDEFAULT), 0) << "seed " << seed;
            EXPECT_EQ(compat::FramesPresented(), expectedFrames) << "seed " << seed;
            EXPECT_TRUE(compat::LiveObjects().empty()) << "seed " << seed;
            EXPECT_EQ(compat::Journal().destroyedWindows, std::vector<std::string> { "ZU5" }) << "seed " << seed;
        });
    }
    std::printf("%zu messages in %u streams: %d ended by one of them, %d by the key after\n", messages, streams, ended,
        ranThrough);
    EXPECT_GT(ended, 30) << "too few streams hold a message that ends the program";
    EXPECT_GT(ranThrough, 5) << "too few streams run through to the key";
}
