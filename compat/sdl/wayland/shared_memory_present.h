// Presenting on a Wayland compositor where the processor draws: the picture fitted into shared-memory buffers of
// zu5's own, attached to the window's surface with only the changed rectangles damaged.
#ifndef ZU5_COMPAT_SDL_WAYLAND_SHARED_MEMORY_PRESENT_H
#define ZU5_COMPAT_SDL_WAYLAND_SHARED_MEMORY_PRESENT_H

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "compat/sdl/present/picture_fit.h"
#include "compat/sdl/present/present_conversion.h"
#include "compat/sdl/presenter.h"
#include "compat/sdl/wayland/own_queue.h"

struct wl_buffer;
struct wl_display;
struct wl_shm;
struct wl_surface;

namespace sdl {

class SharedMemoryPresent final : public Presenter {
public:
    SharedMemoryPresent(int pictureWidth, int pictureHeight);
    ~SharedMemoryPresent() override { Close(); }
    SharedMemoryPresent(const SharedMemoryPresent&) = delete;
    SharedMemoryPresent& operator=(const SharedMemoryPresent&) = delete;

    // Takes `window`'s Wayland surface; false, with nothing taken, where the window is not on Wayland or the
    // compositor offers no shared memory.
    bool Open(const PresentTarget& target) override;
    void Close() override;
    bool IsOpen() const { return surface_ != nullptr; }

    // Draws through the picture's colours.
    bool NeedsArgb() const override { return false; }

    // Shows what `picture`'s last Update rewrote, or all of it on a new size; the window covers one output, into
    // which the picture is fitted whatever the layout says.
    void Present(const PresentConversion& picture, RowSpan rows, const MonitorLayout& layout) override;

    // Follows the window's size.
    void Notice(const SDL_Event& event) override;

private:
    static constexpr int rectCapacity = 16;
    // Buffers the compositor may hold at once before a picture waits for one; two suffice where it lets go of the
    // last but one as it takes the next.
    static constexpr int bufferCapacity = 3;
    // The pictures whose changes are kept, to bring a buffer that was held back up to date.
    static constexpr int historyLength = 4;

    struct Buffer {
        wl_buffer* buffer = nullptr;
        std::uint32_t* pixels = nullptr;
        std::size_t bytes = 0;
        // The compositor reads it until it releases it.
        bool busy = false;
        // The number of the picture it holds; 0 for none (black).
        std::uint64_t picture = 0;
    };
    // The columns of each picture row that one picture changed.
    struct Changes {
        std::uint64_t picture = 0;
        std::vector<ColumnSpan> rows;
    };

    static void Released(void* data, wl_buffer* buffer);

    void Resize(int width, int height);
    void DropBuffers();
    Buffer* TakeBuffer();
    bool MakeBuffer(Buffer& buffer);
    // Records what `picture` changed as the next picture's changes; false where it changed nothing.
    bool Record(const PresentConversion& picture);
    // Gathers in missing_ what changed since `buffer`'s picture; false where that is no longer known.
    bool GatherMissing(const Buffer& buffer);

    SDL_Window* window_ = nullptr;
    wl_display* display_ = nullptr;
    wl_surface* surface_ = nullptr;
    OwnQueue queue_;
    wl_shm* shm_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int pictureWidth_;
    int pictureHeight_;
    PictureFit fit_;
    Buffer buffers_[bufferCapacity];
    // The number of the last picture, whether or not a buffer could take it.
    std::uint64_t latest_ = 0;
    // The size changed since a buffer last went to the compositor.
    bool resized_ = true;
    Changes history_[historyLength];
    std::vector<ColumnSpan> missing_;
    SDL_Rect rects_[rectCapacity] = {};
};

} // namespace sdl

#endif
