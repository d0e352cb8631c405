// The platform layer's face to the driver: the window and the display.
#pragma once

// Registers the window class and creates the window; 0 only when the class cannot be registered.
int CreateMainWindow();

// Takes the screen exclusively at 640 x 480 x 8 and loads images, palette and colour key; 1 when all is ready.
int InitDisplay();

// Shows backCanvas on the screen, then advances the orbits; returns 1.
int PresentFrame();

// Releases every display object that exists; safe to call any number of times.
void ReleaseDisplay();
