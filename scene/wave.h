// The sideways sine wave that ripples the picture during a transition.
#pragma once

// Largest sideways shift in pixels, 0 to 200 in steps of 2.
extern int waveAmplitude;
// 0 while the amplitude grows, 1 while it shrinks.
extern int waveShrinking;
// Index into the sine table of the top row, 0 to 360.
extern unsigned wavePhase;

// Copies workCanvas row by row, shifted, onto backCanvas and moves the wave on; 0 if a canvas cannot be locked.
int WaveStep();
