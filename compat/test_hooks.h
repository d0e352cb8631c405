// The shared core's hooks for tests: failures injected into named calls, the resource table, the journal of what the
// program did, the live objects and the cursor count. The injection and the journal are built only into the core that
// tests link (zu5_compat_testing, with ZU5_TEST_HOOKS): the shipped program's core has neither.
#ifndef ZU5_COMPAT_TEST_HOOKS_H
#define ZU5_COMPAT_TEST_HOOKS_H

#include <ddraw.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace compat {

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
// How many of them were made since the last reset, freed ones included. An object is only ever freed once and each
// free is journalled, so with this and Journal().freed unchanged the live objects are the same ones: a check cheap
// enough for every frame.
std::size_t ObjectsMade();
// The cursor's display count (0 at start; the cursor shows while it is >= 0).
int CursorCount();

} // namespace compat

#endif
