// The 8-bit bitmap file format of the built-in pictures: writing it, and reading it back with its layout checked.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

inline bool operator==(Rgb a, Rgb b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }
inline bool operator!=(Rgb a, Rgb b) { return !(a == b); }

using Palette = std::array<Rgb, 256>;

// Palette indices, top row first; rowPadding holds the bytes that fill each stored row to 4 bytes.
struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> rowPadding;

    std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Bytes in one stored row: the width padded to a multiple of 4.
int StoredRowLength(int width);

// Byte offset of the pixel rows from the start of the info header: header and a full colour table.
constexpr int pixelRowsOffset = 40 + 256 * 4;
constexpr int fileHeaderLength = 14;

// The whole file: file header, 40-byte info header, 256 colour entries, rows bottom first.
// The padding of each row comes from picture.rowPadding when it holds (stored length - width) bytes per row,
// else it is filled with the picture's last pixel of that row.
std::vector<std::uint8_t> EncodeBitmapFile(const IndexedPicture& picture, const Palette& palette);

struct DecodedBitmap {
    IndexedPicture picture;
    Palette palette{};
};

// Decodes a file in exactly the layout above; on any departure from it returns false and says why in error.
bool DecodeBitmapFile(const std::vector<std::uint8_t>& bytes, DecodedBitmap& out, std::string& error);

// Reads and decodes a file; false with the reason (the path included) in error.
bool ReadBitmapFile(const std::string& path, DecodedBitmap& out, std::string& error);

// Writes bytes to path; false with the reason in error.
bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error);
