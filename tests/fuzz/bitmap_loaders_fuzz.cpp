// Fuzzes the bitmap loaders with any bytes as a picture: a bitmap file as the pictures are committed, whose 14-byte
// file header the build drops. A picture is loaded exactly when its header, colour table and rows fit in the bytes,
// and then shows its stored rows upright, clamped to 640 x 480, as SDL's own reader reads them where it reads the same
// kind of picture; nothing is left alive after.
#include <windows.h>
#include <ddraw.h>

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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

std::uint16_t ShortAt(const std::vector<BYTE>& bytes, std::size_t offset)
{
    std::uint16_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// A second reader, written apart from the loaders: SDL's own. Where the header says what the loaders take for granted
// (40 bytes, one plane, 8 bits, uncompressed, a full colour table, rows stored bottom up), SDL reads the picture as a
// file with the file header put back, and the loaders must read it as SDL does: the same rows, clamped to 640 x 480,
// and the same colours. Null where the header says anything else, or a size far beyond the bytes.
struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
std::unique_ptr<SDL_Surface, SurfaceFree> ReadBySdl(const std::vector<BYTE>& bytes, bool& comparable)
{
    comparable = bytes.size() >= rowsOffset && LongAt(bytes, 0) == 40 && ShortAt(bytes, 12) == 1
        && ShortAt(bytes, 14) == 8 && LongAt(bytes, 16) == 0 && (LongAt(bytes, 32) == 0 || LongAt(bytes, 32) == 256)
        && LongAt(bytes, 4) >= 1 && LongAt(bytes, 8) >= 1
        // SDL makes the surface before it reads the rows: a size far beyond the bytes would only test the allocator.
        && static_cast<std::uint64_t>(LongAt(bytes, 4)) * static_cast<std::uint64_t>(LongAt(bytes, 8))
            <= 16 * bytes.size();
    if (!comparable)
        return nullptr;
    std::vector<BYTE> file(fileHeaderSize);
    file[0] = 'B';
    file[1] = 'M';
    const std::uint32_t size = static_cast<std::uint32_t>(fileHeaderSize + bytes.size());
    const std::uint32_t offset = static_cast<std::uint32_t>(fileHeaderSize + rowsOffset);
    std::memcpy(file.data() + 2, &size, 4);
    std::memcpy(file.data() + 10, &offset, 4);
    file.insert(file.end(), bytes.begin(), bytes.end());
    return std::unique_ptr<SDL_Surface, SurfaceFree>(
        SDL_LoadBMP_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1));
}

void CheckAgainstSdl(LPDIRECTDRAWSURFACE3 surface, LPDIRECTDRAWPALETTE palette, const SDL_Surface& read)
{
    Require(read.format->BitsPerPixel == 8 && read.format->palette != nullptr, "SDL read another kind of picture");
    DDSURFACEDESC description = {};
    description.dwSize = sizeof description;
    Require(surface->Lock(nullptr, &description, 0, nullptr) == DD_OK, "the loaded surface cannot be locked");
    const int width = read.w < 640 ? read.w : 640;
    const int height = read.h < 480 ? read.h : 480;
    Require(description.dwWidth >= static_cast<DWORD>(width) && description.dwHeight == static_cast<DWORD>(height),
        "the surface's size is not the picture's as SDL reads it");
    // A picture taller than the screen loses its top rows, the last stored.
    const int cut = read.h - height;
    const BYTE* pixels = static_cast<const BYTE*>(description.lpSurface);
    for (int y = 0; y < height; ++y)
        Require(std::memcmp(pixels + y * description.lPitch,
                    static_cast<const BYTE*>(read.pixels) + (y + cut) * read.pitch,
                    static_cast<std::size_t>(width))
                == 0,
            "a row is not the one SDL reads");
    surface->Unlock(nullptr);
    PALETTEENTRY entries[256];
    Require(palette->GetEntries(0, 0, 256, entries) == DD_OK, "the loaded palette cannot be read");
    for (int i = 0; i < read.format->palette->ncolors && i < 256; ++i) {
        const SDL_Color& colour = read.format->palette->colors[i];
        Require(entries[i].peRed == colour.r && entries[i].peGreen == colour.g && entries[i].peBlue == colour.b,
            "a palette entry is not the one SDL reads");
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
    if (surface)
        CheckSurface(surface, bytes, stride);
    LPDIRECTDRAWPALETTE palette = LoadBitmapPalette(directDraw, "picture");
    Require((palette != nullptr) == (bytes.size() >= rowsOffset), "the palette's load does not follow its size");
    if (palette)
        CheckPalette(palette, bytes);
    bool comparable = false;
    const auto read = ReadBySdl(bytes, comparable);
    if (comparable)
        Require((read != nullptr) == (surface != nullptr), "SDL reads a picture the loader refuses, or the other way");
    if (read && surface && palette)
        CheckAgainstSdl(surface, palette, *read);
    if (surface)
        surface->Release();
    if (palette)
        palette->Release();
    directDraw->Release();
    Require(compat::LiveObjects().empty(), "an object outlived the loads");
    return 0;
}
