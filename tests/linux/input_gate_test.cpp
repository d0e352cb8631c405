// The gate between SDL's events and the program's messages on X11: held keys and their autorepeat, SDL's own presses
// at focus, and pointer positions across the window's showing, focus and the pointer's entering it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compat/sdl/input_gate.h"
#include "compat/sdl/x11/raw_input.h"

namespace {

using sdl::InputGate;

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

// The server's press of `keycode` and SDL's event of it: whether the program hears of it.
bool Press(InputGate& gate, unsigned keycode, Time time)
{
    gate.NoteRaw(RawKey(KeyPress, keycode, time));
    SDL_Event event = SdlKey(SDL_KEYDOWN);
    return gate.Admit(event);
}

void Release(InputGate& gate, unsigned keycode, Time time)
{
    gate.NoteRaw(RawKey(KeyRelease, keycode, time));
    SDL_Event event = SdlKey(SDL_KEYUP);
    gate.Admit(event);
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
    InputGate::Keys down = Held({ keyA, keySuper });
    gate.QueryKeysWith([&](InputGate::Keys& keys) {
        keys = down;
        return true;
    });
    gate.TakeKeyboard(Held({}));
    SDL_Event focus = SdlWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    focus.common.timestamp = 1000;
    gate.Admit(focus);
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
// SDL's Alt and Ctrl are its own account of the key events it heard: an Alt released while a window manager's
// switcher had the keyboard stays held there. The server's state with each key is what counts, for the key's event and
// for SDL's own from then on.
TEST(Modifiers, AreTheServersWithEachKey)
{
    struct Case {
        const char* name;
        unsigned xState;
        Uint16 sdlMod;
        Uint16 expected;
    };
    for (const Case& c : {
             Case { "AltReleasedElsewhere", 0, KMOD_LALT, KMOD_NONE },
             Case { "CtrlReleasedElsewhere", 0, KMOD_LCTRL | KMOD_LSHIFT, KMOD_LSHIFT },
             Case { "AltHeld", Mod1Mask, KMOD_LALT, KMOD_LALT },
             Case { "AltNotHeardPressed", Mod1Mask, KMOD_NONE, KMOD_LALT },
             Case { "ShiftLeftAsItIs", ShiftMask, KMOD_LSHIFT, KMOD_LSHIFT },
         }) {
        InputGate gate;
        SDL_SetModState(static_cast<SDL_Keymod>(c.sdlMod));
        XEvent event {};
        event.xkey.type = KeyPress;
        event.xkey.keycode = keyA;
        event.xkey.time = 100;
        event.xkey.state = c.xState;
        gate.NoteRaw(sdl::RawInputOf(event));
        SDL_Event key = SdlKey(SDL_KEYDOWN);
        key.key.keysym.scancode = SDL_SCANCODE_A;
        key.key.keysym.mod = c.sdlMod;
        EXPECT_TRUE(gate.Admit(key)) << c.name;
        EXPECT_EQ(key.key.keysym.mod, c.expected) << c.name;
        EXPECT_EQ(SDL_GetModState(), c.expected) << c.name;
    }
    SDL_SetModState(KMOD_NONE);
}

TEST(SdlsOwnPresses, DoNotPass)
{
    InputGate gate;
    gate.TakeKeyboard(Held({}));
    SDL_Event event = SdlKey(SDL_KEYDOWN);
    EXPECT_FALSE(gate.Admit(event));
    // Nor one that follows another raw event than a press.
    gate.NoteRaw(RawKey(KeyPress, keyA, 100));
    XEvent other {};
    other.type = PropertyNotify;
    gate.NoteRaw(sdl::RawInputOf(other));
    event = SdlKey(SDL_KEYDOWN);
    EXPECT_FALSE(gate.Admit(event));
}

struct Point {
    int x;
    int y;
};

// What the program hears for SDL's motion to (x, y), long after the window came up.
Point Moved(InputGate& gate, int x, int y)
{
    SDL_Event event = SdlMotion(x, y);
    event.common.timestamp = 60000;
    EXPECT_TRUE(gate.Admit(event));
    return { event.motion.x, event.motion.y };
}

TEST(Positions, AreTheTrueOnesFromTheAnchorOn)
{
    InputGate gate;
    gate.Anchor(100, 100);
    const Point moved = Moved(gate, 130, 100);
    EXPECT_EQ(moved.x, 130);
    EXPECT_EQ(moved.y, 100);
}

// The window's showing, focus and moves ask where the pointer really is; motion measured from there.
TEST(Positions, ContinueFromTheTruePositionAfterTheWindowMoves)
{
    InputGate gate;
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
        gate.Admit(event);
        const Point moved = Moved(gate, real.x + 5, real.y);
        EXPECT_EQ(moved.x, 105) << static_cast<int>(what);
        EXPECT_EQ(moved.y, 100) << static_cast<int>(what);
        gate.Anchor(100, 100);
    }
}

TEST(Positions, WhereThePointerEntersTheWindowIsNoMove)
{
    InputGate gate;
    gate.Anchor(100, 100);
    SDL_Event enter = SdlWindow(SDL_WINDOWEVENT_ENTER);
    gate.Admit(enter);
    const Point entered = Moved(gate, 400, 300);
    EXPECT_EQ(entered.x, 100);
    EXPECT_EQ(entered.y, 100);
    // The next motion is measured from there: a jump still shows.
    const Point jumped = Moved(gate, 440, 300);
    EXPECT_EQ(jumped.x, 140);
    EXPECT_EQ(jumped.y, 100);
}

// Only the motion right after the entering is its position; a later one is the user's.
TEST(Positions, AJumpAfterOtherEventsStillShows)
{
    InputGate gate;
    gate.Anchor(100, 100);
    SDL_Event enter = SdlWindow(SDL_WINDOWEVENT_ENTER);
    gate.Admit(enter);
    SDL_Event other = SdlWindow(SDL_WINDOWEVENT_EXPOSED);
    gate.Admit(other);
    const Point jumped = Moved(gate, 400, 300);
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
        gate.Anchor(320, 240);
        SDL_Event shown = At(SdlWindow(what), 1000);
        gate.Admit(shown);
        SDL_Event corrected = At(SdlMotion(30, 40), 1000 + InputGate::settleTime - 1);
        ASSERT_TRUE(gate.Admit(corrected));
        EXPECT_EQ(corrected.motion.x, 320);
        EXPECT_EQ(corrected.motion.y, 240);
        SDL_Event jumped = At(SdlMotion(80, 40), 1000 + InputGate::settleTime);
        ASSERT_TRUE(gate.Admit(jumped));
        EXPECT_EQ(jumped.motion.x, 370);
    }
    InputGate gate;
    gate.Anchor(320, 240);
    SDL_Event shown = At(SdlWindow(SDL_WINDOWEVENT_SHOWN), 1000);
    gate.Admit(shown);
    SDL_Event late = At(SdlMotion(30, 40), 1000 + InputGate::settleTime + 1);
    ASSERT_TRUE(gate.Admit(late));
    EXPECT_EQ(late.motion.x, 30);
}

