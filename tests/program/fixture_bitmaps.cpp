// Builds packed bitmaps in the layout the loaders read.
#include "tests/program/fixture_bitmaps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

// Copies the bytes in the machine's own order, with no alignment needed at the offset. The caller
// must leave room for all of the value.
static void PutLong(std::vector<BYTE>& bytes, int offset, LONG value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

std::vector<BYTE> PackedBitmap(int width, int height, const std::function<BYTE(int x, int y)>& pixel)
{
    // Rounds up to a multiple of 4: 30 becomes 32, 32 stays, 641 becomes 644.
    const int rowLength = (width + 3) & ~3;
    // The vector starts zeroed, so header fields not set below stay 0.
    std::vector<BYTE> bytes(40 + 1024 + rowLength * height);
    PutLong(bytes, 0, 40);
    PutLong(bytes, 4, width);
    PutLong(bytes, 8, height);
    // One plane and 8 bits per pixel, each the low byte of a 16-bit field.
    bytes[12] = 1;
    bytes[14] = 8;
    for (int i = 0; i < 256; ++i) {
        bytes[40 + 4 * i] = static_cast<BYTE>(i);
        bytes[40 + 4 * i + 1] = static_cast<BYTE>(255 - i);
        bytes[40 + 4 * i + 2] = static_cast<BYTE>(i / 2);
    }
    // Stored row 0 is the bottom one: at height 30 it takes y = 29.
    for (int stored = 0; stored < height; ++stored)
        for (int x = 0; x < rowLength; ++x)
            bytes[1064 + stored * rowLength + x] = pixel(x, height - 1 - stored);
    return bytes;
}

std::vector<BYTE> PackedAsset(const std::string& fileName)
{
    const std::string path = std::string(ZU5_SOURCE_DIR) + "/assets/" + fileName;
    std::ifstream file(path, std::ios::binary);
    std::vector<BYTE> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // An unreadable file yields no bytes and lands here too; the failure is recorded and the
    // caller gets an empty vector.
    if (bytes.size() < 14) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    return std::vector<BYTE>(bytes.begin() + 14, bytes.end());
}
