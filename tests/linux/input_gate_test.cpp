// The gate between SDL's events and the program's messages on X11: held keys and their autorepeat, SDL's own presses
// at focus, and pointer positions across the window's showing, focus, the pointer's entering it and the seams between
// monitors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "compat/sdl/input_gate.h"
#include "compat/sdl/x11/raw_input.h"

namespace {

using sdl::InputGate;
using sdl::MonitorLayout;

constexpr unsigned keyA = 38;
constexpr unsigned keySuper = 133;

// The server's events, as the X11 driver hands them to the gate.
InputGate::RawInput RawKey(int type, unsigned keycode, Time time)
{
    XEvent event {};
    event.xkey.type = type;
    event.xkey.keycode = keycode;
    event.xkey.time = time;
    return sdl::RawInputOf(event);
}

InputGate::RawInput RawKeymap(const std::vector<unsigned>& down)
{
    XEvent event {};
    event.xkeymap.type = KeymapNotify;
    for (unsigned key : down)
        event.xkeymap.key_vector[key / 8] = static_cast<char>(event.xkeymap.key_vector[key / 8] | 1 << (key % 8));
    return sdl::RawInputOf(event);
}

SDL_Event SdlKey(Uint32 type)
{
    SDL_Event event {};
    event.key.type = type;
    return event;
}

SDL_Event SdlMotion(int x, int y)
{
    SDL_Event event {};
    event.motion.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

SDL_Event SdlWindow(Uint8 what)
{
    SDL_Event event {};
    event.window.type = SDL_WINDOWEVENT;
    event.window.event = what;
    return event;
}

InputGate::Keys Held(const std::vector<unsigned>& keys)
{
    InputGate::Keys held;
    for (unsigned key : keys)
        held.set(key);
    return held;
}

// One picture-sized monitor, so that window coordinates are picture coordinates.
MonitorLayout PlainLayout()
{
    MonitorLayout layout(640, 480);
    layout.SetWindow(0, 0, 640, 480);
    return layout;
}

// The server's press of `keycode` and SDL's event of it: whether the program hears of it.
bool Press(InputGate& gate, unsigned keycode, Time time)
{
    const MonitorLayout layout = PlainLayout();
    gate.NoteRaw(RawKey(KeyPress, keycode, time));
    SDL_Event event = SdlKey(SDL_KEYDOWN);
    return gate.Admit(event, layout);
}

void Release(InputGate& gate, unsigned keycode, Time time)
{
    const MonitorLayout layout = PlainLayout();
    gate.NoteRaw(RawKey(KeyRelease, keycode, time));
    SDL_Event event = SdlKey(SDL_KEYUP);
    gate.Admit(event, layout);
}

TEST(HeldKeys, PassTheirAutorepeatOnlyAfterARelease)
{
    InputGate gate;
    gate.TakeKeyboard(Held({ keyA }));
    // Detectable autorepeat: presses only.
    EXPECT_FALSE(Press(gate, keyA, 100));
    EXPECT_FALSE(Press(gate, keyA, 140));
    gate.EndBatch(0);
    Release(gate, keyA, 180);
    gate.EndBatch(0);
    EXPECT_TRUE(Press(gate, keyA, 900));
}

TEST(HeldKeys, TellAutorepeatsReleaseAndPressAtOneTimeFromARealRelease)
{
    InputGate gate;
    gate.TakeKeyboard(Held({ keyA }));
    // Without detectable autorepeat each repeat is a release and a press at the same server time.
    Release(gate, keyA, 100);
    EXPECT_FALSE(Press(gate, keyA, 100));
    Release(gate, keyA, 140);
    EXPECT_FALSE(Press(gate, keyA, 140));
    // A real release, then a press later.
    Release(gate, keyA, 200);
    EXPECT_TRUE(Press(gate, keyA, 260));
}

TEST(HeldKeys, LeaveOtherKeysFree)
{
    InputGate gate;
    gate.TakeKeyboard(Held({ keySuper }));
    EXPECT_TRUE(Press(gate, keyA, 100));
}

TEST(HeldKeys, AreThoseTheKeymapNamesAtEachFocus)
{
    InputGate gate;
    gate.TakeKeyboard(Held({}));
    gate.NoteRaw(RawKeymap({ keySuper, keyA }));
    EXPECT_FALSE(Press(gate, keyA, 100));
    EXPECT_FALSE(Press(gate, keySuper, 100));
    gate.NoteRaw(RawKeymap({}));
    EXPECT_TRUE(Press(gate, keyA, 200));
}

// Xwayland shows keys held down as the window took the keyboard only a while after the focus, and never reports their
// presses; its autorepeat of them then looks like a press.
TEST(HeldKeys, IncludeThoseFoundDownSoonAfterTheFocusWithoutAPressHeard)
{
    InputGate gate;
    const MonitorLayout layout = PlainLayout();
    InputGate::Keys down = Held({ keyA, keySuper });
    gate.QueryKeysWith([&](InputGate::Keys& keys) {
        keys = down;
        return true;
    });
    gate.TakeKeyboard(Held({}));
    SDL_Event focus = SdlWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    focus.common.timestamp = 1000;
    gate.Admit(focus, layout);
    // The user's own press of Super in the meantime is heard, and counts.
    EXPECT_TRUE(Press(gate, keySuper, 100));
    gate.EndBatch(1000 + InputGate::settleTime / 2);
    EXPECT_FALSE(Press(gate, keyA, 700));
    // Past the while, keys found down are no longer taken for held.
    Release(gate, keyA, 800);
    gate.EndBatch(1000 + InputGate::settleTime + 1);
    gate.EndBatch(1000 + InputGate::settleTime + 2);
    EXPECT_TRUE(Press(gate, keyA, 900));
}

// SDL reports modifiers that it finds down at focus as presses of its own, with no press from the server before them.
TEST(SdlsOwnPresses, DoNotPass)
{
    InputGate gate;
    gate.TakeKeyboard(Held({}));
    const MonitorLayout layout = PlainLayout();
    SDL_Event event = SdlKey(SDL_KEYDOWN);
    EXPECT_FALSE(gate.Admit(event, layout));
    // Nor one that follows another raw event than a press.
    gate.NoteRaw(RawKey(KeyPress, keyA, 100));
    XEvent other {};
    other.type = PropertyNotify;
    gate.NoteRaw(sdl::RawInputOf(other));
    event = SdlKey(SDL_KEYDOWN);
    EXPECT_FALSE(gate.Admit(event, layout));
}

struct Point {
    int x;
    int y;
};

// What the program hears for SDL's motion to (x, y), long after the window came up.
Point Moved(InputGate& gate, const MonitorLayout& layout, int x, int y)
{
    SDL_Event event = SdlMotion(x, y);
    event.common.timestamp = 60000;
    EXPECT_TRUE(gate.Admit(event, layout));
    return { event.motion.x, event.motion.y };
}

TEST(Positions, AreTheTrueOnesFromTheAnchorOn)
{
    InputGate gate;
    const MonitorLayout layout = PlainLayout();
    gate.Anchor(100, 100);
    const Point moved = Moved(gate, layout, 130, 100);
    EXPECT_EQ(moved.x, 130);
    EXPECT_EQ(moved.y, 100);
}

// The window's showing, focus and moves ask where the pointer really is; motion measured from there.
TEST(Positions, ContinueFromTheTruePositionAfterTheWindowMoves)
{
    InputGate gate;
    const MonitorLayout layout = PlainLayout();
    Point real { 300, 200 };
    gate.QueryPointerWith([&](int& x, int& y) {
        x = real.x;
        y = real.y;
        return true;
    });
    gate.Anchor(100, 100);
    // The server says the pointer is elsewhere (a stale anchor); the next motion is measured from where it is.
    for (Uint8 what :
        { SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_MOVED, SDL_WINDOWEVENT_SIZE_CHANGED }) {
        SDL_Event event = SdlWindow(what);
        gate.Admit(event, layout);
        const Point moved = Moved(gate, layout, real.x + 5, real.y);
        EXPECT_EQ(moved.x, 105) << static_cast<int>(what);
        EXPECT_EQ(moved.y, 100) << static_cast<int>(what);
        gate.Anchor(100, 100);
    }
}

TEST(Positions, WhereThePointerEntersTheWindowIsNoMove)
{
    InputGate gate;
    const MonitorLayout layout = PlainLayout();
    gate.Anchor(100, 100);
    SDL_Event enter = SdlWindow(SDL_WINDOWEVENT_ENTER);
    gate.Admit(enter, layout);
    const Point entered = Moved(gate, layout, 400, 300);
    EXPECT_EQ(entered.x, 100);
    EXPECT_EQ(entered.y, 100);
    // The next motion is measured from there: a jump still shows.
    const Point jumped = Moved(gate, layout, 440, 300);
    EXPECT_EQ(jumped.x, 140);
    EXPECT_EQ(jumped.y, 100);
}

// Only the motion right after the entering is its position; a later one is the user's.
TEST(Positions, AJumpAfterOtherEventsStillShows)
{
    InputGate gate;
    const MonitorLayout layout = PlainLayout();
    gate.Anchor(100, 100);
    SDL_Event enter = SdlWindow(SDL_WINDOWEVENT_ENTER);
    gate.Admit(enter, layout);
    SDL_Event other = SdlWindow(SDL_WINDOWEVENT_EXPOSED);
    gate.Admit(other, layout);
    const Point jumped = Moved(gate, layout, 400, 300);
    EXPECT_EQ(jumped.x, 400);
    EXPECT_EQ(jumped.y, 300);
}

SDL_Event At(SDL_Event event, Uint32 tick)
{
    event.common.timestamp = tick;
    return event;
}

// Xwayland reports where the pointer was when an X window last had it, then, once the compositor tells it, where it
// is: the first position soon after the window came up or took the focus is no move; a later one is the user's.
TEST(Positions, TheFirstSoonAfterShowingOrFocusIsTheServersCorrection)
{
    for (Uint8 what : { SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_FOCUS_GAINED }) {
        InputGate gate;
        const MonitorLayout layout = PlainLayout();
        gate.Anchor(320, 240);
        SDL_Event shown = At(SdlWindow(what), 1000);
        gate.Admit(shown, layout);
        SDL_Event corrected = At(SdlMotion(30, 40), 1000 + InputGate::settleTime - 1);
        ASSERT_TRUE(gate.Admit(corrected, layout));
        EXPECT_EQ(corrected.motion.x, 320);
        EXPECT_EQ(corrected.motion.y, 240);
        SDL_Event jumped = At(SdlMotion(80, 40), 1000 + InputGate::settleTime);
        ASSERT_TRUE(gate.Admit(jumped, layout));
        EXPECT_EQ(jumped.motion.x, 370);
    }
    InputGate gate;
    const MonitorLayout layout = PlainLayout();
    gate.Anchor(320, 240);
    SDL_Event shown = At(SdlWindow(SDL_WINDOWEVENT_SHOWN), 1000);
    gate.Admit(shown, layout);
    SDL_Event late = At(SdlMotion(30, 40), 1000 + InputGate::settleTime + 1);
    ASSERT_TRUE(gate.Admit(late, layout));
    EXPECT_EQ(late.motion.x, 30);
}

// After the monitors change under the window, SDL may still give a position it took through the old layout: the
// first in the settle time continues from the last one the program heard, and the next move counts again.
TEST(Positions, TheFirstSoonAfterTheMonitorsChangedIsNoMove)
{
    InputGate gate;
    const MonitorLayout layout = PlainLayout();
    gate.Anchor(50, 34);
    gate.Resettle(1000);
    SDL_Event stale = At(SdlMotion(640, 34), 1000 + InputGate::settleTime - 1);
    ASSERT_TRUE(gate.Admit(stale, layout));
    EXPECT_EQ(stale.motion.x, 50);
    EXPECT_EQ(stale.motion.y, 34);
    SDL_Event jumped = At(SdlMotion(400, 34), 1000 + InputGate::settleTime);
    ASSERT_TRUE(gate.Admit(jumped, layout));
    EXPECT_EQ(jumped.motion.x, 50 - 240);
}

// Until the pointer crosses to another monitor, its positions are picture coordinates of the monitor it is on.
TEST(Positions, OnTwoMonitorsArePictureCoordinatesOfTheMonitorUnderThePointer)
{
    MonitorLayout layout(640, 480);
    layout.SetMonitors({ { 0, 0, 1280, 960 }, { 1280, 0, 640, 480 } });
    layout.SetWindow(0, 0, 1920, 960);
    InputGate onLeft;
    onLeft.Anchor(0, 0);
    const Point left = Moved(onLeft, layout, 640, 480);
    EXPECT_EQ(left.x, 320);
    EXPECT_EQ(left.y, 240);
    InputGate onRight;
    onRight.Anchor(0, 0);
    const Point right = Moved(onRight, layout, 1280 + 320, 240);
    EXPECT_EQ(right.x, 320);
    EXPECT_EQ(right.y, 240);
}

// The last position the program heard before a crossing, continued by how far the pointer really moved.
TEST(Positions, AcrossASeamContinueByTheRealDisplacement)
{
    InputGate gate;
    MonitorLayout layout(640, 480);
    layout.SetMonitors({ { 0, 0, 640, 480 }, { 640, 0, 640, 480 } });
    layout.SetWindow(0, 0, 1280, 480);
    gate.Anchor(630, 240);
    Moved(gate, layout, 639, 240);
    const Point crossed = Moved(gate, layout, 641, 243);
    EXPECT_EQ(crossed.x, 641);
    EXPECT_EQ(crossed.y, 243);
    const Point on = Moved(gate, layout, 650, 243);
    EXPECT_EQ(on.x, 650);
    EXPECT_EQ(on.y, 243);
}

// Where the pointer really is, as the anchor and at the window's focus, is followed to the next monitor as well.
TEST(Positions, FromTheTruePositionAcrossASeamContinueByTheRealDisplacement)
{
    MonitorLayout layout(640, 480);
    layout.SetMonitors({ { 0, 0, 640, 480 }, { 640, 0, 640, 480 } });
    layout.SetWindow(0, 0, 1280, 480);
    InputGate gate;
    int x = 639, y = 240;
    gate.Anchor(x, y, layout);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(Moved(gate, layout, 641, 240).x, 641);
    gate.QueryPointerWith([](int& x, int& y) {
        x = 638;
        y = 240;
        return true;
    });
    SDL_Event focus = SdlWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    gate.Admit(focus, layout);
    EXPECT_EQ(Moved(gate, layout, 642, 240).x, 645);
}

struct Crossing {
    std::string name;
    std::vector<SDL_Rect> monitors;
    SDL_Rect window;
    Point from;
    Point to;
    // Root pixels between consecutive positions.
    int step;
    // Whether some move is one the program ends on: 20 picture pixels or more along an axis.
    bool ends;
};

void PrintTo(const Crossing& c, std::ostream* out)
{
    *out << c.name;
}

class Crossings : public testing::TestWithParam<Crossing> { };

TEST_P(Crossings, MoveThePictureAsFarAsThePointerMoved)
{
    const Crossing& c = GetParam();
    InputGate gate;
    MonitorLayout layout(640, 480);
    layout.SetMonitors(c.monitors);
    layout.SetWindow(c.window.x, c.window.y, c.window.w, c.window.h);
    Point anchor { c.from.x - c.window.x, c.from.y - c.window.y };
    layout.ToPicture(anchor.x, anchor.y);
    gate.Anchor(anchor.x, anchor.y);
    Point last = Moved(gate, layout, c.from.x - c.window.x, c.from.y - c.window.y);
    const int distance = std::max(std::abs(c.to.x - c.from.x), std::abs(c.to.y - c.from.y));
    int largest = 0;
    for (int done = c.step; done <= distance; done += c.step) {
        const int x = c.from.x + (c.to.x - c.from.x) * done / distance;
        const int y = c.from.y + (c.to.y - c.from.y) * done / distance;
        const Point heard = Moved(gate, layout, x - c.window.x, y - c.window.y);
        largest = std::max({ largest, std::abs(heard.x - last.x), std::abs(heard.y - last.y) });
        last = heard;
    }
    EXPECT_EQ(largest >= 20, c.ends) << "largest move " << largest;
}

const std::vector<SDL_Rect> sideBySide { { 0, 0, 640, 480 }, { 640, 0, 640, 480 } };
const std::vector<SDL_Rect> aboveBelow { { 0, 0, 640, 480 }, { 0, 480, 640, 480 } };
// A letterboxed monitor at 2.25 picture pixels beside a pillarboxed one at 2: their pictures' edges do not meet.
const std::vector<SDL_Rect> wideAndSquare { { 0, 0, 1920, 1080 }, { 1920, 0, 1280, 1024 } };
// Twice the picture above the picture's own size.
const std::vector<SDL_Rect> largeOverSmall { { 0, 0, 1280, 960 }, { 0, 960, 640, 480 } };

INSTANTIATE_TEST_SUITE_P(Seams, Crossings,
    testing::Values(
        Crossing { "SideBySideSlow", sideBySide, { 0, 0, 1280, 480 }, { 600, 240 }, { 680, 250 }, 1, false },
        Crossing { "SideBySideSlowBack", sideBySide, { 0, 0, 1280, 480 }, { 680, 240 }, { 600, 240 }, 1, false },
        Crossing { "SideBySideFast", sideBySide, { 0, 0, 1280, 480 }, { 630, 240 }, { 650, 240 }, 20, true },
        Crossing { "AboveBelowSlow", aboveBelow, { 0, 0, 640, 960 }, { 320, 440 }, { 330, 520 }, 1, false },
        Crossing { "AboveBelowSlowBack", aboveBelow, { 0, 0, 640, 960 }, { 320, 520 }, { 320, 440 }, 1, false },
        Crossing { "AboveBelowFast", aboveBelow, { 0, 0, 640, 960 }, { 320, 470 }, { 320, 490 }, 20, true },
        Crossing { "WideToSquareSlow", wideAndSquare, { 0, 0, 3200, 1080 }, { 1880, 540 }, { 1960, 540 }, 1, false },
        Crossing { "SquareToWideSlow", wideAndSquare, { 0, 0, 3200, 1080 }, { 1960, 540 }, { 1880, 540 }, 1, false },
        // 45 root pixels are 20 of the wide monitor's picture, 40 are 20 of the square one's.
        Crossing { "WideToSquareFast", wideAndSquare, { 0, 0, 3200, 1080 }, { 1900, 540 }, { 1945, 540 }, 45, true },
        Crossing { "SquareToWideFast", wideAndSquare, { 0, 0, 3200, 1080 }, { 1950, 540 }, { 1910, 540 }, 40, true },
        Crossing {
            "WideToSquareNotQuiteFast", wideAndSquare, { 0, 0, 3200, 1080 }, { 1900, 540 }, { 1944, 540 }, 44, false },
        Crossing { "LargeOverSmallSlow", largeOverSmall, { 0, 0, 1280, 1440 }, { 300, 920 }, { 300, 1000 }, 1, false },
        Crossing { "SmallUnderLargeSlow", largeOverSmall, { 0, 0, 1280, 1440 }, { 300, 1000 }, { 300, 920 }, 1, false },
        Crossing { "LargeOverSmallFast", largeOverSmall, { 0, 0, 1280, 1440 }, { 300, 940 }, { 300, 980 }, 40, true }),
    [](const testing::TestParamInfo<Crossing>& info) { return info.param.name; });

} // namespace

// Through Xwayland under a compositor that tells it where the pointer is only when the pointer next moves, the
// correction of the stale position comes with the user's first motion, however late.
TEST(Positions, ThroughXwaylandTheFirstAfterShowingIsTheCorrectionWheneverItComes)
{
    InputGate gate;
    gate.ServedBy(InputGate::Server::xwayland);
    const MonitorLayout layout = PlainLayout();
    gate.Anchor(600, 100);
    SDL_Event shown = At(SdlWindow(SDL_WINDOWEVENT_SHOWN), 1000);
    gate.Admit(shown, layout);
    SDL_Event corrected = At(SdlMotion(32, 40), 1000 + 10 * InputGate::settleTime);
    ASSERT_TRUE(gate.Admit(corrected, layout));
    EXPECT_EQ(corrected.motion.x, 600);
    EXPECT_EQ(corrected.motion.y, 100);
    SDL_Event nudged = At(SdlMotion(34, 40), 1000 + 10 * InputGate::settleTime + 20);
    ASSERT_TRUE(gate.Admit(nudged, layout));
    EXPECT_EQ(nudged.motion.x, 602);
    SDL_Event jumped = At(SdlMotion(94, 40), 1000 + 10 * InputGate::settleTime + 40);
    ASSERT_TRUE(gate.Admit(jumped, layout));
    EXPECT_EQ(jumped.motion.x, 662);
}

// While the compositor places the window, Xwayland may report the pointer once more after its correction, against
// where the window lay a moment before: soon after the showing or the focus no position is a move, later ones are.
TEST(Positions, ThroughXwaylandNoneSoonAfterShowingOrFocusIsAMove)
{
    for (Uint8 what : { SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_FOCUS_GAINED }) {
        InputGate gate;
        gate.ServedBy(InputGate::Server::xwayland);
        const MonitorLayout layout = PlainLayout();
        gate.Anchor(14, 58);
        SDL_Event shown = At(SdlWindow(what), 1000);
        gate.Admit(shown, layout);
        for (const auto& [x, y] : { std::pair { 450, 250 }, std::pair { 99, 62 } }) {
            SDL_Event placing = At(SdlMotion(x, y), 1000 + InputGate::settleTime - 1);
            ASSERT_TRUE(gate.Admit(placing, layout));
            EXPECT_EQ(placing.motion.x, 14);
            EXPECT_EQ(placing.motion.y, 58);
        }
        SDL_Event jumped = At(SdlMotion(159, 62), 1000 + InputGate::settleTime);
        ASSERT_TRUE(gate.Admit(jumped, layout));
        EXPECT_EQ(jumped.motion.x, 74);
        EXPECT_EQ(jumped.motion.y, 58);
    }
}

SDL_Event SdlScancode(Uint32 type, SDL_Scancode code, Uint32 tick)
{
    SDL_Event event = At(SdlKey(type), tick);
    event.key.keysym.scancode = code;
    return event;
}

struct WaylandKeysCase {
    const char* name;
    // Held as the window takes the keyboard: SDL presses these right after the focus.
    std::vector<SDL_Scancode> held;
    // Then, a while later: a release (false) or press (true), and whether the press passes.
    std::vector<std::pair<SDL_Scancode, bool>> later;
    std::vector<bool> passes;
};

void PrintTo(const WaylandKeysCase& each, std::ostream* out)
{
    *out << each.name;
}

class WaylandKeys : public testing::TestWithParam<WaylandKeysCase> { };

TEST_P(WaylandKeys, SdlsPressesWithTheFocusDoNotPassUntilTheKeyIsReleased)
{
    const WaylandKeysCase& each = GetParam();
    InputGate gate;
    gate.ServedBy(InputGate::Server::wayland);
    const MonitorLayout layout = PlainLayout();
    SDL_Event focus = At(SdlWindow(SDL_WINDOWEVENT_FOCUS_GAINED), 1000);
    gate.Admit(focus, layout);
    for (SDL_Scancode code : each.held) {
        SDL_Event own = SdlScancode(SDL_KEYDOWN, code, 1001);
        EXPECT_FALSE(gate.Admit(own, layout)) << "SDL's own press of " << code;
    }
    std::vector<bool> passed;
    Uint32 tick = 3000;
    for (const auto& [code, press] : each.later) {
        SDL_Event event = SdlScancode(press ? SDL_KEYDOWN : SDL_KEYUP, code, tick += 100);
        const bool admitted = gate.Admit(event, layout);
        if (press)
            passed.push_back(admitted);
    }
    EXPECT_EQ(passed, each.passes);
}

INSTANTIATE_TEST_SUITE_P(Keys, WaylandKeys,
    testing::Values(WaylandKeysCase { "SuperThenItsRelease", { SDL_SCANCODE_LGUI },
                        { { SDL_SCANCODE_LGUI, false }, { SDL_SCANCODE_A, true } }, { true } },
        WaylandKeysCase { "CtrlPressedAgain", { SDL_SCANCODE_LCTRL },
            { { SDL_SCANCODE_LCTRL, false }, { SDL_SCANCODE_LCTRL, true } }, { true } },
        WaylandKeysCase { "SuperHeldOtherKeyFree", { SDL_SCANCODE_LGUI }, { { SDL_SCANCODE_A, true } }, { true } },
        WaylandKeysCase { "NothingHeld", {}, { { SDL_SCANCODE_LCTRL, true } }, { true } },
        WaylandKeysCase { "AModifierLongAfterTheFocus", {}, { { SDL_SCANCODE_LGUI, true } }, { true } }),
    [](const testing::TestParamInfo<WaylandKeysCase>& info) { return std::string(info.param.name); });

// On Wayland every output has a window of its own; positions on the plane of outputs. The pointer's entering a
// window is measured, across the seam too; the first motion after the window went full screen is where the pointer
// really is, since the entering may have been reported for where the window lay before.
TEST(Positions, OnWaylandTheFirstMotionAfterTheWindowChangedIsWhereThePointerIs)
{
    MonitorLayout layout(640, 480);
    layout.SetMonitors({ { 0, 0, 640, 480 }, { 640, 0, 640, 480 } });
    layout.SetWindow(0, 0, 1280, 480);
    InputGate gate;
    gate.ServedBy(InputGate::Server::wayland);
    SDL_Event resized = SdlWindow(SDL_WINDOWEVENT_SIZE_CHANGED);
    gate.Admit(resized, layout);
    SDL_Event enter = SdlWindow(SDL_WINDOWEVENT_ENTER);
    gate.Admit(enter, layout);
    SDL_Event entered = SdlMotion(40, 160);
    ASSERT_TRUE(gate.Admit(entered, layout));
    EXPECT_EQ(entered.motion.x, 40);
    const Point real = Moved(gate, layout, 630, 200);
    EXPECT_EQ(real.x, 40);
    EXPECT_EQ(real.y, 160);
    Moved(gate, layout, 638, 200);
    gate.Admit(enter, layout);
    const Point crossed = Moved(gate, layout, 641, 200);
    EXPECT_EQ(crossed.x, 51);
    const Point jumped = Moved(gate, layout, 700, 200);
    EXPECT_EQ(jumped.x, 110);
}
