// The presenter's conversion: after every update the ARGB picture is the 8-bit picture through its palette, and the
// rows and columns reported are exactly those that changed, or all after a palette change.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "compat/sdl/present/present_conversion.h"

namespace {

constexpr int width = 40;
constexpr int height = 12;
// Eight bytes longer than a row is wide, so code that takes the width for the pitch reads the
// wrong pixels.
constexpr LONG pitch = 48;

struct Step {
    const char* what;
    std::vector<std::array<int, 3>> writes; // x, y, index; -1 for x writes into the padding past the row
    int palette; // which of two palettes
    bool invalidate;
    // The first row is included and the last is not: a change in row 3 alone is 3 to 4, and no
    // change is 0 to 0.
    int first; // rows reported
    int last;
};

PALETTEENTRY Entry(int palette, int i)
{
    // Red is the index itself, so no two entries of a palette are equal, and the two palettes
    // differ only in blue: entry 200 has 50 in one and 150 in the other. The largest blue, 100 +
    // 63, still fits in a BYTE.
    return { static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(palette * 100 + i / 4), 0 };
}

TEST(PresentConversion, KeepsTheWholePictureAndReportsTheChangedRows)
{
    // The order matters, as each step starts from the picture and palette the one before left.
    // Writing 200 at (5, 3) counts as a change the first time, when the pixel holds 86, and not
    // the second.
    const std::vector<Step> steps = {
        { "first picture", {}, 0, false, 0, height },
        { "nothing changed", {}, 0, false, 0, 0 },
        { "one pixel", { { 5, 3, 200 } }, 0, false, 3, 4 },
        { "first and last columns of two rows", { { 0, 2, 9 }, { width - 1, 9, 8 } }, 0, false, 2, 10 },
        { "same value written again", { { 5, 3, 200 } }, 0, false, 0, 0 },
        { "padding only", { { -1, 6, 77 } }, 0, false, 0, 0 },
        { "palette changed", {}, 1, false, 0, height },
        { "palette changed back with a pixel", { { 17, 11, 1 } }, 0, false, 0, height },
        { "display started over", {}, 0, true, 0, height },
        { "last row only", { { 20, height - 1, 254 } }, 0, false, height - 1, height },
    };
    std::vector<BYTE> picture(pitch * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < pitch; ++x)
            picture[y * pitch + x] = static_cast<BYTE>((x * 13 + y * 7) % 256);
    }
    PALETTEENTRY palettes[2][256];
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < 256; ++i)
            palettes[p][i] = Entry(p, i);
    }
    sdl::PresentConversion conversion(width, height);
    // No step uses this palette, so the first picture counts as a palette change and is expected
    // whole.
    int lastPalette = -1;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const std::vector<BYTE> before = picture;
        // A negative x lands in column 42, past the 40 that are shown.
        for (const auto& [x, y, index] : step.writes)
            picture[y * pitch + (x < 0 ? width + 2 : x)] = static_cast<BYTE>(index);
        // This must come before Update; nothing else differs in that step, and without it no rows
        // would be reported.
        if (step.invalidate)
            conversion.Invalidate();
        const sdl::RowSpan rows = conversion.Update(picture.data(), pitch, palettes[step.palette]);
        EXPECT_EQ(rows.first, step.first);
        EXPECT_EQ(rows.last, step.last);
        EXPECT_EQ(conversion.Pitch(), width * 4);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const PALETTEENTRY& e = palettes[step.palette][picture[y * pitch + x]];
                const std::uint32_t expected = 0xFF000000u | e.peRed << 16 | e.peGreen << 8 | e.peBlue;
                // Every row is compared, reported or not, so a change that was converted but not
                // reported, or the reverse, is noticed.
                ASSERT_EQ(conversion.Row(y)[x], expected) << "at " << x << ", " << y;
            }
        }
        // The columns reported for each row run from its first changed pixel to its last, or across it all.
        const bool whole = step.invalidate || step.palette != lastPalette;
        lastPalette = step.palette;
        for (int y = 0; y < height; ++y) {
            // Without a whole change the span starts out inside out, from 40 to 0, so that the
            // first differing pixel sets both ends. A single change in column 39 gives 39 to 40.
            int first = whole ? 0 : width;
            int last = whole ? width : 0;
            for (int x = 0; x < width && !whole; ++x) {
                if (picture[y * pitch + x] != before[y * pitch + x]) {
                    first = std::min(first, x);
                    last = x + 1;
                }
            }
            const sdl::ColumnSpan columns = conversion.Changed(y);
            // A changed pixel makes last at least 1, so 0 means an untouched row. Its span only
            // has to be empty; where it lies is left open.
            if (last == 0) {
                EXPECT_EQ(columns.first, columns.last) << "row " << y;
            } else {
                EXPECT_EQ(columns.first, first) << "row " << y;
                EXPECT_EQ(columns.last, last) << "row " << y;
            }
        }
    }
}

} // namespace
