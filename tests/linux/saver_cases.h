// The cases that zu5 on Linux and zu5.scr on Wine each run against the same program code, on a 640 x 480 screen: the
// input that ends it, the input that does not, and the host's arguments that end it at once or start the animation.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/linux/x_display.h"

struct InputCase {
    std::string name;
    std::pair<int, int> pointer; // where the pointer stands when the program starts
    std::vector<std::string> input; // xdotool's arguments
};

struct ArgumentCase {
    std::string name;
    std::vector<std::string> words; // each a word of its own, as a screen-saver host gives them
};

inline void PrintTo(const InputCase& c, std::ostream* out)
{
    *out << c.name;
}

inline void PrintTo(const ArgumentCase& c, std::ostream* out)
{
    *out << c.name;
}

// A case's name as a parameterized test's name.
struct CaseName {
    template <typename Info> std::string operator()(const Info& info) const { return info.param.name; }
};

// A hundred moves of five pixels to the right from (45, 100), 50 ms apart. On Windows the moves that come between two
// of the program's looks at its queue reach it as one, so a drift is slow only against the frame interval (some 32 ms
// on Wine): at this pace only more than 150 ms between two looks, some five frames, would join four moves into a jump.
inline std::vector<std::string> SlowDrift()
{
    std::vector<std::pair<int, int>> points;
    for (int step = 1; step <= 100; ++step)
        points.emplace_back(40 + 5 * step, 100);
    return PointerMoves(points);
}

// Input that ends it with exit code 0. The moves start with a nudge of a pixel or two, since the first motion the
// program sees may only set its reference.
inline std::vector<InputCase> EndingInputs()
{
    return {
        { "KeyPress", { 320, 240 }, { "key", "a" } },
        { "ShiftAlone", { 320, 240 }, { "key", "Shift_L" } },
        { "LeftClick", { 320, 240 }, { "click", "1" } },
        { "RightClick", { 320, 240 }, { "click", "3" } },
        { "JumpOfTwentyRight", { 300, 200 }, PointerMoves({ { 301, 200 }, { 321, 200 } }) },
        { "JumpOfTwentyUp", { 300, 200 }, PointerMoves({ { 301, 200 }, { 301, 180 } }) },
    };
}

// Input after which it runs on, and a key still ends it. Moves of 19 pixels start with a nudge back, so that the
// program hears less than 20 also where one look at its queue joins the nudge and the move.
inline std::vector<InputCase> HarmlessInputs()
{
    return {
        { "MiddleClick", { 320, 240 }, { "click", "2" } },
        { "WheelAway", { 320, 240 }, { "click", "4" } },
        { "WheelBack", { 320, 240 }, { "click", "5" } },
        { "AltAlone", { 320, 240 }, { "key", "alt" } },
        { "KeyHeldWithAlt", { 320, 240 }, { "key", "alt+x" } },
        { "F10", { 320, 240 }, { "key", "F10" } },
        { "SlowDrift", { 45, 100 }, SlowDrift() },
        { "NineteenEachWay", { 300, 200 }, PointerMoves({ { 299, 199 }, { 318, 218 } }) },
    };
}

// Preview and settings requests: it ends at once with exit code 0 and makes no window.
inline std::vector<ArgumentCase> EndingArguments()
{
    return {
        { "Preview", { "/p", "1234" } },
        { "Settings", { "/c" } },
        { "SettingsWithDash", { "-c" } },
    };
}

// Anything else starts the animation, full screen.
inline std::vector<ArgumentCase> StartingArguments()
{
    return {
        { "Saver", { "/s" } },
        { "None", {} },
        { "UpperCasePreview", { "/P" } },
        { "UpperCaseSettings", { "/C" } },
        { "OtherWords", { "run", "now" } },
    };
}
