// The picture scaled by the X server: a small image put where it changed, composited into each monitor's area.
#include "compat/sdl/x11/server_scaled_present.h"

#include <SDL_syswm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <cstdlib>
#include <cstring>

#include "compat/sdl/present/picture_fit.h"
#include "compat/widest_vectors.h"

namespace sdl {

namespace {

// Errors about the resources of the open presenter are its own to answer; any other goes to the handler before. A
// window destroyed by its owner takes the presenter's pictures with it, and the requests on what was made for it fail
// one after another.
XID watched[4] = {};
bool targetLost = false;
int shmOpcode = -1;
bool attachRefused = false;
int (*handlerBefore)(Display*, XErrorEvent*) = nullptr;

int NoteError(Display* display, XErrorEvent* error)
{
    if (error->resourceid != 0 && std::find(std::begin(watched), std::end(watched), error->resourceid) != std::end(watched)) {
        targetLost = true;
        return 0;
    }
    // A server that is not on this machine cannot map the segment.
    if (shmOpcode >= 0 && error->request_code == shmOpcode) {
        attachRefused = true;
        return 0;
    }
    return handlerBefore != nullptr ? handlerBefore(display, error) : 0;
}

ZU5_WIDEST_VECTORS void ColourRow(
    const BYTE* __restrict in, std::uint32_t* __restrict out, int count, const std::uint32_t* __restrict colours)
{
    for (int x = 0; x < count; ++x)
        out[x] = colours[in[x]];
}

int NativeByteOrder()
{
    const std::uint32_t probe = 1;
    unsigned char first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 1 ? LSBFirst : MSBFirst;
}

bool HasPixmapsOf32BitsAtDepth24(::Display* display)
{
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    bool found = false;
    for (int i = 0; i < count; ++i)
        found = found || (formats[i].depth == 24 && formats[i].bits_per_pixel == 32);
    if (formats != nullptr)
        XFree(formats);
    return found;
}

} // namespace

XTransform NearestTransform(int pictureWidth, int pictureHeight, int areaWidth, int areaHeight)
{
    // The server samples the pixel under each target pixel's centre, less one step of its 16.16 fixed point, and
    // steps from pixel to pixel by the scale in that fixed point. The scale rounded up and an offset of two steps keep
    // each sample at or just past where the fit takes it, so that a centre on a pixel's edge takes the pixel right of
    // it, as the fit does; the error grows by less than a step a pixel, which stays below the distance to the next
    // edge wherever the picture's pixels fall on a coarse grid of the area's (every common monitor size).
    const auto scale = [](int picture, int area) {
        return static_cast<XFixed>(std::ceil(static_cast<double>(picture) * 65536 / area));
    };
    // Unscaled, the identity: the server then copies rather than samples.
    const bool same = pictureWidth == areaWidth && pictureHeight == areaHeight;
    XTransform transform {};
    transform.matrix[0][0] = scale(pictureWidth, areaWidth);
    transform.matrix[0][2] = same ? 0 : 2;
    transform.matrix[1][1] = scale(pictureHeight, areaHeight);
    transform.matrix[1][2] = same ? 0 : 2;
    transform.matrix[2][2] = XDoubleToFixed(1);
    return transform;
}

bool ServerSamplesLikeTheFit(int picture, int area)
{
    if (picture == area)
        return true;
    const XTransform transform = NearestTransform(picture, 1, area, 1);
    const std::int64_t scale = transform.matrix[0][0];
    const std::int64_t offset = transform.matrix[0][2];
    // The first centre is half a step of the scale, which the server may round either way; the rest follow by whole
    // steps.
    for (const std::int64_t first : { scale / 2 + offset, (scale + 1) / 2 + offset }) {
        for (std::int64_t x = 0; x < area; ++x) {
            const std::int64_t fitted = (2 * x + 1) * picture / (2 * static_cast<std::int64_t>(area));
            const std::int64_t sampled = std::clamp<std::int64_t>((first + x * scale - 1) >> 16, 0, picture - 1);
            if (sampled != fitted)
                return false;
        }
    }
    return true;
}

ServerScaledPresent::ServerScaledPresent(int pictureWidth, int pictureHeight)
    : pictureWidth_(pictureWidth)
    , pictureHeight_(pictureHeight)
{
}

bool ServerScaledPresent::Open(const PresentTarget& target)
{
    ::Display* display = target.x11;
    ::Window window = target.x11Window;
    // A renderer tried on the window while the path was chosen may have made the X window over.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (target.window != nullptr && SDL_GetWindowWMInfo(target.window, &info) == SDL_TRUE
        && info.subsystem == SDL_SYSWM_X11) {
        display = info.info.x11.display;
        window = info.info.x11.window;
    }
    int eventBase = 0, errorBase = 0;
    if (display == nullptr || !XRenderQueryExtension(display, &eventBase, &errorBase)
        || !HasPixmapsOf32BitsAtDepth24(display))
        return false;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0)
        return false;
    XRenderPictFormat* windowFormat = XRenderFindVisualFormat(display, attributes.visual);
    XRenderPictFormat* pictureFormat = XRenderFindStandardFormat(display, PictStandardRGB24);
    if (windowFormat == nullptr || pictureFormat == nullptr)
        return false;
    display_ = display;
    presentTarget_ = target;
    window_ = window;
    handlerBefore = XSetErrorHandler(NoteError);
    pixmap_ = XCreatePixmap(display, window, pictureWidth_, pictureHeight_, 24);
    XGCValues values {};
    values.graphics_exposures = False;
    gc_ = XCreateGC(display, pixmap_, GCGraphicsExposures, &values);
    XRenderPictureAttributes pad {};
    // Where the fixed point's rounding lands a sample just outside the picture, it takes the edge's pixel.
    pad.repeat = RepeatPad;
    source_ = XRenderCreatePicture(display, pixmap_, pictureFormat, CPRepeat, &pad);
    XRenderSetPictureFilter(display, source_, FilterNearest, nullptr, 0);
    target_ = XRenderCreatePicture(display, window, windowFormat, 0, nullptr);
    // The window's own errors are its owner's to answer.
    const XID made[] = { pixmap_, XGContextFromGC(gc_), source_, target_ };
    std::copy(std::begin(made), std::end(made), std::begin(watched));
    targetLost = false;
    if (!MakeImage()) {
        Close();
        return false;
    }
    repaint_ = true;
    generation_ = 0;
    return true;
}

