// The present path's decision, made once as the display opens.
#include "compat/sdl/present_path.h"

#include <dirent.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "compat/sdl/present/surface_present.h"
#include "compat/sdl/texture_presenter.h"
#include "compat/sdl/wayland/shared_memory_present.h"
#include "compat/sdl/x11/server_scaled_present.h"

namespace sdl {

namespace {

constexpr unsigned glRendererName = 0x1F01; // GL_RENDERER

// Whether the renderer draws through an OpenGL that runs on the processor.
bool DrawsWithSoftwareOpenGL(SDL_Renderer* renderer)
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (getString == nullptr)
        return false;
    const auto* name = reinterpret_cast<const char*>(getString(glRendererName));
    if (name == nullptr)
        return false;
    for (const char* software : { "llvmpipe", "softpipe", "swrast", "Software Rasterizer" }) {
        if (std::strstr(name, software) != nullptr)
            return true;
    }
    return false;
}

// Whether this process may open a graphics processor's device: a DRM node, or NVIDIA's own. Without one OpenGL can
// only run on the processor, and no context is made to ask: Mesa's software OpenGL reserves gigabytes of address
// space and keeps a thread per processor for the asking, and crashes as the context is made under an address-space
// limit.
bool GraphicsProcessorReachable()
{
    if (access("/dev/nvidiactl", R_OK | W_OK) == 0)
        return true;
    DIR* folder = opendir("/dev/dri");
    if (folder == nullptr)
        return false;
    bool reachable = false;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if ((name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0)
            && access(("/dev/dri/" + name).c_str(), R_OK | W_OK) == 0) {
            reachable = true;
            break;
        }
    }
    closedir(folder);
    return reachable;
}

bool IsSoftwareRenderer(SDL_Renderer* renderer)
{
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// Where the processor draws: on X11 the server scales the picture, or failing RENDER the window's surface is drawn.
PresentChoice ProcessorDrawn()
{
    // Shown through an OpenGL texture the surface would cost again what was saved, and a host's window would be made
    // over, renamed, as SDL's own.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const bool x11 = std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0;
    return { x11 ? PresentPath::ServerScaled : PresentPath::WindowSurface, nullptr };
}

PresenterChoice OpenTexture(
    const PresentTarget& target, PresentPath path, SDL_Renderer* renderer, int pictureWidth, int pictureHeight)
{
    auto texture = std::make_unique<TexturePresenter>(renderer, pictureWidth, pictureHeight);
    if (!texture->HasRenderer())
        return { nullptr, path, "SDL_CreateRenderer" };
    if (!texture->Open(target))
        return { nullptr, path, "SDL_CreateTexture" };
    return { std::move(texture), path, nullptr };
}

} // namespace

PresentChoice ChoosePresentPath(SDL_Window* window, bool hostWindow)
{
    if (hostWindow)
        return ProcessorDrawn();
    const bool named = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    const bool wayland = std::strcmp(SDL_GetCurrentVideoDriver(), "wayland") == 0;
    if (!named && !GraphicsProcessorReachable())
        return wayland ? PresentChoice { PresentPath::SharedMemory, nullptr } : ProcessorDrawn();
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr)
        return { PresentPath::GpuRenderer, nullptr };
    if (named || !DrawsWithSoftwareOpenGL(renderer)) {
        if (!IsSoftwareRenderer(renderer))
            return { PresentPath::GpuRenderer, renderer };
        // SDL's software renderer, by the user's choice or for want of another: it is kept, unless the user also
        // keeps OpenGL out of the window's surface, which is then drawn into directly.
        if (SDL_GetHintBoolean(SDL_HINT_FRAMEBUFFER_ACCELERATION, SDL_TRUE))
            return { PresentPath::SoftwareRenderer, renderer };
    }
    SDL_DestroyRenderer(renderer);
    if (wayland)
        return { PresentPath::SharedMemory, nullptr };
    return ProcessorDrawn();
}

PresenterChoice ChoosePresenter(const PresentTarget& target, int pictureWidth, int pictureHeight)
{
    const PresentChoice choice = ChoosePresentPath(target.window, target.hostWindow);
    if (choice.path == PresentPath::ServerScaled) {
        auto scaled = std::make_unique<ServerScaledPresent>(pictureWidth, pictureHeight);
        if (scaled->Open(target))
            return { std::move(scaled), choice.path, nullptr };
    }
    if (choice.path == PresentPath::ServerScaled || choice.path == PresentPath::WindowSurface) {
        auto surface = std::make_unique<SurfacePresent>();
        if (surface->Open(target))
            return { std::move(surface), PresentPath::WindowSurface, nullptr };
        return OpenTexture(target, PresentPath::SoftwareRenderer,
            SDL_CreateRenderer(target.window, -1, SDL_RENDERER_SOFTWARE), pictureWidth, pictureHeight);
    }
    if (choice.path == PresentPath::SharedMemory) {
        auto buffers = std::make_unique<SharedMemoryPresent>(pictureWidth, pictureHeight);
        if (buffers->Open(target))
            return { std::move(buffers), choice.path, nullptr };
        return OpenTexture(
            target, PresentPath::GpuRenderer, SDL_CreateRenderer(target.window, -1, 0), pictureWidth, pictureHeight);
    }
    return OpenTexture(target, choice.path, choice.renderer, pictureWidth, pictureHeight);
}

} // namespace sdl
