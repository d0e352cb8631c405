// The benchmarks' pictures: the program starts its display on the headless back end, and its loaded surfaces are
// copied, repeated where larger, into our surfaces and SDL's.
#include "bench/fixture.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "compat/memory_backend.h"
#include "platform/platform_calls.h"
#include "scene/images.h"
#include "scene/scene.h"

namespace {

// Builds the same pictures as DirectDraw and SDL surfaces and keeps them by size. The first call
// of Pictures starts the program's display and reads its surfaces into byte vectors without
// padding; MakePictures then tiles these to the size asked for. The small getters go through
// Pictures too, so any of them may be called first. ReleasePictures undoes all this, after which
// references and SDL pointers handed out earlier must not be used.
PALETTEENTRY loaded[256];
BYTE keyIndex = 0;
// Doubles as the sign that the display has been started: Pictures starts it when this is null, and
// ReleasePictures sets it back to null.
SDL_Palette* sdlPalette = nullptr;
SDL_Surface* sdlSphere = nullptr;
std::vector<BYTE> pictureBackdrop;
std::vector<BYTE> pictureOverlay;
std::vector<BYTE> pictureFrameA;
std::vector<BYTE> pictureFrameB;

// Ends the process, so callers need no error path and may use their results straight after the
// check.
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "zu5-bench: %s\n", what);
    std::exit(1);
}

std::vector<BYTE> ReadSurface(LPDIRECTDRAWSURFACE3 surface, int width, int height)
{
    DDSURFACEDESC desc {};
    // DirectDraw requires dwSize to be set before the structure is passed in, and the same holds
    // for the other descriptions below.
    desc.dwSize = sizeof desc;
    if (surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK)
        Fail("cannot lock a surface");
    std::vector<BYTE> pixels(static_cast<std::size_t>(width) * height);
    // The surface's rows are lPitch bytes apart, which may be more than width, while the vector's
    // rows follow each other directly. Copying it as one block would shear the picture whenever
    // the two differ.
    for (int y = 0; y < height; ++y)
        std::memcpy(&pixels[y * width], static_cast<BYTE*>(desc.lpSurface) + y * desc.lPitch, width);
    surface->Unlock(nullptr);
    return pixels;
}

// The 640 x 480 picture repeated over width x height.
std::vector<BYTE> Repeated(const std::vector<BYTE>& picture, int width, int height)
{
    std::vector<BYTE> out(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // Every step writes a full 640 bytes, so width must be a multiple of 640 or the last piece
        // would run past its row. At 1280 x 960, y = 500 and x = 640 write to offset 640640 from
        // picture row 20, offset 12800.
        for (int x = 0; x < width; x += screenWidth)
            std::memcpy(&out[y * width + x], &picture[(y % screenHeight) * screenWidth + x % screenWidth], screenWidth);
    }
    return out;
}

void StartProgramDisplay()
{
    compat::Reset();
    compat::SetTicks(1, 1);
    // The window comes first, and InitDisplay is not tried if it fails.
    if (!CreateMainWindow() || !InitDisplay())
        Fail("the program's display did not start");
    palette->GetEntries(0, 0, 256, loaded);
    pictureBackdrop = ReadSurface(backdrop, screenWidth, screenHeight);
    pictureOverlay = ReadSurface(overlay, screenWidth, screenHeight);
    // The overlay's top left pixel is taken as the transparent index, so that corner of the
    // picture has to be a keyed one.
    keyIndex = pictureOverlay[0];
    // workCanvas must be composed before it is read. Advancing the orbits between the two reads is
    // what makes frames A and B consecutive.
    ComposeScene();
    pictureFrameA = ReadSurface(workCanvas, screenWidth, screenHeight);
    AdvanceOrbits();
    ComposeScene();
    pictureFrameB = ReadSurface(workCanvas, screenWidth, screenHeight);

    sdlPalette = SDL_AllocPalette(256);
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = { loaded[i].peRed, loaded[i].peGreen, loaded[i].peBlue, 255 };
    SDL_SetPaletteColors(sdlPalette, colours, 0, 256);
    std::vector<BYTE> spherePixels = ReadSurface(sphere, 30, 30);
    sdlSphere = SDL_CreateRGBSurfaceWithFormat(0, 30, 30, 8, SDL_PIXELFORMAT_INDEX8);
    // The surface takes its own reference to the palette, so freeing either one first does not
    // pull the palette from under the other.
    SDL_SetSurfacePalette(sdlSphere, sdlPalette);
    for (int y = 0; y < 30; ++y)
        std::memcpy(static_cast<BYTE*>(sdlSphere->pixels) + y * sdlSphere->pitch, &spherePixels[y * 30], 30);
    SDL_SetColorKey(sdlSphere, SDL_TRUE, keyIndex);
}