bool ServerScaledPresent::MakeImage()
{
    int major = 0, event = 0, error = 0;
    if (XShmQueryExtension(display_) && XQueryExtension(display_, "MIT-SHM", &major, &event, &error)) {
        image_ = XShmCreateImage(display_, nullptr, 24, ZPixmap, nullptr, &segment_, pictureWidth_, pictureHeight_);
        if (image_ != nullptr && image_->bits_per_pixel == 32) {
            const std::size_t bytes = static_cast<std::size_t>(image_->bytes_per_line) * pictureHeight_;
            segment_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
            if (segment_.shmid >= 0) {
                segment_.shmaddr = image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
                if (segment_.shmaddr != reinterpret_cast<char*>(-1)) {
                    segment_.readOnly = True;
                    shmOpcode = major;
                    attachRefused = false;
                    XShmAttach(display_, &segment_);
                    XSync(display_, False);
                    shmOpcode = -1;
                    // Gone with the last of the two attachments, whichever process ends first.
                    shmctl(segment_.shmid, IPC_RMID, nullptr);
                    if (!attachRefused) {
                        shared_ = true;
                        return true;
                    }
                    shmdt(segment_.shmaddr);
                } else {
                    shmctl(segment_.shmid, IPC_RMID, nullptr);
                }
            }
        }
        if (image_ != nullptr) {
            image_->data = nullptr;
            XDestroyImage(image_);
            image_ = nullptr;
        }
        segment_ = XShmSegmentInfo {};
    }
    // A server elsewhere is sent the changed pixels in its requests.
    const std::size_t bytes = static_cast<std::size_t>(pictureWidth_) * pictureHeight_ * 4;
    char* data = static_cast<char*>(std::calloc(bytes, 1));
    if (data == nullptr)
        return false;
    image_ = XCreateImage(display_, nullptr, 24, ZPixmap, 0, data, pictureWidth_, pictureHeight_, 32, pictureWidth_ * 4);
    if (image_ == nullptr) {
        std::free(data);
        return false;
    }
    // The pixels are written as this machine's 32-bit numbers; Xlib turns them for a server of the other order.
    image_->byte_order = NativeByteOrder();
    shared_ = false;
    return true;
}

