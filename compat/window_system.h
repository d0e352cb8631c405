// What the rest of the core asks of the window system: whether a window exists, and a fresh start.
#ifndef ZU5_COMPAT_WINDOW_SYSTEM_H
#define ZU5_COMPAT_WINDOW_SYSTEM_H

#include <windows.h>

namespace compat {

// Whether hWnd is a window that was created and not yet destroyed.
bool WindowExists(HWND hWnd);
// Forgets every class, window and queued message.
void ResetWindows();

} // namespace compat

#endif
