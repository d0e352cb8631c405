// The windows the picture is shown in: each a screen with its presenter and the monitors it covers, each with the
// picture fitted into it. On X11 one window spans the monitors; on Wayland each output has a window of its own.
#ifndef ZU5_COMPAT_SDL_SCREENS_H
#define ZU5_COMPAT_SDL_SCREENS_H

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "compat/sdl/present/monitor_layout.h"
#include "compat/sdl/presenter.h"

namespace sdl {

struct Screen {
    Screen(
        SDL_Window* shown, std::unique_ptr<Presenter> drawing, const SDL_Rect& at, int pictureWidth, int pictureHeight)
        : window(shown)
        , presenter(std::move(drawing))
        , layout(pictureWidth, pictureHeight)
        , bounds(at)
    {
    }

    SDL_Window* window;
    std::unique_ptr<Presenter> presenter;
    // The monitors the window covers, each with the picture fitted into it.
    MonitorLayout layout;
    // Where the window lies as it opens: on Wayland the output it covers, in the compositor's logical coordinates.
    SDL_Rect bounds;
};

class Screens {
public:
    bool Empty() const { return screens_.empty(); }
    Screen& First() { return screens_.front(); }
    std::vector<Screen>& All() { return screens_; }

    void Add(Screen screen) { screens_.push_back(std::move(screen)); }

    // Gives back the screen at `index`, not the first, while the others go on; what SDL still has queued for its
    // window, its own hiding among it, is of a window no longer shown.
    void CloseAt(std::size_t index)
    {
        Screen& screen = screens_.at(index);
        if (screen.presenter != nullptr)
            screen.presenter->Close();
        screen.presenter.reset();
        if (screen.window != nullptr) {
            closed_.push_back(SDL_GetWindowID(screen.window));
            SDL_DestroyWindow(screen.window);
        }
        screens_.erase(screens_.begin() + static_cast<std::ptrdiff_t>(index));
    }

    // Whether `event` came to a window that CloseAt gave back.
    bool OfClosed(const SDL_Event& event) const
    {
        const Uint32 id = WindowOf(event);
        return id != 0 && std::find(closed_.begin(), closed_.end(), id) != closed_.end();
    }

    // The screen whose window `event` came to; the first for an event of no window or of one not listed.
    Screen& Of(const SDL_Event& event)
    {
        const Uint32 id = WindowOf(event);
        for (Screen& each : screens_) {
            if (id != 0 && SDL_GetWindowID(each.window) == id)
                return each;
        }
        return screens_.front();
    }

    // Gives back every presenter, then every window. Every window of zu5's own is hidden before any is destroyed:
    // SDL waits for the server as it hides one, and what the server still tells then (a pointer or keyboard leaving a
    // window, its motion) must find every window there. On Wayland SDL keeps the focus on a window destroyed before
    // its leaving was told, and the next event there would reach what was freed.
    void Close()
    {
        for (auto each = screens_.rbegin(); each != screens_.rend(); ++each) {
            if (each->presenter != nullptr)
                each->presenter->Close();
            each->presenter.reset();
            if (each->window != nullptr && (SDL_GetWindowFlags(each->window) & SDL_WINDOW_FOREIGN) == 0)
                SDL_HideWindow(each->window);
        }
        for (auto each = screens_.rbegin(); each != screens_.rend(); ++each) {
            if (each->window != nullptr)
                SDL_DestroyWindow(each->window);
        }
        screens_.clear();
        closed_.clear();
    }

private:
    static Uint32 WindowOf(const SDL_Event& event)
    {
        switch (event.type) {
        case SDL_WINDOWEVENT:
            return event.window.windowID;
        case SDL_MOUSEMOTION:
            return event.motion.windowID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return event.button.windowID;
        default:
            return 0;
        }
    }

    std::vector<Screen> screens_;
    std::vector<Uint32> closed_;
};

} // namespace sdl

#endif
