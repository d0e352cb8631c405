// The seam between the shared core and the one back end linked into a program: the core calls these, a back end defines
// them.
#ifndef ZU5_COMPAT_BACKEND_H
#define ZU5_COMPAT_BACKEND_H

#include <windows.h>

namespace backend {

// Opens the 640 x 480 display of 8-bit pixels; false when the host cannot give one (SetDisplayMode then fails).
bool OpenDisplay();
// Gives the display back to the host; called once after each successful OpenDisplay.
void CloseDisplay();
// Shows a finished picture: `height` rows of `width` palette indices, row r at pixels + r * pitch, through 256 entries.
// Called at every copy onto the primary surface while the display is open; the palette may have changed since the last
// one.
void Present(const BYTE* pixels, int width, int height, LONG pitch, const PALETTEENTRY* palette);
// Turns the host's pending input into window messages with compat::PostInputMessage; called by every PeekMessageA.
void PumpInput();
// Milliseconds on the host's clock, wrapping at 2^32; called by every GetTickCount.
DWORD Ticks();
// Shows text and caption in a modal box with one OK button; returns once it has been closed.
void ShowMessageBox(const char* text, const char* caption);
// Shows or hides the mouse pointer; called at every ShowCursor with the new state.
void ShowPointer(bool visible);

} // namespace backend

namespace compat {

// Queues a message for the program's window (the first created that still exists), as input; dropped if there is none.
void PostInputMessage(UINT message, WPARAM wParam, LPARAM lParam);
// Queues a WM_MOUSEMOVE as the system's input queue does: one still waiting at the queue's end takes the new position
// instead, so the program hears at most one move each time it reads its queue, with the latest position.
void PostPointerMove(WPARAM wParam, LPARAM lParam);

} // namespace compat

#endif
