// The display's one start-up failure routine, shared with the bitmap loaders.
#pragma once

// Releases everything, tells the user, destroys the window; returns 0.
int StartupFailed();
