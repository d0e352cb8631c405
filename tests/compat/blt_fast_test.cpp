// BltFast: the copied rectangle, the checks that both rectangles fit, the source colour key, and presenting.
#include <gmock/gmock.h>

#include <string>

#include "tests/compat/compat_test_support.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using BltFastTest = CompatTest;

namespace {

// Source pixel (x, y) holds 100 + 10 * y + x; the target starts as all 7.
BYTE SourceValue(DWORD x, DWORD y)
{
    // Within the 6 x 4 source the values run from 100 at (0, 0) to 135 at (5, 3), with no two
    // alike and none equal to the untouched 7, so a pixel that lands in the wrong place shows up.
    return static_cast<BYTE>(100 + 10 * y + x);
}
constexpr BYTE untouched = 7;

} // namespace

// When wholeSource is set, from is ignored. x and y are DWORD because BltFast takes them unsigned,
// so a negative position arrives as a huge number and has to be refused as not fitting.
struct RectCase {
    const char* name;
    bool wholeSource; // a null source rectangle
    RECT from;
    DWORD x;
    DWORD y;
    HRESULT expected;
};

class BltFastRectTest : public CompatTest, public ::testing::WithParamInterface<RectCase> { };

// A copy that fits lands exactly at (x, y); one that does not fit is refused whole, never clipped.
TEST_P(BltFastRectTest, CopiesARectangleThatFitsAndRefusesOneThatDoesNot)
{
    const RectCase& c = GetParam();
    LPDIRECTDRAW2 directDraw = MakeDirectDraw();
    LPDIRECTDRAWSURFACE3 source = MakeOffscreen(directDraw, 6, 4);
    LPDIRECTDRAWSURFACE3 target = MakeOffscreen(directDraw, 10, 8);
    FillPixels(source, SourceValue);
    FillPixels(target, [](DWORD, DWORD) { return untouched; });
    // A null source rectangle means the whole 6 x 4 surface; from is filled in for that case too,
    // because the expected pixels below are worked out from it.
    RECT from = c.wholeSource ? RECT{0, 0, 6, 4} : c.from;
    EXPECT_EQ(target->BltFast(c.x, c.y, source, c.wholeSource ? nullptr : &from, DDBLTFAST_WAIT), c.expected);

    auto rows = ReadPixels(target);
    for (LONG ty = 0; ty < 8; ++ty) {
        for (LONG tx = 0; tx < 10; ++tx) {
            // Maps each target pixel back to the source pixel that would land on it. For
            // PartOfSourceInside, target (5, 2) maps to source (1, 1), which holds 111, while
            // target (4, 2) maps to column 0, left of the rectangle, and must stay 7.
            LONG sx = tx - static_cast<LONG>(c.x) + from.left;
            LONG sy = ty - static_cast<LONG>(c.y) + from.top;
            bool copied
                = c.expected == DD_OK && sx >= from.left && sx < from.right && sy >= from.top && sy < from.bottom;
            // SourceValue is consulted only for copied pixels, so coordinates outside the source
            // do no harm. In a refused case copied is false everywhere, which demands that the
            // whole target still reads 7.
            BYTE want = copied ? SourceValue(sx, sy) : untouched;
            ASSERT_EQ(rows[ty][tx], want) << "target pixel (" << tx << ", " << ty << ")";
        }
    }
}

