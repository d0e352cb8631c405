// Turns the built-in bitmap resources into an off-screen surface or a palette.
#pragma once

#include <windows.h>
#include <ddraw.h>

// A new off-screen surface holding the named picture upright, or null after StartupFailed.
LPDIRECTDRAWSURFACE3 LoadBitmapSurface(LPDIRECTDRAW2 directDraw, const char* name);

// A new 256-entry palette from the named picture's colour table, or null after StartupFailed.
LPDIRECTDRAWPALETTE LoadBitmapPalette(LPDIRECTDRAW2 directDraw, const char* name);