// After the monitors change under the window, SDL may still give a position it took through the old layout: the
// first in the settle time continues from the last one the program heard, and the next move counts again.
TEST(Positions, TheFirstSoonAfterTheMonitorsChangedIsNoMove)
{
    InputGate gate;
    gate.Anchor(50, 34);
    gate.Resettle(1000);
    SDL_Event stale = At(SdlMotion(640, 34), 1000 + InputGate::settleTime - 1);
    ASSERT_TRUE(gate.Admit(stale));
    EXPECT_EQ(stale.motion.x, 50);
    EXPECT_EQ(stale.motion.y, 34);
    SDL_Event jumped = At(SdlMotion(400, 34), 1000 + InputGate::settleTime);
    ASSERT_TRUE(gate.Admit(jumped));
    EXPECT_EQ(jumped.motion.x, 50 - 240);
}

} // namespace

// Through Xwayland under a compositor that tells it where the pointer is only when the pointer next moves, the
// correction of the stale position comes with the user's first motion, however late.
TEST(Positions, ThroughXwaylandTheFirstAfterShowingIsTheCorrectionWheneverItComes)
{
    InputGate gate;
    gate.ServedBy(InputGate::Server::xwayland);
    gate.Anchor(600, 100);
    SDL_Event shown = At(SdlWindow(SDL_WINDOWEVENT_SHOWN), 1000);
    gate.Admit(shown);
    SDL_Event corrected = At(SdlMotion(32, 40), 1000 + 10 * InputGate::settleTime);
    ASSERT_TRUE(gate.Admit(corrected));
    EXPECT_EQ(corrected.motion.x, 600);
    EXPECT_EQ(corrected.motion.y, 100);
    SDL_Event nudged = At(SdlMotion(34, 40), 1000 + 10 * InputGate::settleTime + 20);
    ASSERT_TRUE(gate.Admit(nudged));
    EXPECT_EQ(nudged.motion.x, 602);
    SDL_Event jumped = At(SdlMotion(94, 40), 1000 + 10 * InputGate::settleTime + 40);
    ASSERT_TRUE(gate.Admit(jumped));
    EXPECT_EQ(jumped.motion.x, 662);
}

