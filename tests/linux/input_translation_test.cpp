// SDL's input events turned into window messages: which message, and what its wParam and lParam carry.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "compat/sdl/sdl_input.h"

namespace sdl {

// Stands in namespace sdl, beside WindowMessage, because gtest compares the vectors element by
// element and finds the operator by the argument's namespace; in the unnamed namespace below it
// would not be found. A field that should count in the tests has to be compared here, or messages
// differing in it pass as equal.
bool operator==(const WindowMessage& a, const WindowMessage& b)
{
    return a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam;
}

// Found by gtest in the same way, so that a failed comparison prints the messages in readable form
// instead of falling back on its default printing.
std::ostream& operator<<(std::ostream& out, const WindowMessage& m)
{
    // std::hex stays set on a stream, so std::dec at the end keeps later numbers in gtest's output
    // decimal.
    return out << std::hex << "{message 0x" << m.message << ", wParam 0x" << m.wParam << ", lParam 0x" << m.lParam
               << "}" << std::dec;
}

}  // namespace sdl

namespace {

using sdl::WindowMessage;

// The caller gives the modifiers outright; they are not worked out from the scancode. So a Shift
// or Alt press needs its own KMOD flag, and the release of Alt can be built with none, as
// AltAloneIsASystemKey does.
SDL_Event Key(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0)
{
    SDL_Event event{};
    event.key.type = type;
    // Follows from the type, so the two can't disagree.
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    return event;
}

// Carries just the one button that changed, with no mask of the others held; a translator has to
// remember those from earlier events of the sequence.
SDL_Event Button(Uint32 type, Uint8 button, int x, int y)
{
    SDL_Event event{};
    event.button.type = type;
    event.button.button = button;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    return event;
}

// `buttons` is SDL's mask of held buttons, such as SDL_BUTTON_LMASK, not a button number. A motion
// can therefore report a held button without a press before it in the sequence.
SDL_Event Motion(int x, int y, Uint32 buttons = 0)
{
    SDL_Event event{};
    event.motion.type = SDL_MOUSEMOTION;
    event.motion.state = buttons;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// The vertical amount comes first, since most cases need nothing else. No pointer position is set
// here, which is why the expected lParam comes from the events before the wheel.
SDL_Event Wheel(int y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL, int x = 0)
{
    SDL_Event event{};
    event.wheel.type = SDL_MOUSEWHEEL;
    event.wheel.x = x;
    event.wheel.y = y;
    event.wheel.direction = direction;
    return event;
}

SDL_Event WindowEvent(Uint8 what)
{
    SDL_Event event{};
    event.window.type = SDL_WINDOWEVENT;
    event.window.event = what;
    return event;
}

// For events whose type alone matters: all other fields stay zero.
SDL_Event OfType(Uint32 type)
{
    SDL_Event event{};
    event.type = type;
    return event;
}

constexpr LPARAM pressed = 1;                 // a repeat count of 1
constexpr LPARAM repeated = 1 | 1 << 30;      // and the key was down before
// Bits 31 and 30 with a repeat count of 1. Together with the context code a release becomes
// 0xE0000001.
constexpr LPARAM releasedKey = 0xC0000001;    // the key was down and is being released
constexpr LPARAM withAlt = 1 << 29;           // the context code
// Windows virtual key codes. Left and right keys share one code here: the right Shift is expected
// as vkShift, the left Alt as vkMenu. Letters and digits need no constant, as their codes are the
// characters 'A' to 'Z' and '0' to '9'.
constexpr WPARAM vkShift = 0x10, vkMenu = 0x12, vkEscape = 0x1B, vkReturn = 0x0D, vkF1 = 0x70, vkF10 = 0x79;
constexpr WPARAM vkNumpad0 = 0x60;
// Flags for the wParam of mouse messages, combined by OR: left and right held together give 0x03.
// The wheel message has them in its low word, below the turn.
constexpr WPARAM mkLButton = 0x01, mkRButton = 0x02, mkShift = 0x04, mkMButton = 0x10;

// Packs x into the low 16 bits and y into the high ones. The masks keep a negative x from spilling
// into y's half: -10 becomes 0xFFF6, so At(-10, 5) is 0x0005FFF6.
LPARAM At(int x, int y) { return static_cast<LPARAM>((y & 0xFFFF) << 16 | (x & 0xFFFF)); }

// The name becomes the last part of the test's name, so it has to be unique within its suite and
// made of letters, digits or underscores. An empty `messages` means that the events must give
// nothing.
struct TranslationCase {
    std::string name;
    std::vector<SDL_Event> events;
    std::vector<WindowMessage> messages;
};

void PrintTo(const TranslationCase& c, std::ostream* out) { *out << c.name; }

class Translation : public testing::TestWithParam<TranslationCase> {};

// Each sequence goes through one translator, as SDL reports it, and gives exactly these messages in this order.
TEST_P(Translation, GivesTheWindowMessages)
{
    // Made anew for each case, so held buttons and the last pointer position carry over between
    // events of one sequence but not between cases.
    sdl::InputTranslator translator;
    std::vector<WindowMessage> messages;
    for (const SDL_Event& event : GetParam().events) {
        WindowMessage message{};
        // A false result means the event has no message, and nothing is recorded for it. One event
        // can add one message at most.
        if (translator.Translate(event, message))
            messages.push_back(message);
    }
    // Compares count, order and content, so a surplus message fails the case just as a missing one
    // does.
    EXPECT_EQ(messages, GetParam().messages);
}

// Letters are expected by keysym, in upper case: scancode Q with SDLK_a gives 'A'. The repeat flag
// alone separates the first two presses, 0x00000001 and 0x40000001 in lParam.
INSTANTIATE_TEST_SUITE_P(
    Keys, Translation,
    testing::Values(
        TranslationCase{"PressReleaseAndRepeat",
                        {Key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a), Key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, 0, 1),
                         Key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a)},
                        {{WM_KEYDOWN, 'A', pressed}, {WM_KEYDOWN, 'A', repeated}, {WM_KEYUP, 'A', releasedKey}}},
        TranslationCase{"VirtualKeys",
                        {Key(SDL_KEYDOWN, SDL_SCANCODE_7, SDLK_7), Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE),
                         Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN), Key(SDL_KEYDOWN, SDL_SCANCODE_F1, SDLK_F1),
                         Key(SDL_KEYDOWN, SDL_SCANCODE_KP_0, SDLK_KP_0),
                         Key(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_RSHIFT)},
                        {{WM_KEYDOWN, '7', pressed}, {WM_KEYDOWN, vkEscape, pressed}, {WM_KEYDOWN, vkReturn, pressed},
                         {WM_KEYDOWN, vkF1, pressed}, {WM_KEYDOWN, vkNumpad0, pressed},
                         {WM_KEYDOWN, vkShift, pressed}}},
        // On a French layout the key left of Z types an A.
        TranslationCase{"LettersFollowTheLayout",
                        {Key(SDL_KEYDOWN, SDL_SCANCODE_Q, SDLK_a)},
                        {{WM_KEYDOWN, 'A', pressed}}},
        TranslationCase{"KeyWithoutAVirtualKeyStillPresses",
                        {Key(SDL_KEYDOWN, SDL_SCANCODE_AUDIOPLAY, SDLK_AUDIOPLAY)},
                        {{WM_KEYDOWN, 0xFF, pressed}}},
        TranslationCase{"AltAloneIsASystemKey",
                        {Key(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT),
                         Key(SDL_KEYUP, SDL_SCANCODE_LALT, SDLK_LALT)},
                        {{WM_SYSKEYDOWN, vkMenu, pressed | withAlt},
                         {WM_SYSKEYUP, vkMenu, releasedKey | withAlt}}},
        TranslationCase{"KeysHeldWithEitherAltAreSystemKeys",
                        {Key(SDL_KEYDOWN, SDL_SCANCODE_X, SDLK_x, KMOD_LALT),
                         Key(SDL_KEYUP, SDL_SCANCODE_X, SDLK_x, KMOD_RALT)},
                        {{WM_SYSKEYDOWN, 'X', pressed | withAlt}, {WM_SYSKEYUP, 'X', releasedKey | withAlt}}},
        // Ctrl with Alt is how AltGr types on Windows; those keys are ordinary ones.
        TranslationCase{"KeysHeldWithCtrlAndAltAreOrdinary",
                        {Key(SDL_KEYDOWN, SDL_SCANCODE_X, SDLK_x, KMOD_LCTRL | KMOD_RALT)},
                        {{WM_KEYDOWN, 'X', pressed}}},
        TranslationCase{"F10IsASystemKeyWithoutAlt",
                        {Key(SDL_KEYDOWN, SDL_SCANCODE_F10, SDLK_F10), Key(SDL_KEYUP, SDL_SCANCODE_F10, SDLK_F10)},
                        {{WM_SYSKEYDOWN, vkF10, pressed}, {WM_SYSKEYUP, vkF10, releasedKey}}}),
    [](const testing::TestParamInfo<TranslationCase>& info) { return info.param.name; });

