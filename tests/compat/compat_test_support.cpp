// Objects for the compatibility layer's tests, made with the same calls the program makes.
#include "tests/compat/compat_test_support.h"

// Makes the DirectDraw objects the tests work on and reads their pixels back. Interfaces are
// obtained in one pattern: create the first version, query it for the newer one, then release the
// first, so the caller is left with the newer interface. The helpers return values, so they check
// calls with EXPECT_EQ, because the ASSERT forms need a function that returns void.
LPDIRECTDRAW2 MakeDirectDraw()
{
    LPDIRECTDRAW first = nullptr;
    EXPECT_EQ(DirectDrawCreate(nullptr, &first, nullptr), DD_OK);
    LPDIRECTDRAW2 second = nullptr;
    EXPECT_EQ(first->QueryInterface(IID_IDirectDraw2, reinterpret_cast<LPVOID*>(&second)), DD_OK);
    first->Release();
    return second;
}

LPDIRECTDRAW2 OpenDisplay()
{
    LPDIRECTDRAW2 directDraw = MakeDirectDraw();
    EXPECT_EQ(directDraw->SetDisplayMode(640, 480, 8, 0, 0), DD_OK);
    return directDraw;
}

// Uses up the caller's reference: the query adds one for the returned interface and Release gives
// back the old one, so first must not be used afterwards.
static LPDIRECTDRAWSURFACE3 AsSurface3(LPDIRECTDRAWSURFACE first)
{
    LPDIRECTDRAWSURFACE3 surface = nullptr;
    EXPECT_EQ(first->QueryInterface(IID_IDirectDrawSurface3, reinterpret_cast<LPVOID*>(&surface)), DD_OK);
    first->Release();
    return surface;
}

LPDIRECTDRAWSURFACE3 MakePrimary(LPDIRECTDRAW2 directDraw)
{
    DDSURFACEDESC desc = {};
    desc.dwSize = sizeof desc;
    // No width or height is passed; the flags name only the fields that are filled in.
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    desc.dwBackBufferCount = 1;
    LPDIRECTDRAWSURFACE first = nullptr;
    EXPECT_EQ(directDraw->CreateSurface(&desc, &first, nullptr), DD_OK);
    return AsSurface3(first);
}

LPDIRECTDRAWSURFACE3 MakeOffscreen(LPDIRECTDRAW2 directDraw, DWORD width, DWORD height)
{
    DDSURFACEDESC desc = {};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    desc.dwWidth = width;
    desc.dwHeight = height;
    LPDIRECTDRAWSURFACE first = nullptr;
    EXPECT_EQ(directDraw->CreateSurface(&desc, &first, nullptr), DD_OK);
    return AsSurface3(first);
}

LPDIRECTDRAWPALETTE MakePalette(LPDIRECTDRAW2 directDraw)
{
    PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i) {
        // The three channels follow different rules, so swapped channels show: entry 200 is (200,
        // 55, 100).
        entries[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), PC_NOCOLLAPSE};
    }
    LPDIRECTDRAWPALETTE palette = nullptr;
    EXPECT_EQ(directDraw->CreatePalette(DDPCAPS_8BIT, entries, &palette, nullptr), DD_OK);
    return palette;
}

DDSURFACEDESC LockWhole(LPDIRECTDRAWSURFACE3 surface)
{
    DDSURFACEDESC desc = {};
    desc.dwSize = sizeof desc;
    EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    return desc;
}

std::vector<std::vector<BYTE>> ReadPixels(LPDIRECTDRAWSURFACE3 surface)
{
    DDSURFACEDESC desc = LockWhole(surface);
    std::vector<std::vector<BYTE>> rows;
    auto* base = static_cast<const BYTE*>(desc.lpSurface);
    // Rows start lPitch bytes apart, which may be more than the width, so each row ends after
    // dwWidth pixels and padding is left out.
    for (DWORD y = 0; y < desc.dwHeight; ++y)
        rows.emplace_back(base + y * desc.lPitch, base + y * desc.lPitch + desc.dwWidth);
    EXPECT_EQ(surface->Unlock(nullptr), DD_OK);
    return rows;
}
