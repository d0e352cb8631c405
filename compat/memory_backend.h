// What the headless back end gives tests and tools: a fresh start, a virtual clock, scripted input, the presented
// frames and whether the display is taken. The shared core's own hooks are in compat/test_hooks.h.
#ifndef ZU5_COMPAT_MEMORY_BACKEND_H
#define ZU5_COMPAT_MEMORY_BACKEND_H

#include <ddraw.h>

#include <cstdint>
#include <functional>

namespace compat {

// Back to the state at program start: every object freed and forgotten, no windows, classes, queued messages, journal,
// planned failures, injected messages or present hook; the embedded resources; the clock at 0 with a step of 1 ms.
void Reset();

// The next GetTickCount returns `start`, and every GetTickCount advances the clock by `step` ms (wrapping at 2^32).
void SetTicks(DWORD start, DWORD step);
// The value that the next GetTickCount will return; reading it does not advance the clock.
DWORD PeekTicks();

// Queues (message, wParam, lParam) for the program's window once `frame` frames have been presented, at the next
// PeekMessageA; frame 0 arrives with the first PeekMessageA. Messages due together arrive frame by frame, and in the
// order given within a frame.
void InjectMessage(std::uint32_t frame, UINT message, WPARAM wParam, LPARAM lParam);

// The picture at one present.
struct Frame {
    std::uint32_t number;        // presents before this one
    const BYTE* pixels;          // palette indices, row r at pixels + r * pitch
    int width;                   // 640
    int height;                  // 480
    LONG pitch;                  // bytes from one row to the next
    const PALETTEENTRY* palette; // 256 entries: the primary surface's palette, all black while it has none
};
// Calls `hook` at every present (a BltFast onto the primary surface while the display is open); empty removes it.
void SetPresentHook(std::function<void(const Frame&)> hook);
// Presents since Reset.
std::uint32_t FramesPresented();

// Whether SetDisplayMode has taken the display and the DirectDraw object that took it is still alive.
bool DisplayOpen();

} // namespace compat

#endif
