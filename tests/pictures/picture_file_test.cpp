// The bitmap file writer and reader: bottom-up rows, row padding, and rejection of any other layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/pictures/picture_file.h"

namespace {

// Tests the bitmap encoder and decoder entirely in memory. Gradient and TestPalette supply pixels
// and colours that vary from place to place, so a shifted row or swapped channel changes the
// bytes. The first test fixes the stored layout by absolute offset, the second checks that
// encoding and then decoding returns the same picture, and the third damages a valid file one
// field at a time and expects the decoder to refuse it with a matching reason.
IndexedPicture Gradient(int width, int height)
{
    IndexedPicture picture;
    picture.width = width;
    picture.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.pixels.push_back(static_cast<std::uint8_t>(1 + (x + 7 * y) % 250));
        }
    }
    return picture;
}

Palette TestPalette()
{
    Palette palette{};
    for (int i = 0; i < 256; ++i) {
        // The channels run differently so that a mix-up shows: entry 10 is red 10, green 245, blue
        // 5.
        palette[i] = Rgb{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                         static_cast<std::uint8_t>(i / 2)};
    }
    return palette;
}

TEST(BitmapFile, StoresTheBottomRowFirstAndPadsRowsToFourBytes)
{
    IndexedPicture picture = Gradient(30, 3);
    // Two bytes per row, listed from the top row down like the pixels; 221 and 222 belong to the
    // bottom row.
    picture.rowPadding = {201, 202, 211, 212, 221, 222};
    const std::vector<std::uint8_t> bytes = EncodeBitmapFile(picture, TestPalette());
    const std::size_t rows = 14 + 40 + 1024;
    ASSERT_EQ(bytes.size(), rows + 3 * 32);
    // The bottom row starts with 1 + 14 = 15 and the top row with 1, so writing rows in the wrong
    // order fails here.
    EXPECT_EQ(bytes[rows], picture.At(0, 2)) << "first stored row is the picture's bottom row";
    // Padding must travel with its own row when the rows are flipped.
    EXPECT_EQ(bytes[rows + 30], 221);
    EXPECT_EQ(bytes[rows + 31], 222);
    EXPECT_EQ(bytes[rows + 2 * 32], picture.At(0, 0));
    EXPECT_EQ(bytes[rows + 2 * 32 + 30], 201);
    // Colour table entries are blue, green, red, reserved.
    EXPECT_EQ(bytes[54 + 4 * 10], TestPalette()[10].blue);
    EXPECT_EQ(bytes[54 + 4 * 10 + 2], TestPalette()[10].red);
}

TEST(BitmapFile, ReadsBackWhatItWrote)
{
    const struct {
        int width;
        int height;
    } sizes[] = {{30, 30}, {32, 4}, {640, 480}, {1, 1}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        IndexedPicture picture = Gradient(size.width, size.height);
        // The sizes cover different paddings: 2 bytes for width 30, none for 32 and 640, and 3 for
        // width 1.
        const int pad = StoredRowLength(size.width) - size.width;
        for (int k = 0; k < pad * size.height; ++k) {
            picture.rowPadding.push_back(static_cast<std::uint8_t>(100 + k % 50));
        }
        DecodedBitmap decoded;
        std::string error;
        ASSERT_TRUE(DecodeBitmapFile(EncodeBitmapFile(picture, TestPalette()), decoded, error)) << error;
        EXPECT_EQ(decoded.picture.width, size.width);
        EXPECT_EQ(decoded.picture.height, size.height);
        EXPECT_EQ(decoded.picture.pixels, picture.pixels);
        EXPECT_EQ(decoded.picture.rowPadding, picture.rowPadding);
        EXPECT_TRUE(decoded.palette == TestPalette());
    }
}

TEST(BitmapFile, RejectsEveryOtherLayoutAndSaysWhy)
{
    const std::vector<std::uint8_t> good = EncodeBitmapFile(Gradient(30, 30), TestPalette());
    // Each case overwrites two bytes, low byte first. At offset 24 that is the upper half of the
    // four-byte height, so 0xFFFF turns 30 into -65506, the sign of a top-down picture.
    const struct {
        const char* what;
        std::size_t at;
        std::uint16_t value;
        const char* reason;
    } cases[] = {
        {"not a bitmap", 0, 'X' | ('M' << 8), "does not start with BM"},
        {"rows right after the header", 10, 54, "pixel data offset is 54, expected 1078"},
        {"a larger info header", 14, 108, "info header size is 108"},
        {"four bits per pixel", 28, 4, "bits per pixel is 4"},
        {"run-length compressed", 30, 1, "compression is 1"},
        {"a short colour table", 46, 16, "colour table holds 16 entries"},
        {"a top-down picture", 24, 0xFFFF, "not a bottom-up picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new copy for each case keeps earlier damage from causing the rejection.
        std::vector<std::uint8_t> bytes = good;
        bytes[c.at] = static_cast<std::uint8_t>(c.value & 0xFF);
        bytes[c.at + 1] = static_cast<std::uint8_t>(c.value >> 8);
        DecodedBitmap decoded;
        std::string error;
        EXPECT_FALSE(DecodeBitmapFile(bytes, decoded, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // The headers stay valid and only the length is wrong, 2037 bytes instead of 2038, so the
    // decoder has to compare the size with what the header calls for.
    std::vector<std::uint8_t> truncated(good.begin(), good.end() - 1);
    DecodedBitmap decoded;
    std::string error;
    EXPECT_FALSE(DecodeBitmapFile(truncated, decoded, error)) << "a file missing its last byte";
}

}  // namespace
