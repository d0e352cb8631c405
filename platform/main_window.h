// The program's one window, which hides the cursor and turns the user's first sign into the end.
#pragma once

#include <windows.h>

// Kept for the whole run; the display owns it and the message box is shown over it.
extern HWND mainWindow;

// Ends the program on a key, a left or right button press or a jump of the mouse.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
