// The gate between SDL's events and the program's messages on X11: held keys and their autorepeat, SDL's own presses
// at focus, and pointer positions across the window's showing, focus and the pointer's entering it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compat/sdl/input_gate.h"

namespace {

using sdl::InputGate;
using sdl::MonitorLayout;

constexpr unsigned keyA = 38;
constexpr unsigned keySuper = 133;

XEvent RawKey(int type, unsigned keycode, Time time)
{
    XEvent event {};
    event.xkey.type = type;
    event.xkey.keycode = keycode;
    event.xkey.time = time;
    return event;
}

XEvent RawKeymap(const std::vector<unsigned>& down)
{
    XEvent event {};
    event.xkeymap.type = KeymapNotify;
    for (unsigned key : down)
        event.xkeymap.key_vector[key / 8] = static_cast<char>(event.xkeymap.key_vector[key / 8] | 1 << (key % 8));
    return event;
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
    gate.NoteRaw(other);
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

TEST(Positions, OnTwoMonitorsArePictureCoordinatesOfTheMonitorUnderThePointer)
{
    InputGate gate;
    MonitorLayout layout(640, 480);
    layout.SetMonitors({ { 0, 0, 1280, 960 }, { 1280, 0, 640, 480 } });
    layout.SetWindow(0, 0, 1920, 960);
    gate.Anchor(0, 0);
    const Point left = Moved(gate, layout, 640, 480);
    EXPECT_EQ(left.x, 320);
    EXPECT_EQ(left.y, 240);
    const Point right = Moved(gate, layout, 1280 + 320, 240);
    EXPECT_EQ(right.x, 320);
    EXPECT_EQ(right.y, 240);
}

} // namespace
