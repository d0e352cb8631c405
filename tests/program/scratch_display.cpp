// Sets up the program's shared images directly, so that one effect step can be run on its own.
#include "tests/program/scratch_display.h"

#include <gtest/gtest.h>

#include <cstring>

#include "scene/images.h"
#include "tests/compat/compat_test_support.h"

// Puts a small display into the program's shared variables and moves whole pictures in and out of
// its surfaces. OpenScratchDisplay comes first, because PaletteEntries reads the shared palette it
// sets. The pixel helpers lock a surface, copy 480 rows between its pitch and a packed vector, and
// unlock it again.
void OpenScratchDisplay(const std::array<PALETTEENTRY, 256>& entries)
{
    LPDIRECTDRAW2 directDraw = OpenDisplay();
    screen = MakePrimary(directDraw);
    DDSCAPS caps = {};
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    ASSERT_EQ(screen->GetAttachedSurface(&caps, &backCanvas), DD_OK);
    workCanvas = MakeOffscreen(directDraw, 640, 480);
    // CreatePalette takes a pointer to non-const entries, so it gets a copy.
    std::array<PALETTEENTRY, 256> initial = entries;
    ASSERT_EQ(directDraw->CreatePalette(DDPCAPS_8BIT, initial.data(), &palette, NULL), DD_OK);
    ASSERT_EQ(screen->SetPalette(palette), DD_OK);
}

std::vector<BYTE> CanvasPixels(LPDIRECTDRAWSURFACE3 surface)
{
    DDSURFACEDESC description = {};
    description.dwSize = sizeof description;
    std::vector<BYTE> pixels(640 * 480);
    // A failed lock records a failure and yields zeros at full size, so callers can still index
    // the result.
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

void FillCanvas(LPDIRECTDRAWSURFACE3 surface, const std::vector<BYTE>& pixels)
{
    DDSURFACEDESC description = {};
    description.dwSize = sizeof description;
    // On failure this leaves only FillCanvas, and the caller carries on. The vector must hold at
    // least 307200 bytes.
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
    // Zero means the lock failed; no test failure is recorded here.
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
