// Loads the program's own bitmap resources into DirectDraw surfaces and a palette.
#include "platform/bitmap_loaders.h"

#include <cstring>

#include "platform/display.h"
#include "scene/fade.h"

// Pixel rows follow the 40-byte header and a full table of 256 colours.
constexpr DWORD colourTableOffset = 40;
constexpr DWORD pixelRowsOffset = colourTableOffset + 256 * 4;
constexpr LONG maxSurfaceWidth = 640;
constexpr LONG maxSurfaceHeight = 480;

// A packed bitmap as stored in the program (header, colour table, rows) and its length in bytes.
struct StoredBitmap {
    const BYTE* bytes;
    DWORD size;
};

// The named bitmap, or one with null bytes when it cannot be found or read.
static StoredBitmap FindBitmap(const char* name)
{
    StoredBitmap none = {NULL, 0};
    HMODULE module = GetModuleHandleA(NULL);
    HRSRC found = FindResourceA(module, name, RT_BITMAP);
    if (!found)
        return none;
    HGLOBAL loaded = LoadResource(module, found);
    if (!loaded)
        return none;
    StoredBitmap bitmap = {static_cast<const BYTE*>(LockResource(loaded)), SizeofResource(module, found)};
    return bitmap.bytes && bitmap.size ? bitmap : none;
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

// Stored rows run bottom up, `stride` bytes apart; only the first `width` bytes of each fit in the surface.
static int CopyRowsUpright(LPDIRECTDRAWSURFACE3 surface, const BYTE* rows, DWORD stride)
{
    DDSURFACEDESC description = {};
    description.dwSize = sizeof description;
    if (surface->Lock(NULL, &description, 0, NULL) != DD_OK)
        return 0;
    BYTE* pixels = static_cast<BYTE*>(description.lpSurface);
    const DWORD width = description.dwWidth;
    const DWORD height = description.dwHeight;
    for (DWORD k = 0; k < height; ++k)
        std::memcpy(pixels + (height - 1 - k) * description.lPitch, rows + k * stride, width);
    surface->Unlock(NULL);
    return 1;
}

// The stored row length (the width rounded up to 4 bytes), or 0 when the header's size is not one the bytes given
// hold: a damaged resource is refused rather than read past its end.
static DWORD StoredStride(const StoredBitmap& bitmap, const BITMAPINFOHEADER& header)
{
    if (header.biWidth < 1 || header.biHeight < 1)
        return 0;
    const unsigned long long stride = (static_cast<unsigned long long>(header.biWidth) + 3) & ~3ull;
    const unsigned long long needed = pixelRowsOffset + stride * static_cast<unsigned long long>(header.biHeight);
    return needed <= bitmap.size ? static_cast<DWORD>(stride) : 0;
}

LPDIRECTDRAWSURFACE3 LoadBitmapSurface(LPDIRECTDRAW2 directDraw, const char* name)
{
    const StoredBitmap bitmap = FindBitmap(name);
    if (!bitmap.bytes || bitmap.size < pixelRowsOffset) {
        StartupFailed();
        return NULL;
    }
    BITMAPINFOHEADER header;
    std::memcpy(&header, bitmap.bytes, sizeof header);
    const DWORD stride = StoredStride(bitmap, header);
    if (!stride) {
        StartupFailed();
        return NULL;
    }
    LONG width = stride > static_cast<DWORD>(maxSurfaceWidth) ? maxSurfaceWidth : static_cast<LONG>(stride);
    LONG height = header.biHeight;
    if (height > maxSurfaceHeight)
        height = maxSurfaceHeight;

    LPDIRECTDRAWSURFACE3 surface = CreateOffscreenSurface(directDraw, width, height);
    if (!surface) {
        StartupFailed();
        return NULL;
    }
    if (!CopyRowsUpright(surface, bitmap.bytes + pixelRowsOffset, stride)) {
        // Not yet known to ReleaseDisplay, so it is given back here.
        surface->Release();
        StartupFailed();
        return NULL;
    }
    return surface;
}

LPDIRECTDRAWPALETTE LoadBitmapPalette(LPDIRECTDRAW2 directDraw, const char* name)
{
    const StoredBitmap bitmap = FindBitmap(name);
    if (!bitmap.bytes || bitmap.size < pixelRowsOffset) {
        StartupFailed();
        return NULL;
    }
    PALETTEENTRY entries[256];
    const BYTE* colours = bitmap.bytes + colourTableOffset;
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
    SaveLoadedColours(entries);
    return created;
}
