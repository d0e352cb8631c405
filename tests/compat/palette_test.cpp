// Palettes: creation from 256 entries, reading and writing entry ranges, and attaching to a surface.
#include <gmock/gmock.h>

#include <string>

#include "tests/compat/compat_test_support.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using PaletteTest = CompatTest;

// PALETTEENTRY has no comparison operator, so the fields are compared one by one. The flags count
// too, as the tests check that they are kept along with the colour.
static bool SameEntry(const PALETTEENTRY& a, const PALETTEENTRY& b)
{
    return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue && a.peFlags == b.peFlags;
}

TEST_F(PaletteTest, KeepsItsOwnCopyOfTheEntriesItWasMadeWith)
{
    LPDIRECTDRAW2 directDraw = MakeDirectDraw();
    PALETTEENTRY entries[256] = {};
    entries[9] = {1, 2, 3, PC_RESERVED | PC_NOCOLLAPSE};
    LPDIRECTDRAWPALETTE palette = nullptr;
    ASSERT_EQ(directDraw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, nullptr), DD_OK);
    // Clears the caller's array after the palette is made. A palette that had kept the pointer
    // would now read zeros at entry 9 instead of 1, 2, 3.
    entries[9] = {};
    PALETTEENTRY read[256];
    ASSERT_EQ(palette->GetEntries(0, 0, 256, read), DD_OK);
    EXPECT_TRUE(SameEntry(read[9], PALETTEENTRY{1, 2, 3, PC_RESERVED | PC_NOCOLLAPSE}));
    EXPECT_TRUE(SameEntry(read[10], PALETTEENTRY{}));
}

