// A display set up by hand for the effect tests: screen with back buffer, a work canvas and a palette.
#pragma once

#include <windows.h>
#include <ddraw.h>

#include <array>
#include <vector>

// Fills the program's screen, backCanvas, workCanvas and palette; call inside an isolated run after compat::Reset.
void OpenScratchDisplay(const std::array<PALETTEENTRY, 256>& entries);

// Every pixel of a 640 x 480 surface, top row first.
std::vector<BYTE> CanvasPixels(LPDIRECTDRAWSURFACE3 surface);
void FillCanvas(LPDIRECTDRAWSURFACE3 surface, const std::vector<BYTE>& pixels);

// The pitch Lock reports.
LONG PitchOf(LPDIRECTDRAWSURFACE3 surface);

std::array<PALETTEENTRY, 256> PaletteEntries();