// A release no longer counts its own button, hence wParam 0. Wheel turns are multiples of 120 in
// the high word as 16-bit two's complement: -2 notches are -240, or 0xFF10, and one flipped notch
// is -120, or 0xFF88. Button events move the remembered position too, so the second wheel reports
// (50, 60); before any position it is (0, 0). A motion has no modifier field, so its Shift must
// come from the key press before it.
INSTANTIATE_TEST_SUITE_P(
    Mouse, Translation,
    testing::Values(
        TranslationCase{"EachButtonPressAndRelease",
                        {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20),
                         Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 20),
                         Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 20),
                         Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 10, 20),
                         Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 10, 20),
                         Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 10, 20)},
                        {{WM_LBUTTONDOWN, mkLButton, At(10, 20)}, {WM_LBUTTONUP, 0, At(10, 20)},
                         {WM_RBUTTONDOWN, mkRButton, At(10, 20)}, {WM_RBUTTONUP, 0, At(10, 20)},
                         {WM_MBUTTONDOWN, mkMButton, At(10, 20)}, {WM_MBUTTONUP, 0, At(10, 20)}}},
        TranslationCase{"ButtonsHeldTogether",
                        {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1),
                         Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 1)},
                        {{WM_LBUTTONDOWN, mkLButton, At(1, 1)}, {WM_RBUTTONDOWN, mkLButton | mkRButton, At(1, 1)}}},
        TranslationCase{"ExtraButtonsAreNotHeardOf", {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 1, 1)}, {}},
        TranslationCase{"MotionInPictureCoordinates",
                        {Motion(0, 0), Motion(639, 479)},
                        {{WM_MOUSEMOVE, 0, 0}, {WM_MOUSEMOVE, 0, 479 << 16 | 639}}},
        // Positions in the black bars lie outside the picture; each half keeps its own sign.
        TranslationCase{"PositionsOutsideThePicture",
                        {Motion(-10, 5), Motion(700, -3)},
                        {{WM_MOUSEMOVE, 0, 0x0005FFF6}, {WM_MOUSEMOVE, 0, 0xFFFD02BC}}},
        TranslationCase{"MotionWithAButtonAndShiftHeld",
                        {Key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT),
                         Motion(1, 2, SDL_BUTTON_LMASK)},
                        {{WM_KEYDOWN, vkShift, pressed}, {WM_MOUSEMOVE, mkLButton | mkShift, At(1, 2)}}},
        TranslationCase{"WheelAtThePointersLastPosition",
                        {Motion(30, 40), Wheel(1), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 50, 60), Wheel(-2)},
                        {{WM_MOUSEMOVE, 0, At(30, 40)},
                         {WM_MOUSEWHEEL, 120 << 16, At(30, 40)},
                         {WM_RBUTTONDOWN, mkRButton, At(50, 60)},
                         {WM_MOUSEWHEEL, 0xFF10u << 16 | mkRButton, At(50, 60)}}},
        TranslationCase{"FlippedWheelTurnsTheOtherWay",
                        {Wheel(1, SDL_MOUSEWHEEL_FLIPPED)},
                        {{WM_MOUSEWHEEL, 0xFF88u << 16, At(0, 0)}}},
        TranslationCase{"SidewaysWheelIsNotHeardOf", {Wheel(0, SDL_MOUSEWHEEL_NORMAL, 1)}, {}}),
    [](const testing::TestParamInfo<TranslationCase>& info) { return info.param.name; });