// The cases sit on both sides of each limit: a 6 x 4 source on a 10 x 8 target fits at (4, 4),
// since 4 + 6 = 10 and 4 + 4 = 8, but at x = 5 or y = 5 it is one column or row too far. Empty and
// inverted source rectangles are refused as well, not treated as copies of nothing.
INSTANTIATE_TEST_SUITE_P(Rectangles, BltFastRectTest,
    ::testing::Values(RectCase{"WholeSourceAtOrigin", true, {}, 0, 0, DD_OK},
        RectCase{"WholeSourceInBottomRightCorner", true, {}, 4, 4, DD_OK},
        RectCase{"PartOfSourceInside", false, {1, 1, 4, 3}, 5, 2, DD_OK},
        RectCase{"OnePixel", false, {5, 3, 6, 4}, 9, 7, DD_OK},
        RectCase{"OneColumnPastTheRight", true, {}, 5, 0, DDERR_INVALIDRECT},
        RectCase{"OneRowPastTheBottom", true, {}, 0, 5, DDERR_INVALIDRECT},
        RectCase{"NegativeXAsTheProgramWouldPassIt", false, {0, 0, 3, 3}, static_cast<DWORD>(-1), 0, DDERR_INVALIDRECT},
        RectCase{"NegativeY", false, {0, 0, 3, 3}, 0, static_cast<DWORD>(-15), DDERR_INVALIDRECT},
        RectCase{"SourceRectPastItsRight", false, {4, 0, 7, 2}, 0, 0, DDERR_INVALIDRECT},
        RectCase{"SourceRectPastItsBottom", false, {0, 2, 3, 5}, 0, 0, DDERR_INVALIDRECT},
        RectCase{"SourceRectNegative", false, {-1, 0, 2, 2}, 0, 0, DDERR_INVALIDRECT},
        RectCase{"EmptySourceRect", false, {2, 2, 2, 3}, 0, 0, DDERR_INVALIDRECT},
        RectCase{"InvertedSourceRect", false, {3, 0, 1, 2}, 0, 0, DDERR_INVALIDRECT}),
    [](const auto& info) { return std::string(info.param.name); });

// keyFlags go to SetColorKey and bltFlags to BltFast, so a case can set a key on the source and
// then copy without asking for it.
struct KeyCase {
    const char* name;
    DWORD keyFlags;
    DDCOLORKEY key;
    DWORD bltFlags;
    std::vector<BYTE> expected; // the target row after copying source row 0 1 2 ... 9 over a row of 7s
};

class BltFastKeyTest : public CompatTest, public ::testing::WithParamInterface<KeyCase> { };

// Each source pixel holds its own column number, so a 7 in the expected row marks a skipped
// column. Column 7 is the exception: it reads 7 whether it was copied or not.
TEST_P(BltFastKeyTest, SkipsSourcePixelsInTheKeyOnlyWhenAsked)
{
    LPDIRECTDRAW2 directDraw = MakeDirectDraw();
    LPDIRECTDRAWSURFACE3 source = MakeOffscreen(directDraw, 10, 1);
    LPDIRECTDRAWSURFACE3 target = MakeOffscreen(directDraw, 10, 1);
    FillPixels(source, [](DWORD x, DWORD) { return x; });
    FillPixels(target, [](DWORD, DWORD) { return untouched; });
    DDCOLORKEY key = GetParam().key;
    ASSERT_EQ(source->SetColorKey(GetParam().keyFlags, &key), DD_OK);
    EXPECT_EQ(target->BltFast(0, 0, source, nullptr, GetParam().bltFlags), DD_OK);
    EXPECT_THAT(ReadPixels(target), ElementsAre(GetParam().expected));
}

