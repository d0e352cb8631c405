// The loaders: surfaces sized from the picture, rows turned upright, the palette from the colour table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compat/memory_backend.h"
#include "platform/bitmap_loaders.h"
#include "tests/compat/compat_test_support.h"
#include "tests/program/fixture_bitmaps.h"
#include "tests/program/isolated_run.h"

namespace {

// Index from column and row, so that a misplaced row or column shows.
BYTE Pattern(int x, int y) { return static_cast<BYTE>((x * 7 + y * 3) % 251 + 1); }

}  // namespace

// Pattern fills the padding bytes as well, so the two extra columns of a 30-wide picture have
// known values to compare. The resource is stored as PICTURE but asked for in lower case.
TEST(LoadBitmapSurface, SizesTheSurfaceFromTheStoredRows)
{
    struct Case {
        int width;
        int height;
        DWORD surfaceWidth;
        DWORD surfaceHeight;
    };
    // Stored rows are the width rounded up to 4 bytes, and the surface is that length by the
    // height, capped at 640 by 480.
    const Case cases[] = {
        {30, 30, 32, 30},     // the row padding becomes two more columns
        {32, 30, 32, 30},
        {640, 480, 640, 480},
        {8, 500, 8, 480},     // only the bottom 480 rows are kept
        {650, 4, 640, 4},     // rows read at their stored length of 652, the columns past 640 left out
        {641, 481, 640, 480}, // both clamps at once, with a stored row of 644
    };
    for (const Case& c : cases) {
        RunIsolated([c] {
            compat::Reset();
            compat::SetResources({{"PICTURE", PackedBitmap(c.width, c.height, Pattern)}});
            LPDIRECTDRAW2 directDraw = MakeDirectDraw();
            LPDIRECTDRAWSURFACE3 surface = LoadBitmapSurface(directDraw, "picture");
            ASSERT_NE(surface, nullptr) << c.width << "x" << c.height;
            const std::vector<std::vector<BYTE>> rows = ReadPixels(surface);
            ASSERT_EQ(rows.size(), c.surfaceHeight);
            ASSERT_EQ(rows[0].size(), c.surfaceWidth);
            // Rows lost to the height cap come off the top: with 500 rows stored, 20 are skipped
            // and surface row 0 must equal picture row 20. Without a cap this is 0.
            const int skipped = c.height - static_cast<int>(rows.size());
            for (std::size_t y = 0; y < rows.size(); ++y)
                for (std::size_t x = 0; x < rows[y].size(); ++x)
                    ASSERT_EQ(rows[y][x], Pattern(x, y + skipped))
                        << c.width << "x" << c.height << " at (" << x << ", " << y << ")";
            surface->Release();
            directDraw->Release();
            EXPECT_TRUE(compat::LiveObjects().empty());
        });
    }
}

TEST(LoadBitmapSurface, FindsNamesRegardlessOfCase)
{
    RunIsolated([] {
        compat::Reset();
        compat::SetResources({{"ZUDE_SPHERE", PackedBitmap(30, 30, Pattern)}});
        LPDIRECTDRAW2 directDraw = MakeDirectDraw();
        LPDIRECTDRAWSURFACE3 surface = LoadBitmapSurface(directDraw, "zude_sphere");
        EXPECT_NE(surface, nullptr);
        EXPECT_TRUE(compat::Journal().messageBoxes.empty());
        // EXPECT_NE lets the test go on after a null surface, so the release needs its own guard.
        if (surface)
            surface->Release();
        directDraw->Release();
    });
}

TEST(Loaders, AMissingResourceFailsTheStartUpAndLeavesNothing)
{
    RunIsolated([] {
        compat::Reset();
        // The one stored name is a prefix of both names asked for, so a lookup that accepted
        // partial matches would fail here.
        compat::SetResources({{"ZUDE", PackedBitmap(4, 4, Pattern)}});
        LPDIRECTDRAW2 directDraw = MakeDirectDraw();
        EXPECT_EQ(LoadBitmapSurface(directDraw, "zude_sphere"), nullptr);
        EXPECT_EQ(LoadBitmapPalette(directDraw, "zude_palette"), nullptr);
        directDraw->Release();
        EXPECT_EQ(compat::Journal().messageBoxes.size(), 2u) << "each failure tells the user";
        EXPECT_TRUE(compat::LiveObjects().empty());
    });
}

