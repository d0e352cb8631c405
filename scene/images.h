// The program's indexed images and its palette, made by the display and drawn by the scene.
#pragma once

#include <windows.h>
#include <ddraw.h>

// Null while absent; the display creates them all at start-up and releases them at the end.
extern LPDIRECTDRAWSURFACE3 screen;
extern LPDIRECTDRAWSURFACE3 backCanvas;
extern LPDIRECTDRAWSURFACE3 workCanvas;
extern LPDIRECTDRAWSURFACE3 backdrop;
extern LPDIRECTDRAWSURFACE3 sphere;
extern LPDIRECTDRAWSURFACE3 overlay;
extern LPDIRECTDRAWPALETTE palette;

constexpr int screenWidth = 640;
constexpr int screenHeight = 480;

// Copy sources; BltFast takes a non-const rectangle, so callers copy these first.
constexpr RECT fullScreenRect = {0, 0, screenWidth, screenHeight};
constexpr RECT sphereRect = {0, 0, 30, 30};
