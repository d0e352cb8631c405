// Hooks for tests and tools on the headless back end: a fresh start, a virtual clock, scripted input, injected
// failures, the journal and the presented frames.
#ifndef ZU5_COMPAT_MEMORY_BACKEND_H
#define ZU5_COMPAT_MEMORY_BACKEND_H

#include <ddraw.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

// Makes the `use`-th call (1-based, counted from Reset) of `call` fail as the platform's would: E_NOINTERFACE from
// QueryInterface, DDERR_GENERIC from the other DirectDraw calls, a null handle or 0 from the Win32 calls.
// The calls that can fail: DirectDrawCreate, QueryInterface, SetCooperativeLevel, SetDisplayMode, CreateSurface,
// CreatePalette, GetAttachedSurface, SetPalette, Lock, Unlock, SetColorKey, BltFast, GetEntries, SetEntries,
// RegisterClassExA, CreateWindowExA, FindResourceA, LoadResource, LockResource, SizeofResource. Any other name throws
// std::invalid_argument.
void FailCall(const std::string& call, int use);
// Asked at every use of a call that can fail (after the failures planned with FailCall): 0 lets the use go ahead;
// anything else makes it fail, and the DirectDraw calls BltFast, Lock, SetPalette, GetEntries and SetEntries then
// return that value (DDERR_SURFACELOST, say); the others fail as FailCall makes them. Empty removes the plan.
void SetFailurePlan(std::function<HRESULT(const std::string& call, int use)> plan);

// The screen at one present.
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

// One bitmap resource of the program's module: its name (looked up without regard to case; "#n" for a number) and
// the bytes LockResource gives: the bitmap file without its 14-byte file header.
struct Resource {
    std::string name;
    std::vector<BYTE> bytes;
};
// Puts `table` in place of the embedded resources until the next Reset; handles found before become invalid.
void SetResources(std::vector<Resource> table);

struct MessageBoxShown {
    std::string text;
    std::string caption;
    UINT type;
    bool ownerAlive;  // the owner window existed when the box was shown
    bool displayOpen; // the display was still taken when the box was shown
    int cursorCount;  // the cursor's display count when the box was shown
};

// What the program did that tests check. Objects are labelled by kind in creation order: "DirectDraw", "primary",
// "backbuffer" (the second of a kind and later ones with " #2", " #3", ...), "offscreen WxH #n" (n counts the
// off-screen surfaces of that size) and "palette #n".
struct JournalRecord {
    // Everything below, one line each, in the order it happened: "freed LABEL", "error TEXT",
    // "message box \"TEXT\" \"CAPTION\"", "cursor N", "window created TITLE", "window destroyed TITLE",
    // "display open 640x480x8", "display closed".
    std::vector<std::string> events;
    std::vector<std::string> freed;            // labels, in the order the objects were freed
    std::vector<std::string> errors;           // calls on freed objects or destroyed windows, releases past zero, ...
    std::vector<MessageBoxShown> messageBoxes; // in the order shown
    std::vector<int> cursorCounts;             // the display count after each ShowCursor
    std::vector<std::string> destroyedWindows; // titles, in the order DestroyWindow was called
};
const JournalRecord& Journal();

// Labels of the DirectDraw objects, surfaces and palettes not yet freed, in creation order.
std::vector<std::string> LiveObjects();
// Whether SetDisplayMode has taken the display and the DirectDraw object that took it is still alive.
bool DisplayOpen();
// The cursor's display count (0 at start; the cursor shows while it is >= 0).
int CursorCount();

} // namespace compat

#endif