// While the compositor places the window, Xwayland may report the pointer once more after its correction, against
// where the window lay a moment before: soon after the showing or the focus no position is a move, later ones are.
TEST(Positions, ThroughXwaylandNoneSoonAfterShowingOrFocusIsAMove)
{
    for (Uint8 what : { SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_FOCUS_GAINED }) {
        InputGate gate;
        gate.ServedBy(InputGate::Server::xwayland);
        gate.Anchor(14, 58);
        SDL_Event shown = At(SdlWindow(what), 1000);
        gate.Admit(shown);
        for (const auto& [x, y] : { std::pair { 450, 250 }, std::pair { 99, 62 } }) {
            SDL_Event placing = At(SdlMotion(x, y), 1000 + InputGate::settleTime - 1);
            ASSERT_TRUE(gate.Admit(placing));
            EXPECT_EQ(placing.motion.x, 14);
            EXPECT_EQ(placing.motion.y, 58);
        }
        SDL_Event jumped = At(SdlMotion(159, 62), 1000 + InputGate::settleTime);
        ASSERT_TRUE(gate.Admit(jumped));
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
    SDL_Event focus = At(SdlWindow(SDL_WINDOWEVENT_FOCUS_GAINED), 1000);
    gate.Admit(focus);
    for (SDL_Scancode code : each.held) {
        SDL_Event own = SdlScancode(SDL_KEYDOWN, code, 1001);
        EXPECT_FALSE(gate.Admit(own)) << "SDL's own press of " << code;
    }
    std::vector<bool> passed;
    Uint32 tick = 3000;
    for (const auto& [code, press] : each.later) {
        SDL_Event event = SdlScancode(press ? SDL_KEYDOWN : SDL_KEYUP, code, tick += 100);
        const bool admitted = gate.Admit(event);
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
    InputGate gate;
    gate.ServedBy(InputGate::Server::wayland);
    SDL_Event resized = SdlWindow(SDL_WINDOWEVENT_SIZE_CHANGED);
    gate.Admit(resized);
    SDL_Event enter = SdlWindow(SDL_WINDOWEVENT_ENTER);
    gate.Admit(enter);
    SDL_Event entered = SdlMotion(40, 160);
    ASSERT_TRUE(gate.Admit(entered));
    EXPECT_EQ(entered.motion.x, 40);
    const Point real = Moved(gate, 630, 200);
    EXPECT_EQ(real.x, 40);
    EXPECT_EQ(real.y, 160);
    Moved(gate, 638, 200);
    gate.Admit(enter);
    const Point crossed = Moved(gate, 641, 200);
    EXPECT_EQ(crossed.x, 51);
    const Point jumped = Moved(gate, 700, 200);
    EXPECT_EQ(jumped.x, 110);
}

// A compositor that tells the pointer's entering only as the pointer moves tells it with the user's first motion, long
// after the window came up: that position is where the pointer is, and the next motion of a jump counts.
TEST(Positions, OnWaylandAnEnteringLongAfterTheWindowChangedIsWhereThePointerIs)
{
    InputGate gate;
    gate.ServedBy(InputGate::Server::wayland);
    SDL_Event resized = At(SdlWindow(SDL_WINDOWEVENT_SIZE_CHANGED), 1000);
    gate.Admit(resized);
    SDL_Event enter = At(SdlWindow(SDL_WINDOWEVENT_ENTER), 1000 + InputGate::settleTime + 500);
    gate.Admit(enter);
    SDL_Event entered = At(SdlMotion(100, 100), 1000 + InputGate::settleTime + 500);
    ASSERT_TRUE(gate.Admit(entered));
    EXPECT_EQ(entered.motion.x, 100);
    const Point jumped = Moved(gate, 160, 110);
    EXPECT_EQ(jumped.x, 160);
    EXPECT_EQ(jumped.y, 110);
}

// As an output goes off, the compositor puts the pointer on another, in another of the windows or the same one: the
// first position soon after the outputs changed is no move, entering a window or not; one long after is the user's.
// The motion after it counts either way.
struct OutputsChangedCase {
    const char* name;
    bool entering;
    Uint32 after;
    bool moved;
};

void PrintTo(const OutputsChangedCase& c, std::ostream* out)
{
    *out << c.name;
}

class OnWaylandOutputsChanged : public testing::TestWithParam<OutputsChangedCase> { };

TEST_P(OnWaylandOutputsChanged, OnlyTheFirstPositionSoonAfterIsNoMove)
{
    const OutputsChangedCase& c = GetParam();
    InputGate gate;
    gate.ServedBy(InputGate::Server::wayland);
    gate.Anchor(479, 269);
    gate.OutputsChanged(1000);
    if (c.entering) {
        SDL_Event enter = At(SdlWindow(SDL_WINDOWEVENT_ENTER), 1000 + c.after);
        gate.Admit(enter);
    }
    SDL_Event put = At(SdlMotion(1439, 269), 1000 + c.after);
    ASSERT_TRUE(gate.Admit(put));
    EXPECT_EQ(put.motion.x, c.moved ? 1439 : 479);
    SDL_Event nudged = At(SdlMotion(1441, 269), 1000 + c.after + 20);
    ASSERT_TRUE(gate.Admit(nudged));
    EXPECT_EQ(nudged.motion.x, c.moved ? 1441 : 481);
}

INSTANTIATE_TEST_SUITE_P(Positions, OnWaylandOutputsChanged,
    testing::Values(OutputsChangedCase { "EnteringSoonAfter", true, 0, false },
        OutputsChangedCase { "MotionSoonAfter", false, InputGate::settleTime - 1, false },
        OutputsChangedCase { "EnteringLongAfter", true, InputGate::settleTime + 500, true },
        OutputsChangedCase { "MotionLongAfter", false, InputGate::settleTime + 500, true }),
    [](const testing::TestParamInfo<OutputsChangedCase>& info) { return std::string(info.param.name); });