LPDIRECTDRAWSURFACE3 MakeSurface(int width, int height, const std::vector<BYTE>& pixels)
{
    LPDIRECTDRAW first = nullptr;
    LPDIRECTDRAW2 directDraw = nullptr;
    if (DirectDrawCreate(nullptr, &first, nullptr) != DD_OK
        || first->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&directDraw)) != DD_OK)
        Fail("DirectDrawCreate failed");
    // QueryInterface added a reference of its own, so dropping the first interface leaves
    // directDraw usable. The surface below is exchanged for its newer interface in the same way.
    first->Release();
    DDSURFACEDESC desc {};
    desc.dwSize = sizeof desc;
    // Only the fields named in these flags are read, so the size and the caps need their bits
    // here.
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    desc.dwWidth = width;
    desc.dwHeight = height;
    LPDIRECTDRAWSURFACE made = nullptr;
    if (directDraw->CreateSurface(&desc, &made, nullptr) != DD_OK)
        Fail("CreateSurface failed");
    LPDIRECTDRAWSURFACE3 surface = nullptr;
    made->QueryInterface(IID_IDirectDrawSurface3, reinterpret_cast<void**>(&surface));
    made->Release();
    DDSURFACEDESC locked {};
    locked.dwSize = sizeof locked;
    surface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr);
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<BYTE*>(locked.lpSurface) + y * locked.lPitch, &pixels[y * width], width);
    surface->Unlock(nullptr);
    return surface;
}

SDL_Surface* MakeSdlSurface(int width, int height, const std::vector<BYTE>& pixels)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 8, SDL_PIXELFORMAT_INDEX8);
    if (surface == nullptr)
        Fail("SDL_CreateRGBSurfaceWithFormat failed");
    // With one palette shared by source and target, SDL can copy the indices as they are, without
    // mapping colours, which keeps the comparison with our copies fair.
    SDL_SetSurfacePalette(surface, sdlPalette);
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<BYTE*>(surface->pixels) + y * surface->pitch, &pixels[y * width], width);
    return surface;
}

SizedPictures MakePictures(int width, int height)
{
    SizedPictures p {};
    p.width = width;
    p.height = height;
    const std::vector<BYTE> backdropPixels = Repeated(pictureBackdrop, width, height);
    const std::vector<BYTE> overlayPixels = Repeated(pictureOverlay, width, height);
    p.backdrop = MakeSurface(width, height, backdropPixels);
    p.overlay = MakeSurface(width, height, overlayPixels);
    p.target = MakeSurface(width, height, backdropPixels);
    // The key is a range from low to high; equal ends make a single index transparent.
    DDCOLORKEY key { keyIndex, keyIndex };
    p.overlay->SetColorKey(DDCKEY_SRCBLT, &key);
    p.sdlBackdrop = MakeSdlSurface(width, height, backdropPixels);
    p.sdlOverlay = MakeSdlSurface(width, height, overlayPixels);
    SDL_SetColorKey(p.sdlOverlay, SDL_TRUE, keyIndex);
    p.sdlTarget = MakeSdlSurface(width, height, backdropPixels);
    p.sdlArgb = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    p.frameA = Repeated(pictureFrameA, width, height);
    p.frameB = Repeated(pictureFrameB, width, height);
    return p;
}

// A map's elements stay where they are when others are added, so references returned by Pictures
// remain valid while further sizes are made.
std::map<std::pair<int, int>, SizedPictures> made;

} // namespace

const SizedPictures& Pictures(int width, int height)
{
    if (sdlPalette == nullptr)
        StartProgramDisplay();
    auto found = made.find({ width, height });
    // Pictures are built only when the size is not found; a later call with the same size returns
    // the stored entry.
    if (found == made.end())
        found = made.emplace(std::make_pair(width, height), MakePictures(width, height)).first;
    return found->second;
}

void ReleasePictures()
{
    for (auto& [size, p] : made) {
        SDL_FreeSurface(p.sdlBackdrop);
        SDL_FreeSurface(p.sdlOverlay);
        SDL_FreeSurface(p.sdlTarget);
        SDL_FreeSurface(p.sdlArgb);
    }
    made.clear();
    // If the display was never started, or is already released, there is nothing more to undo, so
    // two calls in a row do no harm.
    if (sdlPalette == nullptr)
        return;
    SDL_FreeSurface(sdlSphere);
    SDL_FreePalette(sdlPalette);
    // Setting the pointers to null makes the next call of Pictures start the display again.
    sdlSphere = nullptr;
    sdlPalette = nullptr;
    ReleaseDisplay();
    compat::Reset();
}

BYTE KeyIndex()
{
    // Called for its effect: keyIndex holds the real key only once the display has started. The
    // getters below do the same for their values.
    Pictures(screenWidth, screenHeight);
    return keyIndex;
}

const PALETTEENTRY* LoadedPalette()
{
    Pictures(screenWidth, screenHeight);
    return loaded;
}

SDL_Palette* SdlPalette()
{
    Pictures(screenWidth, screenHeight);
    return sdlPalette;
}

SDL_Surface* SdlSphere()
{
    Pictures(screenWidth, screenHeight);
    return sdlSphere;
}
