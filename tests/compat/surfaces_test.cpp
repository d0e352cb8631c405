// Surface creation, locking, the pitch of each surface and the back buffer attached to the primary surface.
#include <gmock/gmock.h>

#include <set>
#include <string>

#include "tests/compat/compat_test_support.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using SurfacesTest = CompatTest;

// Code that steps rows by the width instead of the pitch must go wrong here: every pitch is wider than its rows,
// and no two surfaces share one.
TEST_F(SurfacesTest, LockGivesTheWholeSurfaceWithAPitchWiderThanItsRowsAndItsOwn)
{
    // The primary surface and its back buffer are expected to have the size of the display opened
    // here, 640 by 480.
    LPDIRECTDRAW2 directDraw = OpenDisplay();
    struct Made {
        LPDIRECTDRAWSURFACE3 surface;
        DWORD width;
        DWORD height;
    };
    LPDIRECTDRAWSURFACE3 screen = MakePrimary(directDraw);
    DDSCAPS caps = {DDSCAPS_BACKBUFFER};
    LPDIRECTDRAWSURFACE3 backBuffer = nullptr;
    ASSERT_EQ(screen->GetAttachedSurface(&caps, &backBuffer), DD_OK);
    std::vector<Made> made = {{screen, 640, 480}, {backBuffer, 640, 480}};
    // Two more surfaces of 640 by 480 join the two of the screen, so four surfaces of one size
    // must still get four different pitches. At 1 by 1 a pitch of 2 is the least that is wider
    // than the row.
    for (auto size : {std::pair<DWORD, DWORD>{640, 480}, {640, 480}, {32, 30}, {1, 1}}) {
        made.push_back({MakeOffscreen(directDraw, size.first, size.second), size.first, size.second});
    }
    std::set<LONG> pitches;
    for (const Made& m : made) {
        DDSURFACEDESC desc = LockWhole(m.surface);
        EXPECT_EQ(desc.dwWidth, m.width);
        EXPECT_EQ(desc.dwHeight, m.height);
        // lPitch is signed and the width is not, hence the cast. The pitch counts bytes, and at
        // one byte per pixel the width is the row's length in bytes.
        EXPECT_GT(desc.lPitch, static_cast<LONG>(m.width));
        EXPECT_NE(desc.lpSurface, nullptr);
        // The flags tell the caller which fields of the description hold values, so the lock has
        // to set all three.
        EXPECT_EQ(desc.dwFlags & (DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH), DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH);
        pitches.insert(desc.lPitch);
        // Unlock is given the pointer the lock returned; the other tests pass null, which is
        // accepted too.
        EXPECT_EQ(m.surface->Unlock(desc.lpSurface), DD_OK);
    }
    // Six surfaces were locked. The set drops duplicates, so a pitch shared by two of them would
    // leave five.
    EXPECT_EQ(pitches.size(), made.size());
}

TEST_F(SurfacesTest, PixelsWrittenThroughOneLockAreThereAtTheNext)
{
    LPDIRECTDRAW2 directDraw = MakeDirectDraw();
    LPDIRECTDRAWSURFACE3 surface = MakeOffscreen(directDraw, 5, 3);
    // The value encodes the position: column 3 of row 2 holds 23. With five columns no two pixels
    // are equal, so swapped coordinates or a row stored at the wrong offset would show, and the
    // largest value, 24, fits a byte.
    FillPixels(surface, [](DWORD x, DWORD y) { return 10 * y + x; });
    EXPECT_THAT(ReadPixels(surface),
        ElementsAre(ElementsAre(0, 1, 2, 3, 4), ElementsAre(10, 11, 12, 13, 14), ElementsAre(20, 21, 22, 23, 24)));
}

struct LockRectCase {
    const char* name;
    // Left, top, right, bottom, with right and bottom just outside the rectangle.
    RECT rect;
    HRESULT expected;
};

class LockRectTest : public CompatTest, public ::testing::WithParamInterface<LockRectCase> { };

