// The Wayland driver's own work: a window on each output, the outputs' plane that the pointer moves over, the
// keyboards that come to the seat, and the end of the connection.
#include "compat/sdl/driver.h"

#include <SDL_syswm.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "compat/sdl/display_loss.h"
#include "compat/sdl/wayland/arriving_keyboards.h"
#include "compat/sdl/wayland/output_heads.h"
#include "compat/sdl/wayland/shared_memory_present.h"

namespace sdl {

namespace {

class WaylandDriver final : public Driver {
public:
    WaylandDriver(int pictureWidth, int pictureHeight)
        : pictureWidth_(pictureWidth)
        , pictureHeight_(pictureHeight)
    {
    }
    ~WaylandDriver() override
    {
        heads_.Stop();
        keyboards_.Stop();
    }

    void Attach(const SDL_SysWMinfo* info, PresentTarget& target, InputGate& gate) override
    {
        if (info == nullptr || info->subsystem != SDL_SYSWM_WAYLAND)
            return;
        display_ = info->info.wl.display;
        target.wayland = display_;
        gate.ServedBy(InputGate::Server::wayland);
        keyboards_.Watch(display_);
    }

    // A full-screen window on each of SDL's displays after the first; one that cannot be had leaves its output
    // uncovered rather than the others. Where `sharedMemory` draws, the outputs are followed from then on.
    void OpenFurtherScreens(Screens& screens, const PresentTarget& first, bool sharedMemory) override
    {
        first_ = first;
        following_ = sharedMemory;
        for (int display = 1; sharedMemory && display < SDL_GetNumVideoDisplays(); ++display)
            OpenScreen(screens, display, false);
        outputs_ = ListOutputs();
        if (following_ && display_ != nullptr && heads_.Watch(display_)) {
            NameDisplays();
            // Each screen so far covers the SDL display it was opened on, whose bounds are the output's.
            for (const Screen& each : screens.All()) {
                for (const auto& [name, display] : displays_) {
                    if (SDL_RectEquals(&outputs_[static_cast<std::size_t>(display)], &each.bounds) == SDL_TRUE)
                        covering_.emplace_back(each.window, name);
                }
            }
        }
    }

    bool Shown(Screens&, InputGate&, int&, int&) override { return false; }

    bool Pump(Screens& screens, InputGate& gate) override
    {
        // SDL ends a broken Wayland connection with a quit event, as if the user had asked.
        if (const int error = display_ != nullptr ? wl_display_get_error(display_) : 0; error != 0) {
            // libwayland keeps the errno of what failed: the compositor's end, or this process's own want.
            if (error == EMFILE || error == ENFILE || error == ENOMEM)
                DisplayBroke("Wayland compositor", "WAYLAND_DISPLAY", error);
            DisplayLost("Wayland compositor", "WAYLAND_DISPLAY");
        }
        // Outputs come and go as the user plugs monitors in or turns them off; each that is on shows the picture. A
        // window that the compositor moved off an output going off lands on another's, and is settled first: the
        // output it covered may be gone, and its closing with it would leave the other as SDL left it, minimised.
        if (following_) {
            clashed_ = clashed_ || !Same(ListOutputs(), outputs_);
            SettleClashes(screens);
            if (FollowOutputs(screens))
                gate.OutputsChanged(SDL_GetTicks());
        }
        // A keyboard that came to the seat was brought to type; its first key went before the window had it.
        return keyboards_.Arrived();
    }

    void NoteRaw(const SDL_Event&, InputGate&) override { }

    bool Admit(SDL_Event& event, const Screen& screen, Screens&, InputGate& gate) override
    {
        if (display_ == nullptr)
            return true;
        // Its own hiding of a window it maps again is nobody taking the screen.
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_HIDDEN) {
            const auto here = std::find(hiddenHere_.begin(), hiddenHere_.end(), event.window.windowID);
            if (here != hiddenHere_.end()) {
                hiddenHere_.erase(here);
                return false;
            }
        }
        // SDL keeps one full-screen window to a display: a window of ours that the compositor moved onto another's
        // output (as it re-places them when an output goes off or changes its scale) has SDL minimise the other.
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)
            clashed_ = true;
        // Each window's positions are its own surface's; on the outputs' plane they are the pointer's.
        ToPlane(event, screen.bounds);
        return gate.Admit(event);
    }

