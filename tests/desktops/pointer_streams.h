// Streams of pointer motions as a hand, a resting hand and a touchpad make them, each at a steady rate, and whether
// zu5 ends on it. The same stream moves the pointer as many of the screen's pixels whatever the monitor's size, so the
// outcome is the same at every size.
#pragma once

#include <chrono>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

struct PointerStream {
    std::string name;
    // Each motion moves the pointer `step` pixels to the right, or with `jitter` alternately right and back.
    int step;
    bool jitter;
    std::chrono::milliseconds apart;
    int motions;
    bool ends;

    // The positions it moves the pointer through from (x, y).
    std::vector<std::pair<int, int>> From(int x, int y) const
    {
        std::vector<std::pair<int, int>> points;
        for (int motion = 1; motion <= motions; ++motion)
            points.emplace_back(x + (jitter ? motion % 2 : motion) * step, y);
        return points;
    }
    // The same as each motion's displacement.
    std::vector<int> Steps() const
    {
        std::vector<int> steps;
        for (int motion = 1; motion <= motions; ++motion)
            steps.push_back(jitter && motion % 2 == 0 ? -step : step);
        return steps;
    }
};

inline void PrintTo(const PointerStream& stream, std::ostream* out)
{
    *out << stream.name;
}

// The streams that end nothing: a slow drift of 100 pixels a second for 2 s, a resting hand's jitter of a pixel at a
// mouse's 125 reports a second, and a touchpad's creep of a pixel at each of its 60 reports a second, for 2 s.
inline std::vector<PointerStream> StreamsThatRunOn()
{
    using std::chrono::milliseconds;
    return {
        { "Drift", 2, false, milliseconds(20), 100, false },
        { "Jitter", 1, true, milliseconds(8), 125, false },
        { "TouchpadCreep", 1, false, milliseconds(16), 125, false },
    };
}

// A hand's brisk move, 15 pixels at each of 125 reports a second (1,875 pixels a second), for a third of a second:
// some 37 pixels between two of the program's looks at its queue, 20 ms apart, as on Windows at 640 x 480.
inline PointerStream AHandsMove()
{
    return { "HandsMove", 15, false, std::chrono::milliseconds(8), 40, true };
}
