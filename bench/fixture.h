// The program's display made on the headless back end with the real pictures, larger copies of them, and SDL2
// surfaces holding the same bytes, for benchmarks that compare our copies with their limits and with SDL's.
#ifndef ZU5_BENCH_FIXTURE_H
#define ZU5_BENCH_FIXTURE_H

#include <SDL.h>
#include <ddraw.h>

#include <vector>

// One picture size: our surfaces and SDL's, with the same pixels.
struct SizedPictures {
    int width;
    int height;
    LPDIRECTDRAWSURFACE3 backdrop; // the backdrop, repeated to fill the size
    LPDIRECTDRAWSURFACE3 overlay; // the overlay, repeated, keyed as the program keys it
    LPDIRECTDRAWSURFACE3 target; // a canvas to copy onto
    SDL_Surface* sdlBackdrop;
    SDL_Surface* sdlOverlay; // keyed with SDL_SetColorKey
    SDL_Surface* sdlTarget;
    SDL_Surface* sdlArgb; // ARGB8888, for the conversion
    std::vector<BYTE> frameA; // two consecutive frames of the program, repeated to fill the size, without padding
    std::vector<BYTE> frameB;
};

// Starts the program's display once (window, surfaces, pictures, palette, keys) and returns the pictures at
// `width` x `height`: 640 x 480, 1280 x 960 or 2560 x 1920.
const SizedPictures& Pictures(int width, int height);
// Releases the program's display and the pictures, before the program itself runs; Pictures starts them again.
void ReleasePictures();
// The overlay's key index, which both the overlay and the sphere use.
BYTE KeyIndex();
// The program's palette, as it was loaded.
const PALETTEENTRY* LoadedPalette();
// The same palette in SDL's form, shared by every SDL surface here.
SDL_Palette* SdlPalette();
// A 30 x 30 SDL surface holding the sphere, keyed.
SDL_Surface* SdlSphere();

#endif
