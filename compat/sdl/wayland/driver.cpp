// The Wayland driver's own work: a window on each output, the outputs' plane that the pointer moves over, the
// keyboards that come to the seat, and the end of the connection.
#include "compat/sdl/driver.h"

#include <SDL_syswm.h>
#include <wayland-client.h>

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
        , outputs_(pictureWidth, pictureHeight)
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
    // uncovered rather than the others.
    void OpenFurtherScreens(Screens& screens, const PresentTarget& first, bool sharedMemory) override
    {
        for (int display = 1; sharedMemory && display < SDL_GetNumVideoDisplays(); ++display) {
            SDL_Rect bounds;
            if (SDL_GetDisplayBounds(display, &bounds) != 0)
                continue;
            SDL_Window* window = SDL_CreateWindow("ZU5", SDL_WINDOWPOS_UNDEFINED_DISPLAY(display),
                SDL_WINDOWPOS_UNDEFINED_DISPLAY(display), bounds.w, bounds.h,
                SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_HIDDEN);
            if (window == nullptr)
                continue;
            PresentTarget target = first;
            target.window = window;
            auto present = std::make_unique<SharedMemoryPresent>(pictureWidth_, pictureHeight_);
            if (!present->Open(target)) {
                SDL_DestroyWindow(window);
                continue;
            }
            Screen screen { window, std::move(present), bounds, pictureWidth_, pictureHeight_ };
            screen.layout.SetWindow(bounds.x, bounds.y, bounds.w, bounds.h);
            screens.Add(std::move(screen));
        }
        LayOutOutputs(screens);
    }

    bool Shown(Screens&, InputGate&, int&, int&) override { return false; }

    bool Pump(Screens&, InputGate&) override
    {
        // SDL ends a broken Wayland connection with a quit event, as if the user had asked.
        if (display_ != nullptr && wl_display_get_error(display_) != 0)
            DisplayLost("Wayland compositor", "WAYLAND_DISPLAY");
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
        return gate.Admit(event, outputs_);
    }

private:
    // Every output a window covers, the first window's first, over one plane, so that a position in any window's
    // surface is a position on that plane and a move from one output's window into another's is measured as far as
    // the pointer went.
    void LayOutOutputs(Screens& screens)
    {
        std::vector<SDL_Rect> bounds;
        for (const Screen& each : screens.All())
            bounds.push_back(each.bounds);
        outputs_.SetMonitors(bounds);
        const SDL_Rect plane = outputs_.Bounds();
        outputs_.SetWindow(plane.x, plane.y, plane.w, plane.h);
    }

    // A position in the surface of the window covering `bounds` as a position on the outputs' plane.
    void ToPlane(SDL_Event& event, const SDL_Rect& bounds) const
    {
        const SDL_Rect plane = outputs_.Bounds();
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
    MonitorLayout outputs_;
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
