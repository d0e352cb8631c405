// The Wayland present where the processor draws: SDL's own window surface there goes through OpenGL, which on the
// processor costs a core. A few shared-memory buffers take the pictures in turn, since the compositor reads one until
// it releases it; the one drawn next gets every picture pixel that changed since it was last drawn.
#include "compat/sdl/wayland/shared_memory_present.h"

#include <SDL_syswm.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>

namespace sdl {

namespace {

void Announced(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t)
{
    auto** shm = static_cast<wl_shm**>(data);
    if (*shm == nullptr && std::strcmp(interface, wl_shm_interface.name) == 0)
        *shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
}

void Withdrawn(void*, wl_registry*, std::uint32_t)
{
}

const wl_registry_listener registryListener = { Announced, Withdrawn };

} // namespace

SharedMemoryPresent::SharedMemoryPresent(int pictureWidth, int pictureHeight)
    : pictureWidth_(pictureWidth)
    , pictureHeight_(pictureHeight)
    , fit_(pictureWidth, pictureHeight)
    , missing_(static_cast<std::size_t>(pictureHeight))
{
    for (Changes& changes : history_)
        changes.rows.resize(static_cast<std::size_t>(pictureHeight));
}

bool SharedMemoryPresent::Open(const PresentTarget& target)
{
    SDL_Window* window = target.window;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND)
        return false;
    display_ = info.info.wl.display;
    queue_.Open(display_, &registryListener, &shm_);
    if (!queue_.RoundTrip() || shm_ == nullptr) {
        Close();
        return false;
    }
    window_ = window;
    surface_ = info.info.wl.surface;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    // The pointer is mapped from the start, before the first picture.
    Resize(width, height);
    return true;
}

void SharedMemoryPresent::Close()
{
    DropBuffers();
    if (shm_ != nullptr)
        wl_shm_destroy(shm_);
    queue_.Close();
    shm_ = nullptr;
    surface_ = nullptr;
    display_ = nullptr;
    window_ = nullptr;
}

void SharedMemoryPresent::Released(void* data, wl_buffer*)
{
    static_cast<Buffer*>(data)->busy = false;
}

void SharedMemoryPresent::DropBuffers()
{
    for (Buffer& buffer : buffers_) {
        if (buffer.buffer != nullptr)
            wl_buffer_destroy(buffer.buffer);
        if (buffer.pixels != nullptr)
            munmap(buffer.pixels, buffer.bytes);
        buffer = Buffer {};
    }
}

void SharedMemoryPresent::Resize(int width, int height)
{
    DropBuffers();
    fit_.Resize(width, height);
    width_ = width;
    height_ = height;
    resized_ = true;
}

bool SharedMemoryPresent::MakeBuffer(Buffer& buffer)
{
    static const wl_buffer_listener listener = { Released };
    const std::size_t bytes = static_cast<std::size_t>(width_) * height_ * 4;
    const int file = memfd_create("zu5-picture", MFD_CLOEXEC);
    if (file < 0)
        return false;
    void* pixels = MAP_FAILED;
    if (ftruncate(file, static_cast<off_t>(bytes)) == 0)
        pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    if (pixels == MAP_FAILED) {
        close(file);
        return false;
    }
    // A new file reads as zeros, which in XRGB8888 are the black of the bars.
    wl_shm_pool* pool = wl_shm_create_pool(shm_, file, static_cast<std::int32_t>(bytes));
    buffer.buffer = wl_shm_pool_create_buffer(pool, 0, width_, height_, width_ * 4, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(file);
    buffer.pixels = static_cast<std::uint32_t*>(pixels);
    buffer.bytes = bytes;
    buffer.busy = false;
    buffer.picture = 0;
    wl_buffer_add_listener(buffer.buffer, &listener, &buffer);
    return true;
}

SharedMemoryPresent::Buffer* SharedMemoryPresent::TakeBuffer()
{
    // The releases that SDL's reading of the connection has put in our queue.
    queue_.DispatchPending();
    Buffer* best = nullptr;
    for (Buffer& buffer : buffers_) {
        if (buffer.buffer != nullptr && !buffer.busy && (best == nullptr || buffer.picture > best->picture))
            best = &buffer;
    }
    if (best != nullptr)
        return best;
    for (Buffer& buffer : buffers_) {
        if (buffer.buffer == nullptr)
            return MakeBuffer(buffer) ? &buffer : nullptr;
    }
    return nullptr;
}

bool SharedMemoryPresent::Record(const PresentConversion& picture)
{
    Changes& changes = history_[(latest_ + 1) % historyLength];
    bool any = false;
    for (int row = 0; row < pictureHeight_; ++row) {
        changes.rows[row] = picture.Changed(row);
        any = any || changes.rows[row].first != changes.rows[row].last;
    }
    if (!any)
        return false;
    changes.picture = ++latest_;
    return true;
}

bool SharedMemoryPresent::GatherMissing(const Buffer& buffer)
{
    if (buffer.picture == 0 || latest_ - buffer.picture > historyLength)
        return false;
    std::fill(missing_.begin(), missing_.end(), ColumnSpan { 0, 0 });
    for (std::uint64_t picture = buffer.picture + 1; picture <= latest_; ++picture) {
        const Changes& changes = history_[picture % historyLength];
        if (changes.picture != picture)
            return false;
        for (int row = 0; row < pictureHeight_; ++row) {
            const ColumnSpan& changed = changes.rows[row];
            ColumnSpan& span = missing_[row];
            if (changed.first == changed.last)
                continue;
            span = span.first == span.last
                ? changed
                : ColumnSpan { std::min(span.first, changed.first), std::max(span.last, changed.last) };
        }
    }
    return true;
}

void SharedMemoryPresent::Present(const PresentConversion& picture, RowSpan, const MonitorLayout&)
{
    if (surface_ == nullptr)
        return;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    if (width != width_ || height != height_)
        Resize(width, height);
    // A new size has buffers to fill even where the picture stood still.
    if (!Record(picture) && !resized_)
        return;
    // With every buffer still on the screen this picture waits in the history for the next one.
    Buffer* buffer = TakeBuffer();
    if (buffer == nullptr)
        return;
    // The buffer is brought from its own picture to this one in one pass: a moving sphere's last few places overlap.
    // The bars are black in every buffer from its making; only the picture's area is ever drawn again.
    const int count = GatherMissing(*buffer)
        ? fit_.Draw(picture, missing_.data(), buffer->pixels, width_, rects_, rectCapacity)
        : fit_.Draw(picture, true, buffer->pixels, width_, rects_, rectCapacity);
    buffer->picture = latest_;
    buffer->busy = true;
    resized_ = false;
    wl_surface_attach(surface_, buffer->buffer, 0, 0);
    // Damage in buffer coordinates came with the surface's fourth version; at scale 1 the older call is the same.
    const bool inBuffer = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface_)) >= 4;
    for (int i = 0; i < count; ++i) {
        const SDL_Rect& rect = rects_[i];
        if (inBuffer)
            wl_surface_damage_buffer(surface_, rect.x, rect.y, rect.w, rect.h);
        else
            wl_surface_damage(surface_, rect.x, rect.y, rect.w, rect.h);
    }
    wl_surface_commit(surface_);
    wl_display_flush(display_);
}

void SharedMemoryPresent::Notice(const SDL_Event& event)
{
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED
        && (event.window.data1 != width_ || event.window.data2 != height_))
        Resize(event.window.data1, event.window.data2);
}

} // namespace sdl
