// The transitions' schedule and colours, worked out apart from the program: when each transition runs, the fade to
// black and back with the channels rotated in its steps, and the palette after whole transitions.
#pragma once

#include <array>
#include <cstdint>

// A palette as red, green, blue triples.
using PaletteColours = std::array<std::array<std::uint8_t, 3>, 256>;

// The first transition starts in frame 530 (frames count from 0), the next ones every 731 frames after it; each lasts
// 200 frames after its first.
inline constexpr std::uint32_t firstTransitionFrame = 530;
inline constexpr std::uint32_t framesPerCycle = 731;
inline constexpr int transitionSteps = 200;

// Each channel at `percent` of its value, rounded down as the fade computes it.
inline PaletteColours ScaledColours(const PaletteColours& colours, int percent)
{
    PaletteColours scaled {};
    for (int i = 0; i < 256; ++i)
        for (int channel = 0; channel < 3; ++channel)
            scaled[i][channel] = static_cast<std::uint8_t>(colours[i][channel] * percent / 100);
    return scaled;
}

// The colours after `transitions` whole transitions: each takes red from green, green from blue and blue from red.
inline PaletteColours RotatedColours(PaletteColours colours, int transitions)
{
    for (int t = 0; t < transitions; ++t)
        for (auto& c : colours)
            c = { c[1], c[2], c[0] };
    return colours;
}

// A transition's colours at `step` (0 to 200) from the colours it started from: darkened to black at step 100, then
// brightened back rotated once.
inline PaletteColours TransitionColours(const PaletteColours& saved, int step)
{
    return step <= 100 ? ScaledColours(saved, 100 - step) : ScaledColours(RotatedColours(saved, 1), step - 100);
}

// The colours shown at `frame` of a run that loaded `loaded` and whose transitions all ran their course.
inline PaletteColours ColoursAtFrame(const PaletteColours& loaded, std::uint32_t frame)
{
    if (frame < firstTransitionFrame)
        return loaded;
    const int transitions = static_cast<int>((frame - firstTransitionFrame) / framesPerCycle);
    const int step = static_cast<int>((frame - firstTransitionFrame) % framesPerCycle);
    if (step > transitionSteps)
        return RotatedColours(loaded, transitions + 1);
    return TransitionColours(RotatedColours(loaded, transitions), step);
}
