// The headless back end's hooks: the virtual clock, messages injected at a frame, failures injected at a use, Reset.
#include <gmock/gmock.h>

#include <stdexcept>
#include <string>

#include "tests/compat/compat_test_support.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A window procedure that keeps nothing and answers every message as Windows does by default, so
// no test depends on what a window does with its messages.
LRESULT CALLBACK Plain(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Registers a class and creates a window under the same name. The registration's result is
// ignored, so a class that could not be registered shows up as a null window.
HWND MakeWindow(const char* name = "ZU5")
{
    WNDCLASSEXA windowClass = {};
    // Windows checks cbSize before it reads the rest of the structure, so it has to be set before
    // the call.
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = Plain;
    windowClass.lpszClassName = name;
    RegisterClassExA(&windowClass);
    return CreateWindowExA(0, name, name, WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
}

using HooksTest = CompatTest;

} // namespace

// One clock setting and the values successive GetTickCount calls must give; the length of reads
// also decides how many calls the test makes.
struct TickCase {
    DWORD start;
    DWORD step;
    std::vector<DWORD> reads;
};

class TickTest : public CompatTest, public ::testing::WithParamInterface<TickCase> { };

TEST_P(TickTest, FirstReadGivesTheStartAndEachReadAdvancesByTheStep)
{
    compat::SetTicks(GetParam().start, GetParam().step);
    // Peeking must not move the clock: the first GetTickCount below still has to return the start
    // value.
    EXPECT_EQ(compat::PeekTicks(), GetParam().start);
    std::vector<DWORD> reads;
    for (std::size_t i = 0; i < GetParam().reads.size(); ++i)
        reads.push_back(GetTickCount());
    EXPECT_EQ(reads, GetParam().reads);
}

// The third clock crosses the 32-bit limit: 0xFFFFFFF0 plus 10 is 0xFFFFFFFA, and 10 more wraps
// round to 4, then 14. A step of 0 makes the clock stand still.
INSTANTIATE_TEST_SUITE_P(Clocks, TickTest,
    ::testing::Values(TickCase{1, 1, {1, 2, 3}}, TickCase{100, 20, {100, 120, 140}},
        TickCase{0xFFFFFFF0u, 10, {0xFFFFFFF0u, 0xFFFFFFFAu, 4, 14}}, TickCase{7, 0, {7, 7, 7}}),
    [](const auto& info) {
        // googletest needs a distinct name for each case, made of letters, digits and underscores,
        // so both numbers go in as decimals.
        return "Start" + std::to_string(info.param.start) + "Step" + std::to_string(info.param.step);
    });

TEST_F(HooksTest, AfterResetTheClockStartsAtZeroAndStepsOneMillisecond)
{
    // The clock is given a start and step unlike the defaults and read once, so both its position
    // (509 by now) and its step have to be put back by Reset.
    compat::SetTicks(500, 9);
    GetTickCount();
    compat::Reset();
    EXPECT_EQ(GetTickCount(), 0u);
    EXPECT_EQ(GetTickCount(), 1u);
}

TEST_F(HooksTest, QueuedMessagesCarryTheLastTickReadWithoutReadingTheClock)
{
    HWND window = MakeWindow();
    compat::SetTicks(300, 5);
    // This read returns 300 and moves the clock on to 305. The message below must be stamped 300,
    // and the peek at the end must still find 305, which shows that fetching a message costs no
    // tick.
    GetTickCount();
    compat::InjectMessage(0, WM_KEYDOWN, 1, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, window);
    EXPECT_EQ(msg.time, 300u);
    EXPECT_EQ(compat::PeekTicks(), 305u);
}

// Presents the primary surface `count` times.
static void Present(LPDIRECTDRAWSURFACE3 screen, LPDIRECTDRAWSURFACE3 picture, int count)
{
    // One BltFast onto the primary surface is one present. ASSERT_EQ leaves just this helper when
    // it fails, so the calling test carries on with fewer presents than it asked for.
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(screen->BltFast(0, 0, picture, nullptr, DDBLTFAST_WAIT), DD_OK);
}

// The parameter is the number of presents after which the message falls due; 0 means it is due
// before anything has been shown.
class InjectTest : public CompatTest, public ::testing::WithParamInterface<std::uint32_t> { };

// A message for frame n is taken by the first PeekMessageA after the n-th present, not earlier.
TEST_P(InjectTest, MessageArrivesAtTheFirstPeekAfterItsFrame)
{
    const std::uint32_t frame = GetParam();
    // The window has to exist before the message is due, since a message with no window to go to
    // is dropped.
    HWND window = MakeWindow();
    LPDIRECTDRAW2 directDraw = OpenDisplay();
    LPDIRECTDRAWSURFACE3 screen = MakePrimary(directDraw);
    LPDIRECTDRAWSURFACE3 picture = MakeOffscreen(directDraw, 640, 480);
    // The lParam packs the mouse position, x 16 in the low word and y 20 in the high word, and
    // must come through unchanged.
    compat::InjectMessage(frame, WM_LBUTTONDOWN, 1, 0x00140010);
    MSG msg;
    // For frame 3 the peeks after 0, 1 and 2 presents must find nothing, and the one after the
    // loop finds the message. For frame 0 the loop body does not run at all.
    for (std::uint32_t presented = 0; presented < frame; ++presented) {
        EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "after " << presented << " presents";
        Present(screen, picture, 1);
    }
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, window);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_EQ(msg.lParam, 0x00140010);
    // The message is delivered once; a second peek must not see it again.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

INSTANTIATE_TEST_SUITE_P(Frames, InjectTest, ::testing::Values(0u, 1u, 3u),
    [](const auto& info) { return "Frame" + std::to_string(info.param); });

// Messages are ordered by frame first and by order of injection within a frame. They are injected
// as 3, 1, 4, 2 for frames 2, 1, 2, 1 and must come out as 1, 2, 3, 4.
TEST_F(HooksTest, MessagesDueTogetherArriveInTheOrderGiven)
{
    MakeWindow();
    LPDIRECTDRAW2 directDraw = OpenDisplay();
    LPDIRECTDRAWSURFACE3 screen = MakePrimary(directDraw);
    LPDIRECTDRAWSURFACE3 picture = MakeOffscreen(directDraw, 640, 480);
    compat::InjectMessage(2, WM_KEYDOWN, 3, 0);
    compat::InjectMessage(1, WM_KEYDOWN, 1, 0);
    compat::InjectMessage(2, WM_KEYDOWN, 4, 0);
    compat::InjectMessage(1, WM_KEYDOWN, 2, 0);
    // Five presents go past both frames without a peek between them, so all four messages are
    // waiting when the loop starts.
    Present(screen, picture, 5);
    MSG msg;
    std::vector<WPARAM> keys;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        keys.push_back(msg.wParam);
    EXPECT_THAT(keys, ElementsAre(1, 2, 3, 4));
}

TEST_F(HooksTest, MessagesWithoutAWindowAreDropped)
{
    compat::InjectMessage(0, WM_KEYDOWN, 1, 0);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    // A window made afterwards must not receive the earlier message: it was lost, not held back.
    MakeWindow();
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

// What one use of a call needs, made with other calls only, so that the uses counted are the test's own.
struct Scene {
    // Out-pointers and handles stay here from one use to the next, so a use can see whether a
    // failing call cleared what the use before it had set.
    LPDIRECTDRAW first = nullptr;
    LPDIRECTDRAW2 directDraw = nullptr;
    LPDIRECTDRAWSURFACE3 screen = nullptr;
    LPDIRECTDRAWSURFACE3 surface = nullptr;
    LPDIRECTDRAWPALETTE palette = nullptr;
    HWND window = nullptr;
    HRSRC resource = nullptr;
    // Counts the class names handed out, so that each registration in a scene gets a new one.
    int classes = 0;
};

// Turns the yes or no of calls that return a handle, pointer or atom into an HRESULT, so they fit
// the same table as the DirectDraw calls.
static HRESULT Result(bool ok)
{
    return ok ? DD_OK : DDERR_GENERIC;
}
// A call whose out-pointer disagrees with its result: set on failure, or null on success.
constexpr HRESULT outOfStep = 1;

// One injectable call: its name as FailCall takes it, the scene it needs, one use of it, and the
// result expected when it is made to fail. The members are plain function pointers, so the lambdas
// in the table cannot capture and pass what they need through Scene.
struct FailCase {
    const char* call;
    void (*arrange)(Scene&);
    HRESULT (*use)(Scene&);
    HRESULT failure;
};

class FailCallTest : public CompatTest, public ::testing::WithParamInterface<FailCase> { };

TEST_P(FailCallTest, FailsTheNamedUseOnlyAndTheOthersWork)
{
    Scene scene;
    // The scene must be built without the named call. Uses are counted from Reset, so one made
    // here would already be use 1 and the failure would fall on the first use below instead of the
    // second.
    GetParam().arrange(scene);
    compat::FailCall(GetParam().call, 2);
    EXPECT_EQ(GetParam().use(scene), DD_OK) << "use 1";
    EXPECT_EQ(GetParam().use(scene), GetParam().failure) << "use 2";
    EXPECT_EQ(GetParam().use(scene), DD_OK) << "use 3";
}

static void Nothing(Scene&) { }

static void WithDirectDraw(Scene& s)
{
    s.directDraw = OpenDisplay();
}

// Stops at the first interface, because asking it for the second one is itself a use under test.
static void WithFirstInterface(Scene& s)
{
    DirectDrawCreate(nullptr, &s.first, nullptr);
}

// Without the display taken.
static void WithBareDirectDraw(Scene& s)
{
    WithFirstInterface(s);
    s.first->QueryInterface(IID_IDirectDraw2, reinterpret_cast<LPVOID*>(&s.directDraw));
}

static void WithSurfaces(Scene& s)
{
    WithDirectDraw(s);
    s.screen = MakePrimary(s.directDraw);
    s.surface = MakeOffscreen(s.directDraw, 640, 480);
    s.palette = MakePalette(s.directDraw);
}

// BltFast with DDBLTFAST_SRCCOLORKEY takes the transparent colour from the source surface, so the
// key has to be set there first. Low and high are both 0, which keys out a single palette index.
static void WithKeyedSurfaces(Scene& s)
{
    WithSurfaces(s);
    DDCOLORKEY key = {0, 0};
    s.surface->SetColorKey(DDCKEY_SRCBLT, &key);
}

static void WithResourceTable(Scene&)
{
    // A few bytes are enough, since the uses below look no further than whether a handle or
    // pointer came back.
    compat::SetResources({{"ZUDE", {40, 0, 0, 0}}});
}

static void WithResources(Scene& s)
{
    WithResourceTable(s);
    // The name is stored as ZUDE and asked for as zude: resource names are matched without regard
    // to case.
    s.resource = FindResourceA(nullptr, "zude", RT_BITMAP);
}

// Registers the class without making a window; MakeWindow would call CreateWindowExA and so spend
// the first use of the call under test.
static void WithClass(Scene&)
{
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = Plain;
    windowClass.lpszClassName = "ZU5";
    RegisterClassExA(&windowClass);
}

// DirectDraw checks dwSize to know which structure it was given, so each description starts zeroed
// with its size filled in.
static DDSURFACEDESC Description()
{
    DDSURFACEDESC desc = {};
    desc.dwSize = sizeof desc;
    return desc;
}

INSTANTIATE_TEST_SUITE_P(Calls, FailCallTest,
    ::testing::Values(FailCase{"DirectDrawCreate", Nothing,
                          [](Scene& s) {
                              HRESULT result = DirectDrawCreate(nullptr, &s.first, nullptr);
                              // Use 1 leaves a pointer in the scene, so when use 2 fails the call
                              // must set it back to null. If it did not, false would be compared
                              // with true and the use would return outOfStep, which matches
                              // neither DD_OK nor the expected failure.
                              return (result == DD_OK) == (s.first != nullptr) ? result : outOfStep;
                          },
                          DDERR_GENERIC},
        FailCase{"QueryInterface", WithFirstInterface,
            [](Scene& s) {
                HRESULT result = s.first->QueryInterface(IID_IDirectDraw2, reinterpret_cast<LPVOID*>(&s.directDraw));
                return (result == DD_OK) == (s.directDraw != nullptr) ? result : outOfStep;
            },
            E_NOINTERFACE},
        FailCase{"SetCooperativeLevel",
            [](Scene& s) {
                WithDirectDraw(s);
                // The window is made while arranging, so the use itself consists of
                // SetCooperativeLevel alone.
                s.window = MakeWindow();
            },
            [](Scene& s) { return s.directDraw->SetCooperativeLevel(s.window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN); },
            DDERR_GENERIC},
        FailCase{"SetDisplayMode", WithBareDirectDraw,
            [](Scene& s) { return s.directDraw->SetDisplayMode(640, 480, 8, 0, 0); }, DDERR_GENERIC},
        FailCase{"CreateSurface", WithBareDirectDraw,
            [](Scene& s) {
                DDSURFACEDESC desc = Description();
                desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
                desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
                desc.dwWidth = desc.dwHeight = 4;
                // Starts as a non-null pointer that is no surface, so a failing call that leaves
                // it alone is noticed. It is compared with null and not followed.
                LPDIRECTDRAWSURFACE made = reinterpret_cast<LPDIRECTDRAWSURFACE>(&desc);
                HRESULT result = s.directDraw->CreateSurface(&desc, &made, nullptr);
                return (result == DD_OK) == (made != nullptr) ? result : outOfStep;
            },
            DDERR_GENERIC},
        FailCase{"CreatePalette", WithBareDirectDraw,
            [](Scene& s) {
                PALETTEENTRY entries[256] = {};
                return s.directDraw->CreatePalette(DDPCAPS_8BIT, entries, &s.palette, nullptr);
            },
            DDERR_GENERIC},
        FailCase{"GetAttachedSurface", WithSurfaces,
            [](Scene& s) {
                DDSCAPS caps = {DDSCAPS_BACKBUFFER};
                // Preset to the primary surface for the same reason: a failure has to overwrite it
                // with null.
                LPDIRECTDRAWSURFACE3 backBuffer = s.screen;
                HRESULT result = s.screen->GetAttachedSurface(&caps, &backBuffer);
                return (result == DD_OK) == (backBuffer != nullptr) ? result : outOfStep;
            },
            DDERR_GENERIC},
        FailCase{"SetPalette", WithSurfaces, [](Scene& s) { return s.screen->SetPalette(s.palette); }, DDERR_GENERIC},
        FailCase{"Lock", WithSurfaces,
            [](Scene& s) {
                DDSURFACEDESC desc = Description();
                HRESULT result = s.surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
                // Ends the lock so that the next use meets an unlocked surface. Its own result is
                // dropped because the Lock is what is being tested.
                s.surface->Unlock(nullptr);
                return result;
            },
            DDERR_GENERIC},
        FailCase{"Unlock", WithSurfaces,
            [](Scene& s) {
                DDSURFACEDESC desc = Description();
                // Unlock needs a lock to end, so each use takes one first and reports just what
                // Unlock returned.
                s.surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
                return s.surface->Unlock(nullptr);
            },
            DDERR_GENERIC},
        FailCase{"SetColorKey", WithSurfaces,
            [](Scene& s) {
                DDCOLORKEY key = {244, 244};
                return s.surface->SetColorKey(DDCKEY_SRCBLT, &key);
            },
            DDERR_GENERIC},
        FailCase{"BltFast", WithKeyedSurfaces,
            [](Scene& s) { return s.screen->BltFast(0, 0, s.surface, nullptr, DDBLTFAST_SRCCOLORKEY); }, DDERR_GENERIC},
        FailCase{"GetEntries", WithSurfaces,
            [](Scene& s) {
                PALETTEENTRY entries[256];
                return s.palette->GetEntries(0, 0, 256, entries);
            },
            DDERR_GENERIC},
        FailCase{"SetEntries", WithSurfaces,
            [](Scene& s) {
                PALETTEENTRY entries[256] = {};
                return s.palette->SetEntries(0, 0, 256, entries);
            },
            DDERR_GENERIC},
        FailCase{"RegisterClassExA", Nothing,
            [](Scene& s) {
                // Registering a name twice fails by itself, which would look like an injected
                // failure on use 3. The uses register class 1, class 2 and class 3.
                std::string name = "class " + std::to_string(++s.classes);
                WNDCLASSEXA windowClass = {};
                windowClass.cbSize = sizeof windowClass;
                windowClass.lpfnWndProc = Plain;
                windowClass.lpszClassName = name.c_str();
                return Result(RegisterClassExA(&windowClass) != 0);
            },
            DDERR_GENERIC},
        FailCase{"CreateWindowExA", WithClass,
            [](Scene&) {
                return Result(
                    CreateWindowExA(0, "ZU5", "ZU5", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr)
                    != nullptr);
            },
            DDERR_GENERIC},
        FailCase{"FindResourceA", WithResourceTable,
            [](Scene&) { return Result(FindResourceA(nullptr, "zude", RT_BITMAP) != nullptr); }, DDERR_GENERIC},
        FailCase{"LoadResource", WithResources,
            [](Scene& s) { return Result(LoadResource(nullptr, s.resource) != nullptr); }, DDERR_GENERIC},
        FailCase{"LockResource", WithResources,
            [](Scene& s) { return Result(LockResource(LoadResource(nullptr, s.resource)) != nullptr); },
            DDERR_GENERIC}),
    [](const auto& info) { return std::string(info.param.call); });

TEST_F(HooksTest, OnlyInjectableCallsCanBeNamed)
{
    // FailCall refuses a call it has no injection point for, a name in the wrong case, and use 0,
    // since uses are counted from 1. Throwing keeps a mistyped plan from passing as a failure that
    // simply did not happen.
    EXPECT_THROW(compat::FailCall("Flip", 1), std::invalid_argument);
    EXPECT_THROW(compat::FailCall("lock", 1), std::invalid_argument);
    EXPECT_THROW(compat::FailCall("Lock", 0), std::invalid_argument);
}

// Uses are counted from Reset, so a failure planned before it does not survive it.
TEST_F(HooksTest, ResetForgetsPlannedFailuresAndTheUsesCounted)
{
    // One use is spent before Reset and two after it. Had plan and count both survived, the first
    // use after Reset would be number 2 and fail; had the plan alone survived, the second would.
    compat::FailCall("DirectDrawCreate", 2);
    LPDIRECTDRAW first = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &first, nullptr), DD_OK);
    compat::Reset();
    ASSERT_EQ(DirectDrawCreate(nullptr, &first, nullptr), DD_OK);
    ASSERT_EQ(DirectDrawCreate(nullptr, &first, nullptr), DD_OK);
}