// With DDCKEY_COLORSPACE the key {2, 5} skips 2, 3, 4 and 5, both ends included; without that flag
// the high value is ignored and only 2 is skipped. Index 0 has a case of its own, so that a zero
// key is not mistaken for no key.
INSTANTIATE_TEST_SUITE_P(Keys, BltFastKeyTest,
    ::testing::Values(KeyCase{"OneIndex", DDCKEY_SRCBLT, {4, 4}, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT,
                          {0, 1, 2, 3, 7, 5, 6, 7, 8, 9}},
        KeyCase{
            "Range", DDCKEY_SRCBLT | DDCKEY_COLORSPACE, {2, 5}, DDBLTFAST_SRCCOLORKEY, {0, 1, 7, 7, 7, 7, 6, 7, 8, 9}},
        KeyCase{"HighValueIgnoredWithoutColourSpace", DDCKEY_SRCBLT, {2, 5}, DDBLTFAST_SRCCOLORKEY,
            {0, 1, 7, 3, 4, 5, 6, 7, 8, 9}},
        KeyCase{"KeyIndexZero", DDCKEY_SRCBLT, {0, 0}, DDBLTFAST_SRCCOLORKEY, {7, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        KeyCase{"KeySetButNotAsked", DDCKEY_SRCBLT, {4, 4}, DDBLTFAST_NOCOLORKEY | DDBLTFAST_WAIT,
            {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}),
    [](const auto& info) { return std::string(info.param.name); });

// Walks one source through three states: no key yet, a key set, and the key taken away again by a
// null pointer. The last copy must fail like the first, which shows that the old key is not
// remembered.
TEST_F(BltFastTest, KeyedCopyNeedsAKeyOnTheSource)
{
    LPDIRECTDRAW2 directDraw = MakeDirectDraw();
    LPDIRECTDRAWSURFACE3 source = MakeOffscreen(directDraw, 4, 4);
    LPDIRECTDRAWSURFACE3 target = MakeOffscreen(directDraw, 4, 4);
    EXPECT_EQ(target->BltFast(0, 0, source, nullptr, DDBLTFAST_SRCCOLORKEY), DDERR_COLORKEYNOTSET);
    DDCOLORKEY key = {1, 1};
    ASSERT_EQ(source->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    EXPECT_EQ(target->BltFast(0, 0, source, nullptr, DDBLTFAST_SRCCOLORKEY), DD_OK);
    ASSERT_EQ(source->SetColorKey(DDCKEY_SRCBLT, nullptr), DD_OK);
    EXPECT_EQ(target->BltFast(0, 0, source, nullptr, DDBLTFAST_SRCCOLORKEY), DDERR_COLORKEYNOTSET);
}

// Each call has a single fault. The first passes a valid source with a flag that is not accepted,
// the second an accepted flag with a null source, so each refusal can be traced to its own cause.
TEST_F(BltFastTest, RefusesUnofferedFlagsAndAMissingSource)
{
    LPDIRECTDRAW2 directDraw = MakeDirectDraw();
    LPDIRECTDRAWSURFACE3 source = MakeOffscreen(directDraw, 4, 4);
    LPDIRECTDRAWSURFACE3 target = MakeOffscreen(directDraw, 4, 4);
    constexpr DWORD destinationKey = 0x2;
    EXPECT_EQ(target->BltFast(0, 0, source, nullptr, destinationKey), DDERR_INVALIDPARAMS);
    EXPECT_EQ(target->BltFast(0, 0, nullptr, nullptr, DDBLTFAST_WAIT), DDERR_INVALIDPARAMS);
}

// Locks one surface at a time, so either lock alone must be enough to refuse the copy.
// DDBLTFAST_WAIT does not make the call wait for the lock here, which matters because the same
// thread would have to release it. The final copy shows that unlocking clears the busy state.
TEST_F(BltFastTest, ALockedSourceOrTargetIsBusy)
{
    LPDIRECTDRAW2 directDraw = MakeDirectDraw();
    LPDIRECTDRAWSURFACE3 source = MakeOffscreen(directDraw, 4, 4);
    LPDIRECTDRAWSURFACE3 target = MakeOffscreen(directDraw, 4, 4);
    for (LPDIRECTDRAWSURFACE3 locked : {source, target}) {
        LockWhole(locked);
        EXPECT_EQ(target->BltFast(0, 0, source, nullptr, DDBLTFAST_WAIT), DDERR_SURFACEBUSY);
        locked->Unlock(nullptr);
    }
    EXPECT_EQ(target->BltFast(0, 0, source, nullptr, DDBLTFAST_WAIT), DD_OK);
}

// Within one surface, overlapping rectangles copy as if the source were read before anything is written.
TEST_F(BltFastTest, OverlappingCopyWithinOneSurfaceReadsTheSourceFirst)
{
    LPDIRECTDRAW2 directDraw = MakeDirectDraw();
    LPDIRECTDRAWSURFACE3 surface = MakeOffscreen(directDraw, 6, 2);
    FillPixels(surface, [](DWORD x, DWORD y) { return 10 * y + x; });
    // Columns 0 to 3 land on columns 1 to 4, so columns 0 and 5 keep their values. A plain
    // left-to-right copy in place would read what it had just written and spread the 0 of column 0
    // across the row.
    RECT from = {0, 0, 4, 2};
    ASSERT_EQ(surface->BltFast(1, 0, surface, &from, 0), DD_OK);
    EXPECT_THAT(ReadPixels(surface), ElementsAre(ElementsAre(0, 0, 1, 2, 3, 5), ElementsAre(10, 10, 11, 12, 13, 15)));
}

namespace {

using Pixels = std::vector<std::vector<BYTE>>;

// What a copy of `from` onto (x, y) makes of `target`, pixel by pixel from the definition; `source` and `target` are
// the pictures before the copy, so a copy within one surface reads its source whole first.
Pixels Copied(const Pixels& source, Pixels target, RECT from, int x, int y, bool keyed, DWORD low, DWORD high)
{
    // The target is taken by value, so the caller's picture stays as it was and the changed copy
    // is returned. The rectangle must fit both pictures, because the indices are not checked here.
    for (LONG row = from.top; row < from.bottom; ++row) {
        for (LONG column = from.left; column < from.right; ++column) {
            const BYTE value = source[row][column];
            // Both ends of the range are kept out. With low 9 and high 4 every value is either
            // below 9 or above 4, so nothing is skipped, as the HighBelowLow case expects.
            if (!keyed || value < low || value > high)
                target[y + row - from.top][x + column - from.left] = value;
        }
    }
    return target;
}

} // namespace

struct RangeCase {
    const char* name;
    DDCOLORKEY key; // set with DDCKEY_COLORSPACE
};

class BltFastRangeTest : public CompatTest, public ::testing::WithParamInterface<RangeCase> { };

// Every index against every width around the vector widths: a range's ends are kept out, indices past 255 match no
// pixel, and a range whose high end lies below its low end keys nothing.
TEST_P(BltFastRangeTest, KeysExactlyTheIndicesInTheRangeAtEveryWidth)
{
    LPDIRECTDRAW2 directDraw = MakeDirectDraw();
    const DDCOLORKEY key = GetParam().key;
    // The widths lie just below, at and just above 16, 32 and 64, where a copy done in blocks
    // passes from whole blocks to leftover pixels; 1 and 7 are narrower than any of those blocks.
    for (DWORD width : {1u, 7u, 15u, 16u, 17u, 31u, 32u, 33u, 63u, 64u, 65u, 97u, 256u, 300u}) {
        SCOPED_TRACE(width);
        LPDIRECTDRAWSURFACE3 source = MakeOffscreen(directDraw, width, 2);
        LPDIRECTDRAWSURFACE3 target = MakeOffscreen(directDraw, width, 2);
        // Stepping by 7, which shares no factor with 256, makes a row of 256 pixels hold every
        // index once. The 131 shifts the second row, so the two rows meet the key in different
        // columns.
        FillPixels(source, [](DWORD x, DWORD y) { return (x * 7 + y * 131 + 3) % 256; });
        FillPixels(target, [](DWORD x, DWORD y) { return (x + y) % 5; });
        // SetColorKey takes a pointer to a non-const key, so it gets a fresh copy for each width.
        DDCOLORKEY set = key;
        ASSERT_EQ(source->SetColorKey(DDCKEY_SRCBLT | DDCKEY_COLORSPACE, &set), DD_OK);
        const Pixels before = ReadPixels(target);
        ASSERT_EQ(target->BltFast(0, 0, source, nullptr, DDBLTFAST_SRCCOLORKEY), DD_OK);
        const RECT whole = {0, 0, static_cast<LONG>(width), 2};
        // The expectation starts from the target as it was before the copy, so skipped pixels have
        // to show the old background and not merely some other value.
        EXPECT_EQ(ReadPixels(target), Copied(ReadPixels(source), before, whole, 0, 0, true,
                                          key.dwColorSpaceLowValue, key.dwColorSpaceHighValue));
        source->Release();
        target->Release();
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, BltFastRangeTest,
    ::testing::Values(RangeCase{"LowEnd", {0, 3}}, RangeCase{"HighEnd", {250, 255}}, RangeCase{"Middle", {100, 180}},
        RangeCase{"Everything", {0, 255}}, RangeCase{"HighPast255", {200, 1000}}, RangeCase{"LowPast255", {256, 300}},
        RangeCase{"HighBelowLow", {9, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

// dx and dy are the target's offset from the source rectangle. They must stay within 3 columns and
// 2 rows either way, the margins the test leaves around that rectangle, or the copy would not fit
// and would be refused.
struct OverlapCase {
    const char* name;
    int dx;
    int dy;
    bool keyed;
};

class BltFastOverlapTest : public CompatTest, public ::testing::WithParamInterface<OverlapCase> { };

// Within one surface the copy reads its source whole before writing, whichever way the target lies from it; rows
// wider than a vector show a copy that reads its own output.
TEST_P(BltFastOverlapTest, CopyWithinOneSurfaceReadsTheSourceFirst)
{
    constexpr LONG width = 70;
    constexpr LONG height = 9;
    LPDIRECTDRAW2 directDraw = MakeDirectDraw();
    LPDIRECTDRAWSURFACE3 surface = MakeOffscreen(directDraw, width, height);
    // The pattern puts pixels both inside and outside the key range 40 to 60 into the copied area:
    // in row 2, column 3 gives 67 and is copied, while column 61 gives 241 - 200 = 41 and is
    // skipped in the keyed cases.
    FillPixels(surface, [](DWORD x, DWORD y) { return (x * 3 + y * 29) % 200; });
    constexpr DWORD low = 40;
    constexpr DWORD high = 60;
    DDCOLORKEY key = {low, high};
    // The key is set for the unkeyed cases too, where a copy without DDBLTFAST_SRCCOLORKEY has to
    // ignore it.
    ASSERT_EQ(surface->SetColorKey(DDCKEY_SRCBLT | DDCKEY_COLORSPACE, &key), DD_OK);
    const OverlapCase& c = GetParam();
    // Covers columns 3 to 66 and rows 2 to 6. Shifted by dx = 3 it ends at column 69, the last
    // one; shifted by dy = -2 it starts at row 0.
    const RECT from = {3, 2, width - 3, height - 2};
    const int x = from.left + c.dx;
    const int y = from.top + c.dy;
    const Pixels before = ReadPixels(surface);
    RECT rect = from;
    ASSERT_EQ(surface->BltFast(x, y, surface, &rect, c.keyed ? DDBLTFAST_SRCCOLORKEY : 0), DD_OK);
    EXPECT_EQ(ReadPixels(surface), Copied(before, before, from, x, y, c.keyed, low, high));
}

INSTANTIATE_TEST_SUITE_P(Directions, BltFastOverlapTest,
    ::testing::Values(OverlapCase{"Right", 2, 0, false}, OverlapCase{"Left", -3, 0, false},
        OverlapCase{"Down", 0, 1, false}, OverlapCase{"Up", 0, -2, false}, OverlapCase{"DownRight", 1, 2, false},
        OverlapCase{"UpLeft", -2, -1, false}, OverlapCase{"DownLeft", -1, 1, false},
        OverlapCase{"UpRight", 3, -2, false}, OverlapCase{"OntoItself", 0, 0, false},
        OverlapCase{"KeyedRight", 2, 0, true}, OverlapCase{"KeyedLeft", -3, 0, true},
        OverlapCase{"KeyedDown", 0, 1, true}, OverlapCase{"KeyedUp", 0, -2, true},
        OverlapCase{"KeyedDownRight", 1, 2, true}, OverlapCase{"KeyedUpLeft", -2, -1, true},
        OverlapCase{"KeyedDownLeft", -1, 1, true}, OverlapCase{"KeyedUpRight", 3, -2, true},
        OverlapCase{"KeyedOntoItself", 0, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Holds copies of a frame's pixels and palette, so the first frame can still be compared after the
// second has been presented.
struct Shown {
    std::uint32_t number;
    std::vector<std::vector<BYTE>> rows;
    std::vector<PALETTEENTRY> palette;
};

// Copies onto the primary surface are what the screen shows, through the primary surface's palette.
TEST_F(BltFastTest, CopyOntoThePrimarySurfaceIsPresentedWithItsPalette)
{
    std::vector<Shown> shown;
    compat::SetPresentHook([&shown](const compat::Frame& frame) {
        Shown s{frame.number, {}, std::vector<PALETTEENTRY>(frame.palette, frame.palette + 256)};
        // A failed ASSERT in this lambda leaves only the lambda. The frame is then not added to
        // shown, and the size check further down stops the test.
        ASSERT_EQ(frame.width, 640);
        ASSERT_EQ(frame.height, 480);
        for (int y = 0; y < frame.height; ++y) {
            // Rows start pitch bytes apart, but only width bytes of each are kept, so any padding
            // stays out of the comparison.
            s.rows.emplace_back(frame.pixels + y * frame.pitch, frame.pixels + y * frame.pitch + frame.width);
        }
        shown.push_back(std::move(s));
    });
    LPDIRECTDRAW2 directDraw = OpenDisplay();
    LPDIRECTDRAWSURFACE3 screen = MakePrimary(directDraw);
    DDSCAPS caps = {DDSCAPS_BACKBUFFER};
    LPDIRECTDRAWSURFACE3 backBuffer = nullptr;
    ASSERT_EQ(screen->GetAttachedSurface(&caps, &backBuffer), DD_OK);
    LPDIRECTDRAWSURFACE3 picture = MakeOffscreen(directDraw, 640, 480);
    FillPixels(picture, [](DWORD x, DWORD y) { return (x * 3 + y * 5) % 251; });

    ASSERT_EQ(backBuffer->BltFast(0, 0, picture, nullptr, DDBLTFAST_WAIT), DD_OK);
    EXPECT_THAT(shown, IsEmpty()) << "a copy onto the back buffer is not shown";
    ASSERT_EQ(screen->BltFast(0, 0, backBuffer, nullptr, DDBLTFAST_WAIT), DD_OK);
    // The palette is attached between the two copies onto the screen, so the first frame is shown
    // without one and the second with it. Two frames in total also means that SetPalette presents
    // nothing by itself.
    LPDIRECTDRAWPALETTE palette = MakePalette(directDraw);
    ASSERT_EQ(screen->SetPalette(palette), DD_OK);
    RECT corner = {0, 0, 2, 1};
    // Two pixels are enough to present a whole frame. They replace 42 and 45 in the bottom right
    // corner with the picture's first two values, 0 and 3, so the change is visible in the second
    // frame.
    ASSERT_EQ(screen->BltFast(638, 479, picture, &corner, DDBLTFAST_WAIT), DD_OK);

    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].number, 0u);
    EXPECT_EQ(shown[1].number, 1u);
    EXPECT_EQ(shown[0].rows, ReadPixels(picture));
    EXPECT_EQ(shown[0].palette[200].peRed, 0) << "without a palette the screen shows black";
    EXPECT_EQ(shown[1].rows[479][638], 0);
    EXPECT_EQ(shown[1].rows[479][639], 3);
    // MakePalette gives entry 200 the colour (200, 55, 100).
    EXPECT_EQ(shown[1].palette[200].peRed, 200);
    EXPECT_EQ(shown[1].palette[200].peGreen, 55);
    EXPECT_EQ(compat::FramesPresented(), 2u);
}

// The copy onto the primary surface succeeds in all three phases, but it is presented only in the
// middle one, between SetDisplayMode and the release of the DirectDraw object. The count of 1
// after the second copy also shows that setting the mode presents nothing by itself.
TEST_F(BltFastTest, NothingIsPresentedWhileTheDisplayIsNotTaken)
{
    int presents = 0;
    compat::SetPresentHook([&presents](const compat::Frame&) { ++presents; });
    LPDIRECTDRAW2 directDraw = MakeDirectDraw();
    LPDIRECTDRAWSURFACE3 screen = MakePrimary(directDraw);
    LPDIRECTDRAWSURFACE3 picture = MakeOffscreen(directDraw, 640, 480);
    EXPECT_EQ(screen->BltFast(0, 0, picture, nullptr, 0), DD_OK);
    EXPECT_EQ(presents, 0);
    ASSERT_EQ(directDraw->SetDisplayMode(640, 480, 8, 0, 0), DD_OK);
    EXPECT_EQ(screen->BltFast(0, 0, picture, nullptr, 0), DD_OK);
    EXPECT_EQ(presents, 1);
    directDraw->Release();
    EXPECT_EQ(screen->BltFast(0, 0, picture, nullptr, 0), DD_OK);
    EXPECT_EQ(presents, 1);
}
