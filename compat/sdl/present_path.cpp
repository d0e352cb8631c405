// The present path's decision, made once as the display opens.
#include "compat/sdl/present_path.h"

#include <SDL_syswm.h>
#include <X11/extensions/Xrender.h>

#include <cstring>
#include <initializer_list>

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

bool IsSoftwareRenderer(SDL_Renderer* renderer)
{
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// Whether `window` is an X window on a server that composites with RENDER.
bool ServerRenders(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return false;
    int event = 0, error = 0;
    return XRenderQueryExtension(info.info.x11.display, &event, &error) == True;
}

PresentChoice ProcessorDrawn(SDL_Window* window)
{
    // Shown through an OpenGL texture the surface would cost again what was saved, and a host's window would be made
    // over, renamed, as SDL's own.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return { ServerRenders(window) ? PresentPath::ServerScaled : PresentPath::WindowSurface, nullptr };
}

} // namespace

PresentChoice ChoosePresentPath(SDL_Window* window, bool hostWindow)
{
    if (hostWindow)
        return ProcessorDrawn(window);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr)
        return { PresentPath::GpuRenderer, nullptr };
    const bool named = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    if (named || !DrawsWithSoftwareOpenGL(renderer)) {
        if (!IsSoftwareRenderer(renderer))
            return { PresentPath::GpuRenderer, renderer };
        // SDL's software renderer, by the user's choice or for want of another: it is kept, unless the user also
        // keeps OpenGL out of the window's surface, which is then drawn into directly.
        if (SDL_GetHintBoolean(SDL_HINT_FRAMEBUFFER_ACCELERATION, SDL_TRUE))
            return { PresentPath::SoftwareRenderer, renderer };
    }
    SDL_DestroyRenderer(renderer);
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "wayland") == 0)
        return { PresentPath::SharedMemory, nullptr };
    return ProcessorDrawn(window);
}

} // namespace sdl
