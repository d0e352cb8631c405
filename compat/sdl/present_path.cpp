// The renderer choice: without a graphics processor, SDL's software renderer costs a fraction of OpenGL run on the
// processor (Mesa's llvmpipe, softpipe or swrast, as under Xvfb or in a virtual machine).
#include "compat/sdl/present_path.h"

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

} // namespace

SDL_Renderer* CreateRenderer(SDL_Window* window)
{
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr || SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr || !DrawsWithSoftwareOpenGL(renderer))
        return renderer;
    SDL_DestroyRenderer(renderer);
    // The window's own surface would otherwise be shown through an OpenGL texture again, costing what was saved.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* software = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return software != nullptr ? software : SDL_CreateRenderer(window, -1, 0);
}

bool DrawsOnWindowSurface(SDL_Renderer* renderer)
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) == 0)
        return false;
    return !SDL_GetHintBoolean(SDL_HINT_FRAMEBUFFER_ACCELERATION, SDL_TRUE);
}

} // namespace sdl
