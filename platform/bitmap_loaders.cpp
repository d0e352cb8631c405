// Loads the program's own bitmap resources into DirectDraw surfaces and a palette.
#include "platform/bitmap_loaders.h"

#include <cstring>

#include "platform/display.h"

// Pixel rows follow the 40-byte header and a full table of 256 colours.
constexpr int colourTableOffset = 40;
constexpr int pixelRowsOffset = colourTableOffset + 256 * 4;
constexpr LONG maxSurfaceWidth = 640;
constexpr LONG maxSurfaceHeight = 480;

// The packed bitmap as stored in the program (header, colour table, rows), or null.
static const BYTE* FindBitmap(const char* name)
{
    HMODULE module = GetModuleHandleA(NULL);
    HRSRC found = FindResourceA(module, name, RT_BITMAP);
    if (!found)
        return NULL;
    HGLOBAL loaded = LoadResource(module, found);
    if (!loaded)
        return NULL;
    return static_cast<const BYTE*>(LockResource(loaded));
}

static LPDIRECTDRAWSURFACE3 CreateOffscreenSurface(LPDIRECTDRAW2 directDraw, DWORD width, DWORD height)
{
    DDSURFACEDESC description = {};
    description.dwSize = sizeof description;
    description.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    description.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    description.dwWidth = width;
    description.dwHeight = height;
    LPDIRECTDRAWSURFACE first = NULL;
    if (directDraw->CreateSurface(&description, &first, NULL) != DD_OK)
        return NULL;
    LPDIRECTDRAWSURFACE3 surface = NULL;
    HRESULT result = first->QueryInterface(IID_IDirectDrawSurface3, reinterpret_cast<LPVOID*>(&surface));
    first->Release();
    return result == DD_OK ? surface : NULL;
}

// Stored rows run bottom up, each as long as the width rounded up to 4 bytes.
static int CopyRowsUpright(LPDIRECTDRAWSURFACE3 surface, const BYTE* rows)
{
    DDSURFACEDESC description = {};
    description.dwSize = sizeof description;
    if (surface->Lock(NULL, &description, 0, NULL) != DD_OK)
        return 0;
    BYTE* pixels = static_cast<BYTE*>(description.lpSurface);
    const DWORD width = description.dwWidth;
    const DWORD height = description.dwHeight;
    for (DWORD k = 0; k < height; ++k)
        std::memcpy(pixels + (height - 1 - k) * description.lPitch, rows + k * width, width);
    surface->Unlock(NULL);
    return 1;
}

LPDIRECTDRAWSURFACE3 LoadBitmapSurface(LPDIRECTDRAW2 directDraw, const char* name)
{
    const BYTE* bitmap = FindBitmap(name);
    if (!bitmap) {
        StartupFailed();
        return NULL;
    }
    BITMAPINFOHEADER header;
    std::memcpy(&header, bitmap, sizeof header);
    LONG width = (header.biWidth + 3) & ~3;
    if (width > maxSurfaceWidth)
        width = maxSurfaceWidth;
    LONG height = header.biHeight;
    if (height > maxSurfaceHeight)
        height = maxSurfaceHeight;

    LPDIRECTDRAWSURFACE3 surface = CreateOffscreenSurface(directDraw, width, height);
    if (!surface) {
        StartupFailed();
        return NULL;
    }
    if (!CopyRowsUpright(surface, bitmap + pixelRowsOffset)) {
        // Not yet known to ReleaseDisplay, so it is given back here.
        surface->Release();
        StartupFailed();
        return NULL;
    }
    return surface;
}

LPDIRECTDRAWPALETTE LoadBitmapPalette(LPDIRECTDRAW2 directDraw, const char* name)
{
    const BYTE* bitmap = FindBitmap(name);
    if (!bitmap) {
        StartupFailed();
        return NULL;
    }
    PALETTEENTRY entries[256];
    const BYTE* colours = bitmap + colourTableOffset;
    for (int i = 0; i < 256; ++i) {
        entries[i].peBlue = colours[4 * i];
        entries[i].peGreen = colours[4 * i + 1];
        entries[i].peRed = colours[4 * i + 2];
        entries[i].peFlags = PC_RESERVED | PC_NOCOLLAPSE;
    }
    LPDIRECTDRAWPALETTE created = NULL;
    if (directDraw->CreatePalette(DDPCAPS_8BIT, entries, &created, NULL) != DD_OK) {
        StartupFailed();
        return NULL;
    }
    return created;
}
