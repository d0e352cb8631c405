// The palette fade of a transition: to black over 100 steps, back over 100 with the channels rotated.
#pragma once

#include <windows.h>

// 0 while a transition darkens, 1 while it brightens; set by the schedule and the wave, read by the fade.
extern int fadeDirection;

// Keeps the palette as loaded, for the first transition to start from should it fail to read the palette.
void SaveLoadedColours(const PALETTEENTRY* entries);

// Rewrites the palette for one transition frame; returns 1 when the fade has reached its end.
int FadeStep();