// Repeats are not merged: a close request followed by SDL_QUIT gives two WM_CLOSE, and hiding
// followed by minimising gives two WM_ACTIVATEAPP. Losing the focus alone gives no message, unlike
// being hidden or minimised.
INSTANTIATE_TEST_SUITE_P(
    Window, Translation,
    testing::Values(
        TranslationCase{"CloseRequestAndQuitAskToClose",
                        {WindowEvent(SDL_WINDOWEVENT_CLOSE), OfType(SDL_QUIT)},
                        {{WM_CLOSE, 0, 0}, {WM_CLOSE, 0, 0}}},
        TranslationCase{"HiddenOrMinimisedIsTheScreenTakenAway",
                        {WindowEvent(SDL_WINDOWEVENT_HIDDEN), WindowEvent(SDL_WINDOWEVENT_MINIMIZED)},
                        {{WM_ACTIVATEAPP, FALSE, 0}, {WM_ACTIVATEAPP, FALSE, 0}}},
        TranslationCase{"OtherEventsAreNotHeardOf",
                        {WindowEvent(SDL_WINDOWEVENT_EXPOSED), WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED),
                         WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(SDL_WINDOWEVENT_SHOWN),
                         WindowEvent(SDL_WINDOWEVENT_ENTER), OfType(SDL_TEXTINPUT), OfType(SDL_KEYMAPCHANGED)},
                        {}}),
    [](const testing::TestParamInfo<TranslationCase>& info) { return info.param.name; });

}  // namespace