// A rectangle lock points at the rectangle's top-left pixel, within the same rows as the whole surface.
TEST_P(LockRectTest, PointsAtTheCornerOfARectangleInsideTheSurface)
{
    LPDIRECTDRAW2 directDraw = MakeDirectDraw();
    LPDIRECTDRAWSURFACE3 surface = MakeOffscreen(directDraw, 8, 6);
    DDSURFACEDESC whole = LockWhole(surface);
    // Unlocked before the second lock, which would otherwise be refused with DDERR_SURFACEBUSY.
    // The pointer in whole is used afterwards for address arithmetic and not to reach pixels, so
    // the surface must keep its memory between locks.
    ASSERT_EQ(surface->Unlock(nullptr), DD_OK);
    RECT rect = GetParam().rect;
    DDSURFACEDESC desc = {};
    desc.dwSize = sizeof desc;
    ASSERT_EQ(surface->Lock(&rect, &desc, DDLOCK_WAIT, nullptr), GetParam().expected);
    // A refused lock gives no pointer to compare and nothing to unlock.
    if (GetParam().expected != DD_OK)
        return;
    // A pixel is one byte, so left is added unscaled. For Inner, {3, 2, 5, 4}, the corner lies two
    // pitches and 3 bytes after the surface's first pixel.
    EXPECT_EQ(desc.lpSurface, static_cast<BYTE*>(whole.lpSurface) + rect.top * whole.lPitch + rect.left);
    EXPECT_EQ(desc.lPitch, whole.lPitch);
    EXPECT_EQ(surface->Unlock(nullptr), DD_OK);
}

