// Presenting on an X server that scales: the picture through its palette into a 640 x 480 image (shared with the
// server where it can be, sent otherwise), put into a pixmap of zu5's own only where it changed, and scaled by the
// server with RENDER's nearest filter into each monitor's area of the window. The bars are drawn once.
#ifndef ZU5_COMPAT_SDL_X11_SERVER_SCALED_PRESENT_H
#define ZU5_COMPAT_SDL_X11_SERVER_SCALED_PRESENT_H

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>

#include <cstdint>

#include "compat/sdl/present/monitor_layout.h"
#include "compat/sdl/present/present_conversion.h"
#include "compat/sdl/present/surface_present.h"
#include "compat/sdl/presenter.h"

namespace sdl {

class ServerScaledPresent final : public Presenter {
public:
    ServerScaledPresent(int pictureWidth, int pictureHeight);
    ~ServerScaledPresent() { Close(); }
    ServerScaledPresent(const ServerScaledPresent&) = delete;
    ServerScaledPresent& operator=(const ServerScaledPresent&) = delete;

    // Draws on the target's X window through SDL's connection; false, with nothing taken, where the window is not on
    // X11, or its server has no RENDER or no format for the window's visual.
    bool Open(const PresentTarget& target) override;
    void Close() override;
    // Draws through the picture's colours.
    bool NeedsArgb() const override { return false; }
    bool IsOpen() const { return display_ != nullptr; }
    // Whether the image is shared with the server rather than sent.
    bool SharesMemory() const { return shared_; }

    // Shows what `picture`'s last Update rewrote on each of `layout`'s monitors, or all of it, bars included, on a new
    // layout or window size, after an expose and once every `refreshTime` ms.
    void Present(const PresentConversion& picture, RowSpan rows, const MonitorLayout& layout) override;
    static constexpr Uint32 refreshTime = 2000;

    // Follows the window's lost contents.
    void Notice(const SDL_Event& event) override;

private:
    static constexpr int rectCapacity = 16;

    bool MakeImage();
    // Waits until the server has read the shared image's last put, so that it can be written again.
    void AwaitLastPut();
    void PaintBars(const MonitorLayout& layout);
    void Composite(const MonitorLayout& layout, const SDL_Rect* rects, int count);
    // Whether the server's sampling shows every monitor of `layout` as the fit does; where it cannot, the window's
    // surface is drawn instead, so that no size shows a neighbour's pixel.
    bool ServerSamplesLayout(const MonitorLayout& layout);

    int pictureWidth_;
    int pictureHeight_;
    ::Display* display_ = nullptr;
    ::Window window_ = 0;
    Pixmap pixmap_ = 0;
    GC gc_ = nullptr;
    Picture source_ = 0;
    Picture target_ = 0;
    XImage* image_ = nullptr;
    XShmSegmentInfo segment_ {};
    bool shared_ = false;
    // The request number of the last shared put; the image is free once the server has answered past it.
    unsigned long lastPut_ = 0;
    bool repaint_ = true;
    Uint32 paintedAt_ = 0;
    int windowWidth_ = 0;
    int windowHeight_ = 0;
    unsigned generation_ = 0;
    SDL_Rect rects_[rectCapacity] = {};
    PresentTarget presentTarget_ {};
    SurfacePresent surface_;
    bool onSurface_ = false;
};

// The fixed-point transform that takes a position in a fitted area of `areaWidth` x `areaHeight` to the picture of
// `pictureWidth` x `pictureHeight` it shows, so that the server's nearest filter takes each area pixel from the picture
// pixel under its centre, as the window-surface path's fit does.
// Whether the server refused to draw on the open presenter's window (a host took its window away).
bool ServerScaledTargetLost();

XTransform NearestTransform(int pictureWidth, int pictureHeight, int areaWidth, int areaHeight);

// Whether the server, sampling through NearestTransform's 16.16 fixed point, takes for each of `area` pixels the same
// one of `picture` pixels as the fit, however it rounds the first pixel's centre.
bool ServerSamplesLikeTheFit(int picture, int area);

} // namespace sdl

#endif
