// Sets up the program's shared images directly, so that one effect step can be run on its own.
#include "tests/program/scratch_display.h"

#include <gtest/gtest.h>

#include <cstring>

#include "scene/images.h"

static LPDIRECTDRAWSURFACE3 AsSurface3(LPDIRECTDRAWSURFACE first)
{
    LPDIRECTDRAWSURFACE3 surface = NULL;
    EXPECT_EQ(first->QueryInterface(IID_IDirectDrawSurface3, reinterpret_cast<LPVOID*>(&surface)), DD_OK);
    first->Release();
    return surface;
}

void OpenScratchDisplay(const std::array<PALETTEENTRY, 256>& entries)
{
    LPDIRECTDRAW first = NULL;
    LPDIRECTDRAW2 directDraw = NULL;
    ASSERT_EQ(DirectDrawCreate(NULL, &first, NULL), DD_OK);
    ASSERT_EQ(first->QueryInterface(IID_IDirectDraw2, reinterpret_cast<LPVOID*>(&directDraw)), DD_OK);
    first->Release();
    ASSERT_EQ(directDraw->SetDisplayMode(640, 480, 8, 0, 0), DD_OK);

    DDSURFACEDESC description = {};
    description.dwSize = sizeof description;
    description.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    description.dwBackBufferCount = 1;
    LPDIRECTDRAWSURFACE primary = NULL;
    ASSERT_EQ(directDraw->CreateSurface(&description, &primary, NULL), DD_OK);
    screen = AsSurface3(primary);
    DDSCAPS caps = {};
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    ASSERT_EQ(screen->GetAttachedSurface(&caps, &backCanvas), DD_OK);

    description = {};
    description.dwSize = sizeof description;
    description.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    description.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    description.dwWidth = 640;
    description.dwHeight = 480;
    LPDIRECTDRAWSURFACE offscreen = NULL;
    ASSERT_EQ(directDraw->CreateSurface(&description, &offscreen, NULL), DD_OK);
    workCanvas = AsSurface3(offscreen);

    std::array<PALETTEENTRY, 256> initial = entries;
    ASSERT_EQ(directDraw->CreatePalette(DDPCAPS_8BIT, initial.data(), &palette, NULL), DD_OK);
    ASSERT_EQ(screen->SetPalette(palette), DD_OK);
}

std::vector<BYTE> ReadPixels(LPDIRECTDRAWSURFACE3 surface)
{
    DDSURFACEDESC description = {};
    description.dwSize = sizeof description;
    std::vector<BYTE> pixels(640 * 480);
    if (surface->Lock(NULL, &description, DDLOCK_WAIT, NULL) != DD_OK) {
        ADD_FAILURE() << "cannot lock";
        return pixels;
    }
    for (int row = 0; row < 480; ++row)
        std::memcpy(pixels.data() + row * 640, static_cast<BYTE*>(description.lpSurface) + row * description.lPitch,
                    640);
    surface->Unlock(NULL);
    return pixels;
}

void WritePixels(LPDIRECTDRAWSURFACE3 surface, const std::vector<BYTE>& pixels)
{
    DDSURFACEDESC description = {};
    description.dwSize = sizeof description;
    ASSERT_EQ(surface->Lock(NULL, &description, DDLOCK_WAIT, NULL), DD_OK);
    for (int row = 0; row < 480; ++row)
        std::memcpy(static_cast<BYTE*>(description.lpSurface) + row * description.lPitch, pixels.data() + row * 640,
                    640);
    surface->Unlock(NULL);
}

LONG PitchOf(LPDIRECTDRAWSURFACE3 surface)
{
    DDSURFACEDESC description = {};
    description.dwSize = sizeof description;
    if (surface->Lock(NULL, &description, DDLOCK_WAIT, NULL) != DD_OK)
        return 0;
    surface->Unlock(NULL);
    return description.lPitch;
}

std::array<PALETTEENTRY, 256> PaletteEntries()
{
    std::array<PALETTEENTRY, 256> entries{};
    EXPECT_EQ(palette->GetEntries(0, 0, 256, entries.data()), DD_OK);
    return entries;
}
