// The monitors one window covers: each shows the whole picture fitted into it.
#ifndef ZU5_COMPAT_SDL_PRESENT_MONITOR_LAYOUT_H
#define ZU5_COMPAT_SDL_PRESENT_MONITOR_LAYOUT_H

#include <SDL_rect.h>

#include <vector>

#include "compat/sdl/present/picture_fit.h"

namespace sdl {

class MonitorLayout {
public:
    struct Monitor {
        // Where it lies on the screen, in root coordinates.
        SDL_Rect screen;
        // The picture fitted into it; its area is relative to the monitor's corner.
        PictureFit fit;
    };

    MonitorLayout(int pictureWidth, int pictureHeight);

    // The monitors, in root coordinates.
    void SetMonitors(const std::vector<SDL_Rect>& monitors);
    // Where the window's corner lies on the screen and how large it is. The monitors it covers whole are the layout;
    // where it covers none, the window itself is the one monitor.
    void SetWindow(int x, int y, int width, int height);
    // Changes whenever the monitors or their places in the window change.
    unsigned Generation() const { return generation_; }

    const std::vector<Monitor>& Monitors() const { return monitors_; }
    // Where the window lies on the screen and how large it is, as last set.
    const SDL_Rect& Window() const { return window_; }
    // The smallest rectangle around every monitor given, in root coordinates; the window's without any.
    SDL_Rect Bounds() const;
    // Where monitor `index`'s picture lies in the window.
    SDL_Rect PictureInWindow(std::size_t index) const;
    // Where monitor `index` lies in the window.
    SDL_Rect MonitorInWindow(std::size_t index) const;

private:
    void Fit();

    int pictureWidth_;
    int pictureHeight_;
    std::vector<SDL_Rect> given_;
    std::vector<Monitor> monitors_;
    SDL_Rect window_ {};
    unsigned generation_ = 0;
};

} // namespace sdl

#endif