void ServerScaledPresent::Close()
{
    if (display_ == nullptr)
        return;
    if (onSurface_)
        surface_.Close();
    onSurface_ = false;
    if (shared_) {
        XShmDetach(display_, &segment_);
        image_->data = nullptr;
        XDestroyImage(image_);
        XSync(display_, False);
        shmdt(segment_.shmaddr);
    } else if (image_ != nullptr) {
        XDestroyImage(image_);
    }
    image_ = nullptr;
    segment_ = XShmSegmentInfo {};
    shared_ = false;
    if (target_ != 0 && !targetLost)
        XRenderFreePicture(display_, target_);
    if (source_ != 0)
        XRenderFreePicture(display_, source_);
    if (gc_ != nullptr)
        XFreeGC(display_, gc_);
    if (pixmap_ != 0)
        XFreePixmap(display_, pixmap_);
    XSync(display_, False);
    if (XSetErrorHandler(handlerBefore) != NoteError)
        XSetErrorHandler(NoteError); // another handler came after ours; it stays, and ours with it, unwatched
    std::fill(std::begin(watched), std::end(watched), 0);
    target_ = source_ = 0;
    gc_ = nullptr;
    pixmap_ = 0;
    lastPut_ = 0;
    display_ = nullptr;
    window_ = 0;
}

bool ServerScaledTargetLost()
{
    return watched[0] != 0 && targetLost;
}

void ServerScaledPresent::AwaitLastPut()
{
    if (!shared_ || lastPut_ == 0)
        return;
    // The server answers each shared put once it has read the image; the answer has usually come in with the events.
    if (LastKnownRequestProcessed(display_) >= lastPut_)
        return;
    XEventsQueued(display_, QueuedAfterReading);
    if (LastKnownRequestProcessed(display_) >= lastPut_)
        return;
    XSync(display_, False);
}

bool ServerScaledPresent::ServerSamplesLayout(const MonitorLayout& layout)
{
    for (const auto& monitor : layout.Monitors()) {
        const SDL_Rect& area = monitor.fit.Area();
        if (!ServerSamplesLikeTheFit(pictureWidth_, area.w) || !ServerSamplesLikeTheFit(pictureHeight_, area.h))
            return false;
    }
    return true;
}

void ServerScaledPresent::Present(const PresentConversion& picture, RowSpan rows, const MonitorLayout& layout)
{
    if (!IsOpen() || targetLost)
        return;
    if (layout.Generation() != generation_) {
        const bool sampled = ServerSamplesLayout(layout);
        if (!sampled && !onSurface_)
            onSurface_ = surface_.Open(presentTarget_);
        if (sampled && onSurface_) {
            surface_.Close();
            onSurface_ = false;
        }
    }
    if (onSurface_) {
        generation_ = layout.Generation();
        // Back on the server's sampling, everything is drawn again.
        repaint_ = true;
        surface_.Present(picture, rows, layout);
        return;
    }
    const Uint32 now = SDL_GetTicks();
    if (layout.Generation() != generation_ || SDL_TICKS_PASSED(now, paintedAt_ + refreshTime))
        repaint_ = true;
    generation_ = layout.Generation();
    const int count = ChangedRectangles(picture, pictureWidth_, pictureHeight_, repaint_, rects_, rectCapacity);
    if (count == 0)
        return;
    AwaitLastPut();
    auto* pixels = reinterpret_cast<std::uint32_t*>(image_->data);
    const int pitch = image_->bytes_per_line / 4;
    for (int r = 0; r < count; ++r) {
        const SDL_Rect& rect = rects_[r];
        for (int y = rect.y; y < rect.y + rect.h; ++y)
            ColourRow(picture.Indices(y) + rect.x, pixels + static_cast<std::ptrdiff_t>(y) * pitch + rect.x, rect.w,
                picture.Colours());
        if (shared_) {
            // Whole rows from column 0: the server copies those a row at a time, anything narrower pixel by pixel.
            XShmPutImage(display_, pixmap_, gc_, image_, 0, rect.y, 0, rect.y, static_cast<unsigned>(pictureWidth_),
                static_cast<unsigned>(rect.h), True);
            lastPut_ = NextRequest(display_) - 1;
        } else {
            XPutImage(display_, pixmap_, gc_, image_, rect.x, rect.y, rect.x, rect.y, static_cast<unsigned>(rect.w),
                static_cast<unsigned>(rect.h));
        }
    }
    if (repaint_)
        PaintBars(layout);
    Composite(layout, rects_, count);
    XFlush(display_);
    if (repaint_)
        paintedAt_ = now;
    repaint_ = false;
}