TEST_F(PaletteTest, OnlyEightBitPalettesWithEntriesAreMade)
{
    LPDIRECTDRAW2 directDraw = MakeDirectDraw();
    PALETTEENTRY entries[256] = {};
    LPDIRECTDRAWPALETTE palette = nullptr;
    // The first call lacks DDPCAPS_8BIT and the second has no entries. Both must be refused
    // without setting the pointer or leaving an object in the live list.
    EXPECT_EQ(directDraw->CreatePalette(DDPCAPS_ALLOW256, entries, &palette, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(directDraw->CreatePalette(DDPCAPS_8BIT, nullptr, &palette, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(palette, nullptr);
    EXPECT_THAT(compat::LiveObjects(), ElementsAre("DirectDraw"));
}

// One range with the result that both SetEntries and GetEntries must give for it.
struct RangeCase {
    DWORD flags;
    DWORD first;
    DWORD count;
    HRESULT expected;
};

class PaletteRangeTest : public CompatTest, public ::testing::WithParamInterface<RangeCase> { };

// SetEntries writes exactly the range given, and GetEntries reads it back; a range past entry 255 is refused whole.
TEST_P(PaletteRangeTest, WritesAndReadsExactlyTheRangeGiven)
{
    const RangeCase& c = GetParam();
    LPDIRECTDRAWPALETTE palette = MakePalette(MakeDirectDraw());
    // The palette's contents before the write, against which each entry outside the range is
    // compared afterwards.
    PALETTEENTRY before[256];
    ASSERT_EQ(palette->GetEntries(0, 0, 256, before), DD_OK);
    PALETTEENTRY written[256];
    // Every element gets the same value, so written[0] can stand for any of them in the checks
    // below.
    for (auto& e : written)
        e = {9, 9, 9, PC_RESERVED};
    EXPECT_EQ(palette->SetEntries(c.flags, c.first, c.count, written), c.expected);
    PALETTEENTRY read[256];
    // A filler that differs from the written value, so that a refused GetEntries can be seen to
    // have left the array alone.
    for (auto& e : read)
        e = {1, 1, 1, 1};
    // The arrays hold 256 entries, so a count of 257 has to be refused before anything is copied.
    EXPECT_EQ(palette->GetEntries(c.flags, c.first, c.count, read), c.expected);

    PALETTEENTRY after[256];
    ASSERT_EQ(palette->GetEntries(0, 0, 256, after), DD_OK);
    for (DWORD i = 0; i < 256; ++i) {
        // Subtracting after the test i >= first cannot go below zero, and it avoids the sum of
        // first and count. With first 10 and count 20, entry 29 gives 19 and is inside, while
        // entry 30 gives 20 and is outside.
        bool inRange = c.expected == DD_OK && i >= c.first && i - c.first < c.count;
        EXPECT_TRUE(SameEntry(after[i], inRange ? written[0] : before[i])) << "entry " << i;
        // The result is packed from the start of the array: read[0] holds entry c.first, not entry
        // 0.
        if (i < c.count) {
            EXPECT_TRUE(SameEntry(read[i], c.expected == DD_OK ? written[0] : PALETTEENTRY{1, 1, 1, 1}))
                << "read " << i;
        }
    }
}

// The cases sit on the limits: 255 plus 1 just fits, 200 plus 57 is one too many. 0xFFFFFFFF plus
// 2 wraps to 1 in 32 bits, so a check on the bare sum would accept it. The last case has a good
// range but flags other than 0.
INSTANTIATE_TEST_SUITE_P(Ranges, PaletteRangeTest,
    ::testing::Values(RangeCase{0, 0, 256, DD_OK}, RangeCase{0, 255, 1, DD_OK}, RangeCase{0, 10, 20, DD_OK},
        RangeCase{0, 0, 257, DDERR_INVALIDPARAMS}, RangeCase{0, 256, 1, DDERR_INVALIDPARAMS},
        RangeCase{0, 200, 57, DDERR_INVALIDPARAMS}, RangeCase{0, 0xFFFFFFFF, 2, DDERR_INVALIDPARAMS},
        RangeCase{1, 0, 256, DDERR_INVALIDPARAMS}),
    [](const auto& info) {
        const RangeCase& c = info.param;
        return "Flags" + std::to_string(c.flags) + "From" + std::to_string(c.first) + "Count" + std::to_string(c.count);
    });

// SetPalette holds a reference: the palette outlives its own Release while attached, and goes with the surface.
TEST_F(PaletteTest, AttachedPaletteIsHeldByTheSurfaceAndReleasedWithIt)
{
    LPDIRECTDRAW2 directDraw = OpenDisplay();
    LPDIRECTDRAWSURFACE3 screen = MakePrimary(directDraw);
    LPDIRECTDRAWPALETTE palette = MakePalette(directDraw);
    ASSERT_EQ(screen->SetPalette(palette), DD_OK);
    // The count was 2, one for the test and one for the surface, so this Release leaves the
    // surface's reference.
    EXPECT_EQ(palette->Release(), 1u);
    EXPECT_THAT(compat::Journal().freed, IsEmpty());
    EXPECT_EQ(screen->Release(), 0u);
    EXPECT_THAT(compat::Journal().freed, ElementsAre("primary", "backbuffer", "palette #1"));
    directDraw->Release();
    EXPECT_THAT(compat::Journal().errors, IsEmpty());
}

TEST_F(PaletteTest, AttachingAnotherPaletteGivesUpTheFirst)
{
    LPDIRECTDRAW2 directDraw = OpenDisplay();
    LPDIRECTDRAWSURFACE3 screen = MakePrimary(directDraw);
    LPDIRECTDRAWPALETTE first = MakePalette(directDraw);
    LPDIRECTDRAWPALETTE second = MakePalette(directDraw);
    ASSERT_EQ(screen->SetPalette(first), DD_OK);
    // Replacing the palette drops the surface's reference to the first one, so the test's Release
    // is then the last.
    ASSERT_EQ(screen->SetPalette(second), DD_OK);
    EXPECT_EQ(first->Release(), 0u);
    // A null palette detaches the current one, which leaves the test's own reference as the only
    // one to the second palette.
    ASSERT_EQ(screen->SetPalette(nullptr), DD_OK);
    EXPECT_EQ(second->Release(), 0u);
    EXPECT_THAT(compat::Journal().freed, ElementsAre("palette #1", "palette #2"));
}

// The screen shows the palette as it is at each present, so a fade needs no new SetPalette.
TEST_F(PaletteTest, PresentShowsTheEntriesAsTheyAreThen)
{
    std::vector<PALETTEENTRY> shown;
    // The hook runs at each present and copies the entry, so shown keeps the colour as it was at
    // that moment.
    compat::SetPresentHook([&shown](const compat::Frame& frame) { shown.push_back(frame.palette[17]); });
    LPDIRECTDRAW2 directDraw = OpenDisplay();
    LPDIRECTDRAWSURFACE3 screen = MakePrimary(directDraw);
    LPDIRECTDRAWSURFACE3 picture = MakeOffscreen(directDraw, 640, 480);
    LPDIRECTDRAWPALETTE palette = MakePalette(directDraw);
    ASSERT_EQ(screen->SetPalette(palette), DD_OK);
    screen->BltFast(0, 0, picture, nullptr, 0);
    PALETTEENTRY dark = {0, 0, 0, PC_NOCOLLAPSE};
    // Writes entry 17 alone, straight into the attached palette and between the two presents. The
    // first frame must keep the old colour and the second must show the new one.
    ASSERT_EQ(palette->SetEntries(0, 17, 1, &dark), DD_OK);
    screen->BltFast(0, 0, picture, nullptr, 0);
    // Stops here if the number of presents is wrong, since the lines below index both elements.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(SameEntry(shown[0], PALETTEENTRY{17, 238, 8, PC_NOCOLLAPSE}));
    EXPECT_TRUE(SameEntry(shown[1], dark));
}
