// Reference counts, freeing, and the layer's record of live, leaked and twice-released objects.
#include <gmock/gmock.h>

#include <functional>
#include <string>

#include "tests/compat/compat_test_support.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using ObjectsTest = CompatTest;

// One object and one interface to ask it for. The label is the name under which the layer's
// journal records the object when it is freed.
struct QueryCase {
    const char* name;
    std::function<IUnknown*(LPDIRECTDRAW2)> make; // an object with one reference
    const GUID* iid;
    const char* label;
};

class QueryInterfaceTest : public CompatTest, public ::testing::WithParamInterface<QueryCase> { };

// Every interface of an object shares its one count: QueryInterface adds one, each Release returns what is left.
TEST_P(QueryInterfaceTest, AddsOneToTheSharedCountAndReleaseFreesAtZero)
{
    LPDIRECTDRAW2 directDraw = MakeDirectDraw();
    // Traces the shared count: 1 from make, 2 after QueryInterface, 3 after AddRef, then 2, 1 and
    // 0. The releases go through both pointers, so separate counts for each interface would give
    // other numbers.
    IUnknown* object = GetParam().make(directDraw);
    IUnknown* other = nullptr;
    ASSERT_EQ(object->QueryInterface(*GetParam().iid, reinterpret_cast<LPVOID*>(&other)), DD_OK);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->AddRef(), 3u);
    EXPECT_EQ(other->Release(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    // The pointer that came first has been given up, yet the object must live on for the one still
    // held.
    EXPECT_THAT(compat::Journal().freed, IsEmpty());
    EXPECT_EQ(other->Release(), 0u);
    EXPECT_THAT(compat::Journal().freed, ElementsAre(GetParam().label));
    EXPECT_THAT(compat::Journal().errors, IsEmpty());
}

// Converting to the base interface adds no reference, so the object still has the single one that
// make promises.
static IUnknown* AsUnknown(LPDIRECTDRAWSURFACE3 surface)
{
    return surface;
}

// Ignores the object it is given and creates another. The test has already made one, which is why
// the label expected for this one is DirectDraw #2.
static IUnknown* FreshDirectDraw(LPDIRECTDRAW2)
{
    LPDIRECTDRAW first = nullptr;
    // ASSERT_EQ can only be used in functions returning void, so a helper that returns a pointer
    // has to use EXPECT_EQ.
    EXPECT_EQ(DirectDrawCreate(nullptr, &first, nullptr), DD_OK);
    return first;
}

INSTANTIATE_TEST_SUITE_P(Interfaces, QueryInterfaceTest,
    ::testing::Values(QueryCase{"DirectDrawAsSecond", FreshDirectDraw, &IID_IDirectDraw2, "DirectDraw #2"},
        QueryCase{"DirectDrawAsUnknown", FreshDirectDraw, &IID_IUnknown, "DirectDraw #2"},
        QueryCase{"SurfaceAsFirst", [](LPDIRECTDRAW2 dd) { return AsUnknown(MakeOffscreen(dd, 4, 4)); },
            &IID_IDirectDrawSurface, "offscreen 4x4 #1"},
        QueryCase{"SurfaceAsThird", [](LPDIRECTDRAW2 dd) { return AsUnknown(MakeOffscreen(dd, 4, 4)); },
            &IID_IDirectDrawSurface3, "offscreen 4x4 #1"},
        QueryCase{"Palette", [](LPDIRECTDRAW2 dd) -> IUnknown* { return MakePalette(dd); }, &IID_IDirectDrawPalette,
            "palette #1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObjectsTest, UnofferedInterfaceGivesNoInterfaceAndLeavesTheCount)
{
    LPDIRECTDRAW2 directDraw = MakeDirectDraw();
    LPDIRECTDRAWSURFACE3 surface = MakeOffscreen(directDraw, 2, 2);
    // Points at itself just to be non-null, so the check after the failed query shows that the
    // call cleared it.
    LPVOID out = &out;
    EXPECT_EQ(surface->QueryInterface(IID_IDirectDraw2, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(directDraw->QueryInterface(IID_IDirectDrawSurface3, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    // Both objects go to zero on one Release, so neither refused query left a reference behind.
    EXPECT_EQ(surface->Release(), 0u);
    EXPECT_EQ(directDraw->Release(), 0u);
}

TEST_F(ObjectsTest, ReleasingThePrimarySurfaceFreesItsBackBufferWhateverItsCount)
{
    LPDIRECTDRAW2 directDraw = OpenDisplay();
    LPDIRECTDRAWSURFACE3 screen = MakePrimary(directDraw);
    DDSCAPS caps = {DDSCAPS_BACKBUFFER};
    LPDIRECTDRAWSURFACE3 backBuffer = nullptr;
    // The test gives back no reference for this pointer. The back buffer belongs to the primary
    // surface and goes with it, so backBuffer must not be used once the screen is released.
    ASSERT_EQ(screen->GetAttachedSurface(&caps, &backBuffer), DD_OK);
    EXPECT_THAT(compat::LiveObjects(), ElementsAre("DirectDraw", "primary", "backbuffer"));
    EXPECT_EQ(screen->Release(), 0u);
    // The journal lists the owner first and what it takes along after it.
    EXPECT_THAT(compat::Journal().freed, ElementsAre("primary", "backbuffer"));
    EXPECT_THAT(compat::LiveObjects(), ElementsAre("DirectDraw"));
    directDraw->Release();
    EXPECT_THAT(compat::Journal().errors, IsEmpty());
}

TEST_F(ObjectsTest, ReleasingTheDirectDrawObjectGivesTheDisplayBack)
{
    LPDIRECTDRAW2 directDraw = OpenDisplay();
    EXPECT_TRUE(compat::DisplayOpen());
    // With a count of 2 the first Release leaves 1 and the display stays open; the one that
    // reaches zero closes it.
    directDraw->AddRef();
    EXPECT_EQ(directDraw->Release(), 1u);
    EXPECT_TRUE(compat::DisplayOpen());
    EXPECT_EQ(directDraw->Release(), 0u);
    EXPECT_FALSE(compat::DisplayOpen());
    // The order is part of the check: the object is recorded as freed before the display is
    // recorded as closed.
    EXPECT_THAT(compat::Journal().events, ElementsAre("display open 640x480x8", "freed DirectDraw", "display closed"));
}

// Objects outlive the DirectDraw object that made them, so a surface the program forgets shows as a leak.
TEST_F(ObjectsTest, ObjectsNotReleasedStayListedAsAlive)
{
    LPDIRECTDRAW2 directDraw = OpenDisplay();
    MakeOffscreen(directDraw, 640, 480);
    // Numbers run separately for each kind and size. This 32x30 surface is #1 of its own size, and
    // the 640x480 surfaces before and after it are #1 and #2.
    LPDIRECTDRAWSURFACE3 released = MakeOffscreen(directDraw, 32, 30);
    MakeOffscreen(directDraw, 640, 480);
    MakePalette(directDraw);
    released->Release();
    // Releasing the maker frees neither the two surfaces nor the palette, and LiveObjects lists
    // those three in the order they were made.
    directDraw->Release();
    EXPECT_THAT(compat::Journal().freed, ElementsAre("offscreen 32x30 #1", "DirectDraw"));
    EXPECT_THAT(compat::LiveObjects(), ElementsAre("offscreen 640x480 #1", "offscreen 640x480 #2", "palette #1"));
}

TEST_F(ObjectsTest, ReleasePastZeroIsRecordedAndFreesNothingTwice)
{
    LPDIRECTDRAW2 directDraw = MakeDirectDraw();
    LPDIRECTDRAWSURFACE3 surface = MakeOffscreen(directDraw, 8, 8);
    EXPECT_EQ(surface->Release(), 0u);
    // The count stays at zero instead of wrapping below it, and the AddRef after it does not bring
    // the object back. Each of the two calls adds one error, while the journal shows the surface
    // freed just once.
    EXPECT_EQ(surface->Release(), 0u);
    EXPECT_EQ(surface->AddRef(), 0u);
    EXPECT_THAT(compat::Journal().freed, ElementsAre("offscreen 8x8 #1"));
    EXPECT_THAT(compat::Journal().errors,
        ElementsAre("Release past zero on offscreen 8x8 #1", "AddRef on freed offscreen 8x8 #1"));
}

// One call that involves a freed object, and the exact text the journal must hold for it. Each
// call is handed all four objects and uses those it needs.
struct DeadCallCase {
    const char* name;
    std::function<HRESULT(LPDIRECTDRAW2 deadDirectDraw, LPDIRECTDRAWSURFACE3 deadSurface,
        LPDIRECTDRAWSURFACE3 liveSurface, LPDIRECTDRAWPALETTE deadPalette)>
        call;
    const char* error;
};

class DeadObjectCallTest : public CompatTest, public ::testing::WithParamInterface<DeadCallCase> { };

// A call on a freed object fails and is recorded, instead of reaching freed memory.
TEST_P(DeadObjectCallTest, FailsWithInvalidObjectAndIsRecorded)
{
    // Made first, so that the object released below is DirectDraw #2. It stays alive because the
    // surfaces and the palette are made through it.
    LPDIRECTDRAW2 keeper = MakeDirectDraw();
    LPDIRECTDRAW2 deadDirectDraw = MakeDirectDraw();
    // The dead surface has to be made before the live one: both are 4x4, and the expected errors
    // name the dead one as #1.
    LPDIRECTDRAWSURFACE3 deadSurface = MakeOffscreen(keeper, 4, 4);
    LPDIRECTDRAWSURFACE3 liveSurface = MakeOffscreen(keeper, 4, 4);
    LPDIRECTDRAWPALETTE deadPalette = MakePalette(keeper);
    deadDirectDraw->Release();
    deadSurface->Release();
    deadPalette->Release();
    EXPECT_EQ(GetParam().call(deadDirectDraw, deadSurface, liveSurface, deadPalette), DDERR_INVALIDOBJECT);
    // Exactly one error may be recorded. The three releases above are proper ones and add none,
    // and the failing call must not report itself twice.
    EXPECT_THAT(compat::Journal().errors, ElementsAre(GetParam().error));
}

// The freed object is the one called on in some cases and an argument in others. When it is the
// source of a BltFast or the palette given to SetPalette, the surface called on is alive and the
// error names the argument.
INSTANTIATE_TEST_SUITE_P(Calls, DeadObjectCallTest,
    ::testing::Values(
        DeadCallCase{"SetDisplayMode", [](auto dd, auto, auto, auto) { return dd->SetDisplayMode(640, 480, 8, 0, 0); },
            "SetDisplayMode on freed DirectDraw #2"},
        DeadCallCase{"Lock",
            [](auto, auto dead, auto, auto) {
                // The description is valid, so the freed surface is the one reason left for Lock
                // to fail.
                DDSURFACEDESC desc = {};
                desc.dwSize = sizeof desc;
                return dead->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
            },
            "Lock on freed offscreen 4x4 #1"},
        DeadCallCase{"BltFastOntoDead",
            [](auto, auto dead, auto live, auto) { return dead->BltFast(0, 0, live, nullptr, 0); },
            "BltFast on freed offscreen 4x4 #1"},
        DeadCallCase{"BltFastFromDead",
            [](auto, auto dead, auto live, auto) { return live->BltFast(0, 0, dead, nullptr, 0); },
            "BltFast source on freed offscreen 4x4 #1"},
        DeadCallCase{"SetPaletteOfDead", [](auto, auto, auto live, auto palette) { return live->SetPalette(palette); },
            "SetPalette on freed palette #1"},
        DeadCallCase{"GetEntries",
            [](auto, auto, auto, auto palette) {
                PALETTEENTRY entries[256];
                return palette->GetEntries(0, 0, 256, entries);
            },
            "GetEntries on freed palette #1"},
        DeadCallCase{"QueryInterface",
            [](auto, auto dead, auto, auto) {
                // The interface asked for is one that surfaces do offer, so the refusal comes from
                // the object being freed and not from the identifier.
                LPVOID out = nullptr;
                return dead->QueryInterface(IID_IDirectDrawSurface3, &out);
            },
            "QueryInterface on freed offscreen 4x4 #1"}),
    [](const auto& info) { return std::string(info.param.name); });
