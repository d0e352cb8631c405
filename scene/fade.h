// The palette fade of a transition: to black over 100 steps, back over 100 with the channels rotated.
#pragma once

// 0 while a transition darkens, 1 while it brightens; set by the schedule and the wave, read by the fade.
extern int fadeDirection;

// Rewrites the palette for one transition frame; returns 1 when the fade has reached its end.
int FadeStep();