// A damaged resource is refused whole: nothing is read beyond its bytes (the sanitizers would say so), start-up fails
// the usual way, and nothing is left behind.
TEST(Loaders, RefuseAResourceShorterThanItsHeaderSays)
{
    // The intact resource is 40 + 1024 + 32 * 30 = 2024 bytes; every case below is a shortened or
    // altered copy of it.
    const std::vector<BYTE> whole = PackedBitmap(30, 30, Pattern);
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        bool paletteLoads;
    };
    // The size must not exceed that of the whole resource, or the end iterator would run past it.
    const auto cut = [&whole](std::size_t size) { return std::vector<BYTE>(whole.begin(), whole.begin() + size); };
    // Overwrites just the width and height fields, at offsets 4 and 8, so the header disagrees
    // with the unchanged 2024 bytes.
    const auto withSize = [&whole](LONG width, LONG height) {
        std::vector<BYTE> bytes = whole;
        std::memcpy(bytes.data() + 4, &width, sizeof width);
        std::memcpy(bytes.data() + 8, &height, sizeof height);
        return bytes;
    };
    // The palette needs only the first 1064 bytes, whatever the dimensions say. One row more would
    // take 2056 bytes, and width 33 means rows of 36, so 2144. Adding 3 to 2^31 - 1 overflows a
    // signed 32-bit integer, and 4 * (2^31 - 1) wraps to -4 in 32 bits. No columns, or -30 rows,
    // give a total below 2024, so a length comparison alone would let them through.
    const Case cases[] = {
        {"part of the header", cut(20), false},
        {"the header alone", cut(40), false},
        {"half the colour table", cut(40 + 512), false},
        {"the colour table without rows", cut(1064), true},
        {"all but the last byte of the rows", cut(whole.size() - 1), true},
        {"a header that claims a row more", withSize(30, 31), true},
        {"a header that claims wider rows", withSize(33, 30), true},
        {"a header that claims 2^31 - 1 columns", withSize(0x7FFFFFFF, 1), true},
        {"a header that claims 2^31 - 1 rows", withSize(4, 0x7FFFFFFF), true},
        {"no columns", withSize(0, 30), true},
        {"a negative height", withSize(30, -30), true},
    };
    for (const Case& c : cases) {
        RunIsolated([&c] {
            compat::Reset();
            compat::SetResources({{"PICTURE", c.bytes}});
            LPDIRECTDRAW2 directDraw = MakeDirectDraw();
            EXPECT_EQ(LoadBitmapSurface(directDraw, "picture"), nullptr) << c.what;
            // Counted before the palette is tried, because a palette failure shows a message box
            // of its own.
            EXPECT_EQ(compat::Journal().messageBoxes.size(), 1u) << c.what;
            LPDIRECTDRAWPALETTE palette = LoadBitmapPalette(directDraw, "picture");
            EXPECT_EQ(palette != nullptr, c.paletteLoads) << c.what;
            if (palette)
                palette->Release();
            directDraw->Release();
            EXPECT_TRUE(compat::LiveObjects().empty()) << c.what;
        });
    }
}

// The table stores blue, green, red, and the three ramps differ so that swapped channels show:
// entry 200 is stored as 200, 55, 100 and must come back as red 100, green 55, blue 200.
TEST(LoadBitmapPalette, TakesTheColourTableAsRedGreenBlue)
{
    RunIsolated([] {
        compat::Reset();
        compat::SetResources({{"ZUDE", PackedBitmap(4, 4, Pattern)}});
        LPDIRECTDRAW2 directDraw = MakeDirectDraw();
        LPDIRECTDRAWPALETTE palette = LoadBitmapPalette(directDraw, "zude");
        ASSERT_NE(palette, nullptr);
        PALETTEENTRY entries[256];
        // Stops here on failure, since the entries are uninitialised until this call fills them.
        ASSERT_EQ(palette->GetEntries(0, 0, 256, entries), DD_OK);
        for (int i = 0; i < 256; ++i) {
            EXPECT_EQ(entries[i].peRed, i / 2) << "entry " << i;
            EXPECT_EQ(entries[i].peGreen, 255 - i) << "entry " << i;
            EXPECT_EQ(entries[i].peBlue, i) << "entry " << i;
            // The fixture leaves the fourth byte of each colour at 0, so these flags have to come
            // from the loader.
            EXPECT_EQ(entries[i].peFlags, PC_RESERVED | PC_NOCOLLAPSE) << "entry " << i;
        }
        palette->Release();
        directDraw->Release();
    });
}