// Changes each part of the layer's state that has a check below, then resets once and looks at
// them one by one.
TEST_F(HooksTest, ResetGivesAFreshLayer)
{
    int presents = 0;
    compat::SetPresentHook([&presents](const compat::Frame&) { ++presents; });
    compat::SetResources({{"MINE", {1}}});
    compat::SetTicks(1000, 7);
    MakeWindow();
    ShowCursor(FALSE);
    LPDIRECTDRAW2 directDraw = OpenDisplay();
    LPDIRECTDRAWSURFACE3 screen = MakePrimary(directDraw);
    LPDIRECTDRAWSURFACE3 picture = MakeOffscreen(directDraw, 640, 480);
    Present(screen, picture, 1);
    // One present has been made, so the messages for frames 1 and 0 are both due already and would
    // be found by the peek below if Reset left them.
    compat::InjectMessage(1, WM_KEYDOWN, 0, 0);
    compat::InjectMessage(0, WM_KEYDOWN, 0, 0);
    PostQuitMessage(0);
    // MakeWindow above was the first registration. If the plan and the count outlived Reset, the
    // MakeWindow below would be the second and return null.
    compat::FailCall("RegisterClassExA", 2);
    // Makes sure the display really was open, or finding it closed after Reset would prove
    // nothing.
    ASSERT_TRUE(compat::DisplayOpen());

    compat::Reset();
    EXPECT_THAT(compat::LiveObjects(), IsEmpty());
    EXPECT_THAT(compat::Journal().events, IsEmpty());
    EXPECT_FALSE(compat::DisplayOpen());
    EXPECT_EQ(compat::CursorCount(), 0);
    EXPECT_EQ(compat::FramesPresented(), 0u);
    EXPECT_EQ(compat::PeekTicks(), 0u);
    EXPECT_EQ(FindResourceA(nullptr, "MINE", RT_BITMAP), nullptr);
    EXPECT_NE(MakeWindow(), nullptr) << "the class name is free again and its second registration does not fail";
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "no queued, injected or quit message is left";
    // A new display and a new present are needed to show that the hook is gone: the count must
    // stay at the 1 reached before Reset.
    directDraw = OpenDisplay();
    screen = MakePrimary(directDraw);
    Present(screen, MakeOffscreen(directDraw, 640, 480), 1);
    EXPECT_EQ(presents, 1) << "the hook is gone";
}
