// Storage for the shared images and palette.
#include "scene/images.h"

LPDIRECTDRAWSURFACE3 screen;
LPDIRECTDRAWSURFACE3 backCanvas;
LPDIRECTDRAWSURFACE3 workCanvas;
LPDIRECTDRAWSURFACE3 backdrop;
LPDIRECTDRAWSURFACE3 sphere;
LPDIRECTDRAWSURFACE3 overlay;
LPDIRECTDRAWPALETTE palette;