    // The compositor tells a client only that it lost the keyboard, never to whom.
    FocusWatch::Holder FocusHolder() override { return FocusWatch::Holder::unknown; }

private:
    // Where two of the windows came to lie on one display, SDL has minimised the one that was there: one window is
    // kept to each display, the first one wherever it is, and mapped again (a client cannot restore a minimised
    // window on Wayland, and SDL tells no one which it minimised); each display that is left without one gets a
    // window anew.
    void SettleClashes(Screens& screens)
    {
        if (!clashed_)
            return;
        clashed_ = false;
        std::vector<int> held { SDL_GetWindowDisplayIndex(screens.First().window) };
        std::vector<int> shared;
        for (std::size_t index = screens.All().size(); index-- > 1;) {
            const int display = SDL_GetWindowDisplayIndex(screens.All()[index].window);
            if (std::find(held.begin(), held.end(), display) == held.end()) {
                held.push_back(display);
                continue;
            }
            shared.push_back(display);
            CloseScreen(screens, index);
        }
        for (const Screen& each : screens.All()) {
            if (std::find(shared.begin(), shared.end(), SDL_GetWindowDisplayIndex(each.window)) == shared.end())
                continue;
            SDL_HideWindow(each.window);
            SDL_ShowWindow(each.window);
            SayPointer();
            hiddenHere_.push_back(SDL_GetWindowID(each.window));
        }
        for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
            if (std::find(held.begin(), held.end(), display) != held.end())
                continue;
            if (SDL_Window* window = OpenScreen(screens, display, true)) {
                for (const auto& [name, named] : displays_) {
                    if (named == display)
                        covering_.emplace_back(window, name);
                }
            }
        }
    }

    // Gives back the further screen at `index` and forgets the output it covered.
    void CloseScreen(Screens& screens, std::size_t index)
    {
        SDL_Window* window = screens.All()[index].window;
        covering_.erase(std::remove_if(covering_.begin(), covering_.end(),
                            [&](const std::pair<SDL_Window*, std::string>& each) { return each.first == window; }),
            covering_.end());
        screens.CloseAt(index);
    }

    // The compositor moves the pointer's focus as a window comes, and shows its own arrow where no window has said
    // otherwise; the pointer's showing or hiding is said again.
    static void SayPointer()
    {
        const int pointer = SDL_ShowCursor(SDL_QUERY);
        SDL_ShowCursor(pointer == SDL_ENABLE ? SDL_DISABLE : SDL_ENABLE);
        SDL_ShowCursor(pointer);
    }

    // A window made full screen on SDL's display `display`, with a presenter of its own; shown at once with `show`.
    // Null where it cannot be had.
    SDL_Window* OpenScreen(Screens& screens, int display, bool show)
    {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(display, &bounds) != 0)
            return nullptr;
        return OpenScreen(screens, display, bounds, show);
    }

    // The same, where the window is to cover `bounds`, the output's as the compositor has them now.
    SDL_Window* OpenScreen(Screens& screens, int display, const SDL_Rect& bounds, bool show)
    {
        SDL_Window* window = SDL_CreateWindow("ZU5", SDL_WINDOWPOS_UNDEFINED_DISPLAY(display),
            SDL_WINDOWPOS_UNDEFINED_DISPLAY(display), bounds.w, bounds.h,
            SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_HIDDEN);
        if (window == nullptr)
            return nullptr;
        PresentTarget target = first_;
        target.window = window;
        auto present = std::make_unique<SharedMemoryPresent>(pictureWidth_, pictureHeight_);
        if (!present->Open(target)) {
            SDL_DestroyWindow(window);
            return nullptr;
        }
        Screen screen { window, std::move(present), bounds, pictureWidth_, pictureHeight_ };
        screen.layout.SetWindow(bounds.x, bounds.y, bounds.w, bounds.h);
        screens.Add(std::move(screen));
        if (show) {
            SDL_ShowWindow(window);
            SayPointer();
        }
        return window;
    }

    // The outputs as SDL has them now, in its order.
    static std::vector<SDL_Rect> ListOutputs()
    {
        std::vector<SDL_Rect> list;
        for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
            SDL_Rect bounds;
            if (SDL_GetDisplayBounds(display, &bounds) == 0)
                list.push_back(bounds);
        }
        return list;
    }

    static bool Same(const std::vector<SDL_Rect>& one, const std::vector<SDL_Rect>& other)
    {
        return one.size() == other.size()
            && std::equal(one.begin(), one.end(), other.begin(),
                [](const SDL_Rect& a, const SDL_Rect& b) { return SDL_RectEquals(&a, &b) == SDL_TRUE; });
    }

    static bool Listed(const std::vector<SDL_Rect>& list, const SDL_Rect& bounds)
    {
        for (const SDL_Rect& each : list) {
            if (SDL_RectEquals(&each, &bounds) == SDL_TRUE)
                return true;
        }
        return false;
    }

    // Outputs that came, went or changed since the last look: a window of its own on each output that no window
    // covers, and the window of an output that is gone closed. The first window stays wherever the compositor puts
    // it, which is where its position and size say. True where the outputs changed.
    bool FollowOutputs(Screens& screens)
    {
        std::vector<SDL_Rect> now = ListOutputs();
        const bool same = Same(now, outputs_);
        outputs_ = std::move(now);
        const bool told = heads_.Changed();
        if (heads_.TellsOn()) {
            // Either may come first: an output's head, or SDL's display on which its window opens.
            if (told || !same)
                FollowHeads(screens);
            return told || !same;
        }
        if (same)
            return false;
        Screen& first = screens.First();
        SDL_GetWindowPosition(first.window, &first.bounds.x, &first.bounds.y);
        SDL_GetWindowSize(first.window, &first.bounds.w, &first.bounds.h);
        for (std::size_t index = screens.All().size(); index-- > 1;) {
            if (!Listed(outputs_, screens.All()[index].bounds))
                screens.CloseAt(index);
        }
        for (int display = 0; display < static_cast<int>(outputs_.size()); ++display) {
            bool covered = false;
            for (const Screen& each : screens.All())
                covered = covered || SDL_RectEquals(&each.bounds, &outputs_[static_cast<std::size_t>(display)]);
            if (!covered)
                OpenScreen(screens, display, true);
        }
        return true;
    }

    // SDL's display of each output that is on, where SDL has one at the bounds the compositor gives it; SDL keeps an
    // output's first bounds, so an output is named once, as it first comes.
    void NameDisplays()
    {
        for (const OutputHeads::Head& head : heads_.Heads()) {
            if (!head.enabled || NamedDisplay(head.name) >= 0)
                continue;
            for (int display = 0; display < static_cast<int>(outputs_.size()); ++display) {
                const bool taken = std::any_of(displays_.begin(), displays_.end(),
                    [&](const std::pair<std::string, int>& each) { return each.second == display; });
                if (!taken && SDL_RectEquals(&outputs_[static_cast<std::size_t>(display)], &head.bounds) == SDL_TRUE) {
                    displays_.emplace_back(head.name, display);
                    break;
                }
            }
        }
    }

    int NamedDisplay(const std::string& name) const
    {
        for (const auto& [each, display] : displays_) {
            if (each == name)
                return display;
        }
        return -1;
    }

    // The name of the output `window` covers; empty for none known.
    std::string Covered(SDL_Window* window) const
    {
        for (const auto& [each, name] : covering_) {
            if (each == window)
                return name;
        }
        return {};
    }

    // The outputs as the compositor tells them: a further screen whose output went off or away is closed, one whose
    // output moved or took another mode covers it where it is now, and each output that is on and that no window
    // covers gets one. A window whose output has no name here (its bounds were never SDL's) is left as it is; the
    // first stays wherever the compositor puts it.
    void FollowHeads(Screens& screens)
    {
        NameDisplays();
        const std::vector<OutputHeads::Head>& heads = heads_.Heads();
        for (std::size_t index = screens.All().size(); index-- > 0;) {
            Screen& screen = screens.All()[index];
            SDL_Window* window = screen.window;
            const std::string name = Covered(window);
            if (name.empty())
                continue;
            const auto head = std::find_if(heads.begin(), heads.end(),
                [&](const OutputHeads::Head& each) { return each.enabled && each.name == name; });
            if (head != heads.end()) {
                screen.bounds = head->bounds;
                continue;
            }
            if (index == 0)
                continue;
            CloseScreen(screens, index);
        }
        for (const OutputHeads::Head& head : heads) {
            const int display = NamedDisplay(head.name);
            const bool covered = std::any_of(covering_.begin(), covering_.end(),
                [&](const std::pair<SDL_Window*, std::string>& each) { return each.second == head.name; });
            if (!head.enabled || covered || display < 0)
                continue;
            if (SDL_Window* window = OpenScreen(screens, display, head.bounds, true))
                covering_.emplace_back(window, head.name);
        }
    }

    // A position in the surface of the window covering `bounds` as a position on the outputs' plane, in the
    // compositor's logical coordinates: a move from one output's window into another's is measured as far as the
    // pointer went, and outputs that come or go move no position.
    static void ToPlane(SDL_Event& event, const SDL_Rect& bounds)
    {
        if (event.type == SDL_MOUSEMOTION) {
            event.motion.x += bounds.x;
            event.motion.y += bounds.y;
        } else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
            event.button.x += bounds.x;
            event.button.y += bounds.y;
        }
    }

    int pictureWidth_;
    int pictureHeight_;
    // What the further screens' presenters are given, and whether the outputs are followed.
    PresentTarget first_;
    bool following_ = false;
    // The outputs as SDL last listed them.
    std::vector<SDL_Rect> outputs_;
    // The compositor's own account of its outputs, where it gives one; SDL's display of each output by its name,
    // and the output each window covers.
    OutputHeads heads_;
    std::vector<std::pair<std::string, int>> displays_;
    std::vector<std::pair<SDL_Window*, std::string>> covering_;
    // SDL's connection, watched for the compositor's end.
    wl_display* display_ = nullptr;
    // The keyboards that come to the seat while the window shows.
    ArrivingKeyboards keyboards_;
    // Whether a window came onto another display since the last batch, and the windows mapped again whose hiding is
    // still to come among SDL's events.
    bool clashed_ = false;
    std::vector<Uint32> hiddenHere_;
};

} // namespace

std::unique_ptr<Driver> MakeWaylandDriver(int pictureWidth, int pictureHeight)
{
    return std::make_unique<WaylandDriver>(pictureWidth, pictureHeight);
}

} // namespace sdl
