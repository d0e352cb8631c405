// The Wayland driver's own work: a window on each output, the outputs' plane that the pointer moves over, the
// keyboards that come to the seat, and the end of the connection.
#include "compat/sdl/driver.h"

#include <SDL_syswm.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "compat/sdl/display_loss.h"
#include "compat/sdl/wayland/arriving_keyboards.h"
#include "compat/sdl/wayland/shared_memory_present.h"

namespace sdl {

namespace {

class WaylandDriver final : public Driver {
public:
    WaylandDriver(int pictureWidth, int pictureHeight)
        : pictureWidth_(pictureWidth)
        , pictureHeight_(pictureHeight)
        , plane_(pictureWidth, pictureHeight)
    {
    }
    ~WaylandDriver() override { keyboards_.Stop(); }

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
        LayOutOutputs(screens);
    }

    bool Shown(Screens&, InputGate&, int&, int&) override { return false; }

    bool Pump(Screens& screens, InputGate&) override
    {
        // SDL ends a broken Wayland connection with a quit event, as if the user had asked.
        if (display_ != nullptr && wl_display_get_error(display_) != 0)
            DisplayLost("Wayland compositor", "WAYLAND_DISPLAY");
        // Outputs come and go as the user plugs monitors in or turns them off; each that is on shows the picture.
        if (following_)
            FollowOutputs(screens);
        // A keyboard that came to the seat was brought to type; its first key went before the window had it.
        return keyboards_.Arrived();
    }

    void NoteRaw(const SDL_Event&, InputGate&) override { }

    bool Admit(SDL_Event& event, const Screen& screen, Screens& screens, InputGate& gate) override
    {
        if (display_ == nullptr) {
            if (event.type == SDL_MOUSEMOTION)
                screens.First().layout.ToPicture(event.motion.x, event.motion.y);
            else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP)
                screens.First().layout.ToPicture(event.button.x, event.button.y);
            return true;
        }
        // Each window's positions are its own surface's; on the outputs' plane they are the pointer's.
        ToPlane(event, screen.bounds);
        return gate.Admit(event, plane_);
    }

private:
    // A window made full screen on SDL's display `display`, with a presenter of its own; shown at once with `show`.
    void OpenScreen(Screens& screens, int display, bool show)
    {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(display, &bounds) != 0)
            return;
        SDL_Window* window = SDL_CreateWindow("ZU5", SDL_WINDOWPOS_UNDEFINED_DISPLAY(display),
            SDL_WINDOWPOS_UNDEFINED_DISPLAY(display), bounds.w, bounds.h,
            SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_HIDDEN);
        if (window == nullptr)
            return;
        PresentTarget target = first_;
        target.window = window;
        auto present = std::make_unique<SharedMemoryPresent>(pictureWidth_, pictureHeight_);
        if (!present->Open(target)) {
            SDL_DestroyWindow(window);
            return;
        }
        Screen screen { window, std::move(present), bounds, pictureWidth_, pictureHeight_ };
        screen.layout.SetWindow(bounds.x, bounds.y, bounds.w, bounds.h);
        screens.Add(std::move(screen));
        if (show) {
            SDL_ShowWindow(window);
            // The compositor moves the pointer's focus as a window comes, and shows its own arrow where no window
            // has said otherwise; the pointer's showing or hiding is said again.
            const int pointer = SDL_ShowCursor(SDL_QUERY);
            SDL_ShowCursor(pointer == SDL_ENABLE ? SDL_DISABLE : SDL_ENABLE);
            SDL_ShowCursor(pointer);
        }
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
    // it, which is where its position and size say.
    void FollowOutputs(Screens& screens)
    {
        std::vector<SDL_Rect> now = ListOutputs();
        const bool same = now.size() == outputs_.size()
            && std::equal(now.begin(), now.end(), outputs_.begin(),
                [](const SDL_Rect& a, const SDL_Rect& b) { return SDL_RectEquals(&a, &b) == SDL_TRUE; });
        if (same)
            return;
        outputs_ = std::move(now);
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
        LayOutOutputs(screens);
    }

    // Every output a window covers, the first window's first, over one plane, so that a position in any window's
    // surface is a position on that plane and a move from one output's window into another's is measured as far as
    // the pointer went.
    void LayOutOutputs(Screens& screens)
    {
        std::vector<SDL_Rect> bounds;
        for (const Screen& each : screens.All())
            bounds.push_back(each.bounds);
        plane_.SetMonitors(bounds);
        const SDL_Rect plane = plane_.Bounds();
        plane_.SetWindow(plane.x, plane.y, plane.w, plane.h);
    }

    // A position in the surface of the window covering `bounds` as a position on the outputs' plane.
    void ToPlane(SDL_Event& event, const SDL_Rect& bounds) const
    {
        const SDL_Rect plane = plane_.Bounds();
        if (event.type == SDL_MOUSEMOTION) {
            event.motion.x += bounds.x - plane.x;
            event.motion.y += bounds.y - plane.y;
        } else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
            event.button.x += bounds.x - plane.x;
            event.button.y += bounds.y - plane.y;
        }
    }

    int pictureWidth_;
    int pictureHeight_;
    MonitorLayout plane_;
    // What the further screens' presenters are given, and whether the outputs are followed.
    PresentTarget first_;
    bool following_ = false;
    // The outputs as last looked at.
    std::vector<SDL_Rect> outputs_;
    // SDL's connection, watched for the compositor's end.
    wl_display* display_ = nullptr;
    // The keyboards that come to the seat while the window shows.
    ArrivingKeyboards keyboards_;
};

} // namespace

std::unique_ptr<Driver> MakeWaylandDriver(int pictureWidth, int pictureHeight)
{
    return std::make_unique<WaylandDriver>(pictureWidth, pictureHeight);
}

} // namespace sdl
