// What ends the program: a key, a left or right button, a jump of the mouse, a close request, the screen taken away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/program/isolated_run.h"
#include "tests/program/program_run.h"

namespace {

// Feeds window messages into whole runs of the program and tells from the number of frames
// presented whether they ended it. One test walks a table of message lists with their expected
// outcome, the other sends long mouse drifts that must not end the run. Messages are injected
// before RunProgram is called, in the order of their list. Mouse moves are judged against an
// anchor: the first move sets it, and each small move takes it along.
struct Input {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Packs y into the high 16 bits and x into the low ones, as mouse messages carry them. The casts
// to WORD cut a negative value to 16 bits, -5 to 0xFFFB; without the one on x, its sign bits would
// overwrite y.
LPARAM At(int x, int y)
{
    return static_cast<LPARAM>((static_cast<DWORD>(static_cast<WORD>(y)) << 16) | static_cast<WORD>(x));
}

Input Move(int x, int y) { return {WM_MOUSEMOVE, 0, At(x, y)}; }

struct Case {
    const char* name;
    std::vector<Input> inputs;
    bool ends;
};

// Gives moves + 1 messages, because the one at (100, 300) only sets the anchor.
std::vector<Input> Drift(int moves, int dx, int dy)
{
    std::vector<Input> inputs;
    for (int i = 0; i <= moves; ++i)
        inputs.push_back(Move(100 + i * dx, 300 + i * dy));
    return inputs;
}

}  // namespace

TEST(WindowInput, EndsOnKeysButtonsAndJumpsOnly)
{
    // A move ends the run when it is 20 or more from the anchor on a single axis; 19 on both is
    // about 27 in a straight line and still passes. The anchor rows differ by one pixel: 138 is 19
    // from the anchor at 119, 139 is 20. In the signed row, -5 to 10 is a move of 15, but read
    // unsigned, -5 would be 65531 and look like a jump.
    const Case cases[] = {
        {"key press", {{WM_KEYDOWN, ' ', 0}}, true},
        {"left button", {{WM_LBUTTONDOWN, 0, At(5, 5)}}, true},
        {"right button", {{WM_RBUTTONDOWN, 0, At(5, 5)}}, true},
        {"close from outside", {{WM_CLOSE, 0, 0}}, true},
        {"another program takes the screen", {{WM_ACTIVATEAPP, FALSE, 0}}, true},
        {"the screen given to it", {{WM_ACTIVATEAPP, TRUE, 0}}, false},
        {"jump of 20 in x", {Move(100, 100), Move(120, 100)}, true},
        {"jump of -20 in x", {Move(100, 100), Move(80, 100)}, true},
        {"jump of 20 in y", {Move(100, 100), Move(100, 120)}, true},
        {"jump of -20 in y", {Move(100, 100), Move(100, 80)}, true},
        {"19 in x and 19 in y", {Move(100, 100), Move(119, 119)}, false},
        {"the anchor follows small moves", {Move(100, 100), Move(119, 100), Move(138, 100)}, false},
        {"19 then 20 from the new anchor", {Move(100, 100), Move(119, 100), Move(139, 100)}, true},
        {"the first move only anchors", {Move(639, 479)}, false},
        {"halves are signed", {Move(-5, -5), Move(10, 10)}, false},
        {"jump out of the window's top left", {Move(10, 10), Move(-10, 10)}, true},
        {"key release", {{WM_KEYUP, ' ', 0}}, false},
        {"button releases", {{WM_LBUTTONUP, 0, 0}, {WM_RBUTTONUP, 0, 0}}, false},
        {"middle button", {{WM_MBUTTONDOWN, 0, 0}, {WM_MBUTTONUP, 0, 0}}, false},
        {"wheel", {{WM_MOUSEWHEEL, static_cast<WPARAM>(120) << 16, 0}}, false},
        {"system key", {{WM_SYSKEYDOWN, 'X', 1 << 29}, {WM_SYSKEYUP, 'X', 1 << 29}}, false},
    };
    for (const Case& c : cases) {
        RunIsolated([&c] {
            compat::Reset();
            for (const Input& input : c.inputs)
                compat::InjectMessage(1, input.message, input.wParam, input.lParam);
            EXPECT_EQ(RunProgram("/s", 4), 0) << c.name;
            // A run that ends stops after one frame; otherwise all four requested frames appear.
            EXPECT_EQ(compat::FramesPresented(), c.ends ? 1u : 4u) << c.name;
            EXPECT_EQ(compat::Journal().destroyedWindows, std::vector<std::string>{"ZU5"}) << c.name;
            EXPECT_EQ(compat::CursorCount(), 0) << c.name << ": the cursor is shown again";
            // Among them: the window closed again as its own destruction hands the activation on.
            EXPECT_TRUE(compat::Journal().errors.empty())
                << c.name << ": " << (compat::Journal().errors.empty() ? "" : compat::Journal().errors[0]);
        });
    }
}

TEST(WindowInput, ASlowDriftNeverEnds)
{
    // Each drift goes far beyond 20 in total, the first one 500 pixels, so an anchor fixed at the
    // first move would end the run. The others also leave the 640 by 480 area, down to y = -200
    // and out to (2000, 2200).
    for (const auto& drift : {Drift(100, 5, 0), Drift(100, 0, -5), Drift(100, 19, 19)}) {
        RunIsolated([&drift] {
            compat::Reset();
            for (const Input& input : drift)
                compat::InjectMessage(1, input.message, input.wParam, input.lParam);
            RunProgram("/s", 3);
            EXPECT_EQ(compat::FramesPresented(), 3u);
        });
    }
}
