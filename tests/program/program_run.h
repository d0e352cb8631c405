// Runs the real program on the headless back end and keeps what it presented.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "compat/memory_backend.h"
#include "compat/test_hooks.h"
#include "tests/program/transition_colours.h"

// A copy of the screen at one present.
struct ShownFrame {
    std::uint32_t number = 0;
    std::vector<BYTE> pixels;  // 640 x 480, top row first, no padding
    std::array<PALETTEENTRY, 256> palette{};

    BYTE At(int x, int y) const { return pixels[y * 640 + x]; }
};

// Keeps copies of the presented frames that `wanted` accepts (all when it is empty).
class FrameRecorder {
public:
    explicit FrameRecorder(std::function<bool(std::uint32_t)> wanted = {});
    const std::vector<ShownFrame>& Frames() const { return frames; }

private:
    std::vector<ShownFrame> frames;
};

// Calls WinMain with `arguments` as the host would and returns its exit code. Unless `frames` is
// negative, a key is pressed once that many frames have been presented.
int RunProgram(const char* arguments, int frames);

// A presented palette of 256 entries as red, green, blue triples, for comparisons.
PaletteColours ColoursOf(const PALETTEENTRY* palette);