// On a surface of 8 by 6, {7, 5, 8, 6} is exactly the last pixel and a right edge of 9 is one
// column too far. Empty and Inverted keep to coordinates inside the surface and are refused for
// their shape: left equals right at 4, or right 3 lies before left 5.
INSTANTIATE_TEST_SUITE_P(Rectangles, LockRectTest,
    ::testing::Values(LockRectCase{"Whole", {0, 0, 8, 6}, DD_OK}, LockRectCase{"Inner", {3, 2, 5, 4}, DD_OK},
        LockRectCase{"LastPixel", {7, 5, 8, 6}, DD_OK}, LockRectCase{"PastTheRight", {0, 0, 9, 6}, DDERR_INVALIDRECT},
        LockRectCase{"Negative", {-1, 0, 4, 4}, DDERR_INVALIDRECT},
        LockRectCase{"Empty", {4, 4, 4, 5}, DDERR_INVALIDRECT},
        LockRectCase{"Inverted", {5, 1, 3, 2}, DDERR_INVALIDRECT}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SurfacesTest, LockAndUnlockPairUp)
{
    LPDIRECTDRAW2 directDraw = MakeDirectDraw();
    LPDIRECTDRAWSURFACE3 surface = MakeOffscreen(directDraw, 4, 4);
    EXPECT_EQ(surface->Unlock(nullptr), DDERR_NOTLOCKED);
    DDSURFACEDESC desc = LockWhole(surface);
    // The refused lock is not counted: one Unlock afterwards ends the first lock, and the next
    // finds nothing locked.
    EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(surface->Unlock(nullptr), DD_OK);
    EXPECT_EQ(surface->Unlock(nullptr), DDERR_NOTLOCKED);
}

// The platform reads the description's size first; a description without it is refused.
TEST_F(SurfacesTest, LockRefusesADescriptionWithoutItsSize)
{
    LPDIRECTDRAW2 directDraw = MakeDirectDraw();
    LPDIRECTDRAWSURFACE3 surface = MakeOffscreen(directDraw, 4, 4);
    DDSURFACEDESC desc = {};
    // dwSize is still zero here; a null description gets the same answer.
    EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(surface->Lock(nullptr, nullptr, DDLOCK_WAIT, nullptr), DDERR_INVALIDPARAMS);
}

// The values are copied into the description whatever the flags say, so a case can give a value
// without the flag that declares it. FlipWithoutCount does this: its count is 1, but
// DDSD_BACKBUFFERCOUNT is absent.
struct CreateCase {
    const char* name;
    DWORD flags;
    DWORD caps;
    DWORD width;
    DWORD height;
    DWORD backBuffers;
    HRESULT expected;
};

class CreateSurfaceTest : public CompatTest, public ::testing::WithParamInterface<CreateCase> { };

TEST_P(CreateSurfaceTest, AcceptsTheDescriptionsOfferedAndRefusesOthers)
{
    LPDIRECTDRAW2 directDraw = MakeDirectDraw();
    DDSURFACEDESC desc = {};
    desc.dwSize = sizeof desc;
    desc.dwFlags = GetParam().flags;
    desc.ddsCaps.dwCaps = GetParam().caps;
    desc.dwWidth = GetParam().width;
    desc.dwHeight = GetParam().height;
    desc.dwBackBufferCount = GetParam().backBuffers;
    // Not null beforehand, so that a failure has to clear it.
    LPDIRECTDRAWSURFACE surface = reinterpret_cast<LPDIRECTDRAWSURFACE>(&desc);
    EXPECT_EQ(directDraw->CreateSurface(&desc, &surface, nullptr), GetParam().expected);
    // The surface is set exactly when creation succeeds, so callers may test either the result or
    // the pointer.
    EXPECT_EQ(surface != nullptr, GetParam().expected == DD_OK);
    if (GetParam().expected != DD_OK) {
        // A refusal must leave no half-made surface behind; the DirectDraw object is all that
        // lives.
        EXPECT_THAT(compat::LiveObjects(), ElementsAre("DirectDraw"));
    }
}

// The fields an offscreen description has to declare; the cases below leave out one at a time.
constexpr DWORD sized = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
// The three capabilities a primary surface needs together to come with a back buffer.
constexpr DWORD chain = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;

// The oversized case guards the size calculation: 0xFFFFFFFF times 0xFFFFFFFF wraps to 1 in 32
// bits, which would pass for a tiny surface, so the product must be judged in a wider type or
// checked beforehand. PrimaryAlone gives no size, as its flags do not declare one.
INSTANTIATE_TEST_SUITE_P(Descriptions, CreateSurfaceTest,
    ::testing::Values(CreateCase{"Offscreen", sized, DDSCAPS_OFFSCREENPLAIN, 30, 30, 0, DD_OK},
        CreateCase{"OffscreenWithoutCapsFlag", DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN, 30, 30, 0,
            DDERR_INVALIDPARAMS},
        CreateCase{
            "OffscreenWithoutHeight", DDSD_CAPS | DDSD_WIDTH, DDSCAPS_OFFSCREENPLAIN, 30, 30, 0, DDERR_INVALIDPARAMS},
        CreateCase{"OffscreenOfNoWidth", sized, DDSCAPS_OFFSCREENPLAIN, 0, 30, 0, DDERR_INVALIDPARAMS},
        CreateCase{"OffscreenTooLarge", sized, DDSCAPS_OFFSCREENPLAIN, 0xFFFFFFFF, 0xFFFFFFFF, 0, DDERR_OUTOFMEMORY},
        CreateCase{"NoKindOfSurface", sized, 0, 30, 30, 0, DDERR_INVALIDPARAMS},
        CreateCase{"PrimaryAlone", DDSD_CAPS, DDSCAPS_PRIMARYSURFACE, 0, 0, 0, DD_OK},
        CreateCase{"PrimaryWithBackBuffer", DDSD_CAPS | DDSD_BACKBUFFERCOUNT, chain, 0, 0, 1, DD_OK},
        CreateCase{"FlipWithoutComplex", DDSD_CAPS | DDSD_BACKBUFFERCOUNT, DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP, 0, 0,
            1, DDERR_INVALIDPARAMS},
        CreateCase{"FlipWithoutCount", DDSD_CAPS, chain, 0, 0, 1, DDERR_INVALIDPARAMS},
        CreateCase{"FlipWithTwoBackBuffers", DDSD_CAPS | DDSD_BACKBUFFERCOUNT, chain, 0, 0, 2, DDERR_INVALIDPARAMS}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SurfacesTest, CreateSurfaceRefusesADescriptionWithoutItsSize)
{
    LPDIRECTDRAW2 directDraw = MakeDirectDraw();
    DDSURFACEDESC desc = {};
    desc.dwFlags = sized;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    desc.dwWidth = desc.dwHeight = 4;
    LPDIRECTDRAWSURFACE surface = nullptr;
    // Apart from the missing dwSize this is a description that would be accepted, so the size
    // alone causes the refusal.
    EXPECT_EQ(directDraw->CreateSurface(&desc, &surface, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(surface, nullptr);
}

// There is one screen: a second primary surface waits until the first has been released.
TEST_F(SurfacesTest, OnlyOnePrimarySurfaceAtATime)
{
    LPDIRECTDRAW2 directDraw = OpenDisplay();
    LPDIRECTDRAWSURFACE3 screen = MakePrimary(directDraw);
    DDSURFACEDESC desc = {};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    LPDIRECTDRAWSURFACE second = nullptr;
    EXPECT_EQ(directDraw->CreateSurface(&desc, &second, nullptr), DDERR_PRIMARYSURFACEALREADYEXISTS);
    screen->Release();
    EXPECT_EQ(directDraw->CreateSurface(&desc, &second, nullptr), DD_OK);
    // The list holds what is alive: the released surface is gone from it and the new one is
    // numbered 2.
    EXPECT_THAT(compat::LiveObjects(), ElementsAre("DirectDraw", "primary #2"));
}

TEST_F(SurfacesTest, OnlyThePrimarySurfaceHasABackBufferAttached)
{
    LPDIRECTDRAW2 directDraw = OpenDisplay();
    LPDIRECTDRAWSURFACE3 screen = MakePrimary(directDraw);
    LPDIRECTDRAWSURFACE3 offscreen = MakeOffscreen(directDraw, 640, 480);
    DDSCAPS caps = {DDSCAPS_BACKBUFFER};
    // Starts as a valid pointer so that the failed look-up has to clear it.
    LPDIRECTDRAWSURFACE3 attached = offscreen;
    EXPECT_EQ(offscreen->GetAttachedSurface(&caps, &attached), DDERR_NOTFOUND);
    EXPECT_EQ(attached, nullptr);
    ASSERT_EQ(screen->GetAttachedSurface(&caps, &attached), DD_OK);
    DDSURFACEDESC desc = LockWhole(attached);
    EXPECT_EQ(desc.dwWidth, 640u);
    EXPECT_EQ(desc.dwHeight, 480u);
    // The back buffer describes itself as one, although it was made along with the primary surface
    // and not by a call of its own.
    EXPECT_EQ(desc.ddsCaps.dwCaps & DDSCAPS_BACKBUFFER, static_cast<DWORD>(DDSCAPS_BACKBUFFER));
    attached->Unlock(nullptr);
    DDSCAPS frontCaps = {DDSCAPS_PRIMARYSURFACE};
    // The search covers what is attached to the surface, not the surface itself, so asking the
    // screen for a primary surface finds nothing.
    EXPECT_EQ(screen->GetAttachedSurface(&frontCaps, &attached), DDERR_NOTFOUND);
    // Finding nothing attached is an ordinary answer, not a misuse the journal would list.
    EXPECT_THAT(compat::Journal().errors, IsEmpty());
}

struct KeyFlagsCase {
    const char* name;
    DWORD flags;
    HRESULT expected;
};

class SetColorKeyTest : public CompatTest, public ::testing::WithParamInterface<KeyFlagsCase> { };

TEST_P(SetColorKeyTest, OffersOnlyTheSourceKeyForCopies)
{
    LPDIRECTDRAW2 directDraw = MakeDirectDraw();
    LPDIRECTDRAWSURFACE3 surface = MakeOffscreen(directDraw, 4, 4);
    // The low and high ends are equal, so the key is the single index 3, even when
    // DDCKEY_COLORSPACE declares it a range.
    DDCOLORKEY key = {3, 3};
    EXPECT_EQ(surface->SetColorKey(GetParam().flags, &key), GetParam().expected);
}

// The range flag is accepted on top of the source flag. A key for no use at all and one for the
// destination are refused.
INSTANTIATE_TEST_SUITE_P(Flags, SetColorKeyTest,
    ::testing::Values(KeyFlagsCase{"SourceBlt", DDCKEY_SRCBLT, DD_OK},
        KeyFlagsCase{"SourceBltRange", DDCKEY_SRCBLT | DDCKEY_COLORSPACE, DD_OK},
        KeyFlagsCase{"NoKind", 0, DDERR_INVALIDPARAMS}, KeyFlagsCase{"DestinationBlt", 0x2, DDERR_INVALIDPARAMS}),
    [](const auto& info) { return std::string(info.param.name); });
