// Fuzzes the bitmap loaders with any bytes as a picture: a bitmap file as the pictures are committed, whose 14-byte
// file header the build drops. A picture is loaded exactly when its header, colour table and rows fit in the bytes,
// and then shows its stored rows upright, clamped to 640 x 480; nothing is left alive after.
#include <windows.h>
#include <ddraw.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "compat/memory_backend.h"
#include "compat/test_hooks.h"
#include "platform/bitmap_loaders.h"

namespace {

constexpr std::size_t fileHeaderSize = 14;
constexpr std::size_t rowsOffset = 40 + 256 * 4;

void Require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "bitmap_loaders_fuzz: %s\n", what);
        std::abort();
    }
}

LPDIRECTDRAW2 MakeDirectDraw()
{
    LPDIRECTDRAW first = nullptr;
    Require(DirectDrawCreate(nullptr, &first, nullptr) == DD_OK, "no DirectDraw object");
    LPDIRECTDRAW2 second = nullptr;
    Require(first->QueryInterface(IID_IDirectDraw2, reinterpret_cast<LPVOID*>(&second)) == DD_OK, "no IDirectDraw2");
    first->Release();
    return second;
}

std::int32_t LongAt(const std::vector<BYTE>& bytes, std::size_t offset)
{
    std::int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// The stored row length when the picture fits in its bytes, else 0; worked out apart from the loader.
std::uint64_t FittingStride(const std::vector<BYTE>& bytes)
{
    if (bytes.size() < rowsOffset)
        return 0;
    const std::int32_t width = LongAt(bytes, 4);
    const std::int32_t height = LongAt(bytes, 8);
    if (width < 1 || height < 1)
        return 0;
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) + 3) / 4 * 4;
    return rowsOffset + stride * static_cast<std::uint64_t>(height) <= bytes.size() ? stride : 0;
}

void CheckSurface(LPDIRECTDRAWSURFACE3 surface, const std::vector<BYTE>& bytes, std::uint64_t stride)
{
    const std::uint64_t width = stride < 640 ? stride : 640;
    const std::uint64_t height = LongAt(bytes, 8) < 480 ? static_cast<std::uint64_t>(LongAt(bytes, 8)) : 480;
    DDSURFACEDESC description = {};
    description.dwSize = sizeof description;
    Require(surface->Lock(nullptr, &description, 0, nullptr) == DD_OK, "the loaded surface cannot be locked");
    Require(description.dwWidth == width && description.dwHeight == height, "the surface has the wrong size");
    const BYTE* pixels = static_cast<const BYTE*>(description.lpSurface);
    for (std::uint64_t y = 0; y < height; ++y) {
        const BYTE* stored = bytes.data() + rowsOffset + (height - 1 - y) * stride;
        Require(std::memcmp(pixels + y * description.lPitch, stored, width) == 0, "a row is not the stored one");
    }
    surface->Unlock(nullptr);
}

void CheckPalette(LPDIRECTDRAWPALETTE palette, const std::vector<BYTE>& bytes)
{
    PALETTEENTRY entries[256];
    Require(palette->GetEntries(0, 0, 256, entries) == DD_OK, "the loaded palette cannot be read");
    for (int i = 0; i < 256; ++i) {
        const BYTE* colour = bytes.data() + 40 + 4 * i;
        Require(entries[i].peRed == colour[2] && entries[i].peGreen == colour[1] && entries[i].peBlue == colour[0],
            "a palette entry is not the colour table's");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < fileHeaderSize)
        return 0;
    const std::vector<BYTE> bytes(data + fileHeaderSize, data + size);
    compat::Reset();
    compat::SetResources({ { "PICTURE", bytes } });
    LPDIRECTDRAW2 directDraw = MakeDirectDraw();
    const std::uint64_t stride = FittingStride(bytes);

    LPDIRECTDRAWSURFACE3 surface = LoadBitmapSurface(directDraw, "picture");
    Require((surface != nullptr) == (stride != 0), "a picture was loaded that does not fit, or refused that does");
    if (surface) {
        CheckSurface(surface, bytes, stride);
        surface->Release();
    }
    LPDIRECTDRAWPALETTE palette = LoadBitmapPalette(directDraw, "picture");
    Require((palette != nullptr) == (bytes.size() >= rowsOffset), "the palette's load does not follow its size");
    if (palette) {
        CheckPalette(palette, bytes);
        palette->Release();
    }
    directDraw->Release();
    Require(compat::LiveObjects().empty(), "an object outlived the loads");
    return 0;
}
