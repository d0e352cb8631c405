// The library's own definition of a function that the executable defines in front of it, for SDL's calls.
#ifndef ZU5_COMPAT_SDL_WAYLAND_LIBRARY_LOOKUP_H
#define ZU5_COMPAT_SDL_WAYLAND_LIBRARY_LOOKUP_H

#include <dlfcn.h>

#include <atomic>
#include <cstdio>

namespace sdl {

// libxkbcommon's `name` by the version SDL asks for (the bare name would find the executable's again); null, said once
// on standard error for all of them, where the library has no such definition, so that a keyboard then does nothing
// rather than nothing being said of it.
template <typename Function> Function LibraryFunction(const char* name)
{
    auto* found = reinterpret_cast<Function>(dlvsym(RTLD_NEXT, name, "V_0.5.0"));
    static std::atomic<bool> told { false };
    if (found == nullptr && !told.exchange(true))
        std::fprintf(stderr, "zu5: libxkbcommon's %s cannot be found, so the keyboard is not read\n", name);
    return found;
}

} // namespace sdl

#endif
