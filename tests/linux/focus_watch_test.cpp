// When another window's taking the keyboard ends the program: a loss that lasts, to another program's window, or
// where the server cannot tell to whom; not one in the window's first moments that does not last, nor one to a
// window manager's own popup, nor one the focus comes back from.
#include <gtest/gtest.h>

#include <vector>

#include "compat/sdl/focus_watch.h"

namespace {

using sdl::FocusWatch;
using Holder = FocusWatch::Holder;

constexpr Uint32 shownAt = 1000;
constexpr Uint32 settled = shownAt + FocusWatch::startTime;

SDL_WindowEvent Window(Uint8 what, Uint32 tick)
{
    SDL_WindowEvent event {};
    event.type = SDL_WINDOWEVENT;
    event.event = what;
    event.timestamp = tick;
    return event;
}

struct Look {
    Uint32 at;
    Holder holder;
    bool takenAway;
};

struct FocusCase {
    const char* name;
    // When the focus was lost, and when it came back (0: never).
    Uint32 lostAt;
    Uint32 gainedAt;
    std::vector<Look> looks;
};

void PrintTo(const FocusCase& c, std::ostream* out)
{
    *out << c.name;
}

class Focus : public testing::TestWithParam<FocusCase> { };

TEST_P(Focus, IsTakenAwayOnlyByALastingLoss)
{
    const FocusCase& c = GetParam();
    FocusWatch watch;
    watch.Notice(Window(SDL_WINDOWEVENT_SHOWN, shownAt));
    watch.Notice(Window(SDL_WINDOWEVENT_FOCUS_GAINED, shownAt + 10));
    watch.Notice(Window(SDL_WINDOWEVENT_FOCUS_LOST, c.lostAt));
    if (c.gainedAt != 0)
        watch.Notice(Window(SDL_WINDOWEVENT_FOCUS_GAINED, c.gainedAt));
    for (const Look& look : c.looks) {
        const bool away = watch.Away();
        EXPECT_EQ(away && watch.TakenAway(look.at, look.holder), look.takenAway) << "at " << look.at;
    }
}

constexpr Uint32 lost = settled + 5000;

INSTANTIATE_TEST_SUITE_P(Losses, Focus,
    testing::Values(
        FocusCase { "ToAnotherProgramsWindow", lost, 0,
            { { lost + FocusWatch::restTime - 1, Holder::other, false },
                { lost + FocusWatch::restTime, Holder::other, true },
                // Once.
                { lost + FocusWatch::restTime + 20, Holder::other, false } } },
        FocusCase { "BackAgain", lost, lost + 50, { { lost + 2000, Holder::other, false } } },
        FocusCase { "BackAsTheServerTells", lost, 0,
            { { lost + 50, Holder::ours, false }, { lost + 2000, Holder::other, false } } },
        // A window manager's popup has it; then the user picks another program's window.
        FocusCase { "ToAPopupThenAnotherWindow", lost, 0,
            { { lost + 5000, Holder::nobody, false }, { lost + 5020, Holder::other, true } } },
        // Through Xwayland to a native window, or natively on Wayland: no passing switcher's.
        FocusCase { "ToAWindowNobodyNames", lost, 0,
            { { lost + FocusWatch::unknownTime - 1, Holder::unknown, false },
                { lost + FocusWatch::unknownTime, Holder::unknown, true } } },
        // The window manager hands the focus about as the window comes up.
        FocusCase { "InTheFirstMomentsAndBack", shownAt + 200, shownAt + 400, { { settled + 2000, Holder::other, false } } },
        FocusCase { "InTheFirstMomentsAndStillAway", shownAt + 200, 0,
            { { settled, Holder::other, false }, { settled + FocusWatch::restTime, Holder::other, true } } }),
    [](const testing::TestParamInfo<FocusCase>& info) { return std::string(info.param.name); });

} // namespace

// A window moved or resized (an output came, went or changed) starts the first moments again: a loss then, however
// late in the run, ends nothing unless it lasts past them.
TEST(FocusAfterAnOutputChange, IsLostOnlyWhereItLastsPastTheWindowsPlacing)
{
    FocusWatch watch;
    watch.Notice(Window(SDL_WINDOWEVENT_SHOWN, shownAt));
    const Uint32 change = settled + 60000;
    watch.Notice(Window(SDL_WINDOWEVENT_FOCUS_LOST, change + 5));
    watch.Notice(Window(SDL_WINDOWEVENT_SIZE_CHANGED, change + 10));
    ASSERT_TRUE(watch.Away());
    EXPECT_FALSE(watch.TakenAway(change + 10 + FocusWatch::startTime - 1, Holder::unknown));
    EXPECT_FALSE(watch.TakenAway(change + 10 + FocusWatch::startTime + FocusWatch::unknownTime - 1, Holder::unknown));
    EXPECT_TRUE(watch.TakenAway(change + 10 + FocusWatch::startTime + FocusWatch::unknownTime, Holder::unknown));
}