void ServerScaledPresent::PaintBars(const MonitorLayout& layout)
{
    const SDL_Rect& window = layout.Window();
    Region bars = XCreateRegion();
    XRectangle whole { 0, 0, static_cast<unsigned short>(window.w), static_cast<unsigned short>(window.h) };
    XUnionRectWithRegion(&whole, bars, bars);
    for (std::size_t i = 0; i < layout.Monitors().size(); ++i) {
        const SDL_Rect area = layout.PictureInWindow(i);
        XRectangle picture { static_cast<short>(area.x), static_cast<short>(area.y), static_cast<unsigned short>(area.w),
            static_cast<unsigned short>(area.h) };
        Region shown = XCreateRegion();
        XUnionRectWithRegion(&picture, shown, shown);
        XSubtractRegion(bars, shown, bars);
        XDestroyRegion(shown);
    }
    XRenderSetPictureClipRegion(display_, target_, bars);
    const XRenderColor black { 0, 0, 0, 0xFFFF };
    XRenderFillRectangle(display_, PictOpSrc, target_, &black, 0, 0, static_cast<unsigned>(window.w),
        static_cast<unsigned>(window.h));
    XRenderPictureAttributes unclipped {};
    unclipped.clip_mask = None;
    XRenderChangePicture(display_, target_, CPClipMask, &unclipped);
    XDestroyRegion(bars);
}

void ServerScaledPresent::Composite(const MonitorLayout& layout, const SDL_Rect* rects, int count)
{
    for (std::size_t i = 0; i < layout.Monitors().size(); ++i) {
        const PictureFit& fit = layout.Monitors()[i].fit;
        const SDL_Rect& area = fit.Area();
        const SDL_Rect monitor = layout.MonitorInWindow(i);
        XTransform transform = NearestTransform(pictureWidth_, pictureHeight_, area.w, area.h);
        XRenderSetPictureTransform(display_, source_, &transform);
        for (int r = 0; r < count; ++r) {
            SDL_Rect covered = fit.Covering(rects[r]);
            // A pixel more on each side takes in where the server's fixed point rounds a sample the other way.
            const SDL_Rect widened { covered.x - 1, covered.y - 1, covered.w + 2, covered.h + 2 };
            if (covered.w <= 0 || covered.h <= 0 || !SDL_IntersectRect(&widened, &area, &covered))
                continue;
            XRenderComposite(display_, PictOpSrc, source_, None, target_, covered.x - area.x, covered.y - area.y, 0, 0,
                monitor.x + covered.x, monitor.y + covered.y, static_cast<unsigned>(covered.w),
                static_cast<unsigned>(covered.h));
        }
    }
}

void ServerScaledPresent::Notice(const SDL_Event& event)
{
    if (onSurface_)
        surface_.Notice(event);
    // What covered the window took its pixels with it.
    if (event.type == SDL_WINDOWEVENT
        && (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
        repaint_ = true;
}

} // namespace sdl
