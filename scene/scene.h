// Composition of one frame and the walk of the two spheres along their paths.
#pragma once

// Where each sphere stands on its path, 0 to 52; set at start-up, advanced once per frame.
extern short orbitIndexA;
extern short orbitIndexB;

// Draws backdrop, both spheres and the keyed overlay into workCanvas; returns 1.
int ComposeScene();

// Moves both spheres one point on, wrapping after the last point.
void AdvanceOrbits();
