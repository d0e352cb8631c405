// The SDL2 presenter: a full-screen-desktop window showing the 640 x 480 picture through its palette, input as window
// messages, the tick count, message boxes and the pointer.
#include "compat/sdl/sdl_backend.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compat/backend.h"
#include "compat/sdl/display_depth.h"
#include "compat/sdl/quit_signals.h"
#include "compat/sdl/screen_claim.h"
#include "compat/sdl/sdl_input.h"

namespace sdl {

namespace {

constexpr int pictureWidth = 640;
constexpr int pictureHeight = 480;

struct Display {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    InputTranslator input;
};

Display display;
// The program hides the pointer before the display exists, so the wish is kept until there is one to apply it to.
bool pointerVisible = true;
void (*presentObserver)() = nullptr;

// SDL looks for a display through these; without either there is none to open, and no box to show.
bool HostHasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

void ReleaseDisplay()
{
    if (display.texture != nullptr)
        SDL_DestroyTexture(display.texture);
    if (display.renderer != nullptr)
        SDL_DestroyRenderer(display.renderer);
    if (display.window != nullptr)
        SDL_DestroyWindow(display.window);
    display = Display {};
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ReleaseScreen();
}

bool OpenFailed(const char* step)
{
    std::fprintf(stderr, "zu5: %s failed: %s\n", step, SDL_GetError());
    ReleaseDisplay();
    return false;
}

} // namespace

void SetPresentObserver(void (*observer)())
{
    presentObserver = observer;
}

} // namespace sdl

namespace backend {

using sdl::display;

bool OpenDisplay()
{
    if (!sdl::HostHasDisplay()) {
        std::fprintf(stderr, "zu5: no display: neither DISPLAY nor WAYLAND_DISPLAY is set\n");
        return false;
    }
    sdl::InstallQuitSignals();
    // A second full-screen zu5 on this screen ends here, before it takes anything; the program has nothing to give
    // back yet.
    if (!sdl::ClaimScreen()) {
        std::fprintf(stderr, "zu5: already running on this screen\n");
        std::exit(0);
    }
    // The program paces itself at 20 ms a frame, so presenting must not wait for the monitor.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // A screen saver must not keep the desktop's own power saving from blanking the monitor.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The window manager's close request arrives as a window event; SDL_QUIT then only comes from signals.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "zu5: SDL cannot open the display: %s\n", SDL_GetError());
        sdl::ReleaseScreen();
        return false;
    }
    // Failing the desktop's, SDL falls back on video drivers that show nothing.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0) {
        std::fprintf(stderr, "zu5: SDL cannot open the display: it found only its \"%s\" video driver\n", driver);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        sdl::ReleaseScreen();
        return false;
    }
    const char* format = "";
    if (!sdl::DesktopDepthSupported(format)) {
        std::fprintf(stderr,
            "zu5: the display's pixel format (%s) is not one SDL draws on; zu5 needs 15 bits per pixel or more\n",
            format);
        sdl::ReleaseDisplay();
        return false;
    }
    // The window starts as large as the whole display, so that it covers it even where no window manager makes it full
    // screen; it stays hidden until the renderer maps the pointer to picture coordinates, so that no motion escapes
    // that.
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(0, &bounds) != 0)
        return sdl::OpenFailed("SDL_GetDisplayBounds");
    display.window = SDL_CreateWindow(
        "ZU5", bounds.x, bounds.y, bounds.w, bounds.h, SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_HIDDEN);
    if (display.window == nullptr)
        return sdl::OpenFailed("SDL_CreateWindow");
    display.renderer = SDL_CreateRenderer(display.window, -1, 0);
    if (display.renderer == nullptr)
        return sdl::OpenFailed("SDL_CreateRenderer");
    // Scaled with its aspect kept; what the picture does not cover stays black.
    if (SDL_RenderSetLogicalSize(display.renderer, sdl::pictureWidth, sdl::pictureHeight) != 0) {
        return sdl::OpenFailed("SDL_RenderSetLogicalSize");
    }
    display.texture = SDL_CreateTexture(
        display.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, sdl::pictureWidth, sdl::pictureHeight);
    if (display.texture == nullptr)
        return sdl::OpenFailed("SDL_CreateTexture");
    SDL_ShowCursor(sdl::pointerVisible ? SDL_ENABLE : SDL_DISABLE);
    SDL_ShowWindow(display.window);
    // Black until the first picture, rather than whatever the window held.
    SDL_SetRenderDrawColor(display.renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(display.renderer);
    SDL_RenderPresent(display.renderer);
    return true;
}

void CloseDisplay()
{
    sdl::ReleaseDisplay();
}

void Present(const BYTE* pixels, int width, int height, LONG pitch, const PALETTEENTRY* palette)
{
    if (display.texture == nullptr)
        return;
    // The palette is read here and nowhere else, so each picture is shown whole with the entries it was finished with.
    Uint32 colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i]
            = 0xFF000000u | Uint32 { palette[i].peRed } << 16 | Uint32 { palette[i].peGreen } << 8 | palette[i].peBlue;
    }
    int rows = height < sdl::pictureHeight ? height : sdl::pictureHeight;
    int columns = width < sdl::pictureWidth ? width : sdl::pictureWidth;
    void* texels = nullptr;
    int texelPitch = 0;
    if (SDL_LockTexture(display.texture, nullptr, &texels, &texelPitch) == 0) {
        for (int y = 0; y < rows; ++y) {
            const BYTE* in = pixels + static_cast<long>(y) * pitch;
            auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(texels) + static_cast<long>(y) * texelPitch);
            for (int x = 0; x < columns; ++x)
                out[x] = colours[in[x]];
        }
        SDL_UnlockTexture(display.texture);
    }
    SDL_RenderClear(display.renderer);
    SDL_RenderCopy(display.renderer, display.texture, nullptr, nullptr);
    SDL_RenderPresent(display.renderer);
    if (sdl::presentObserver != nullptr)
        sdl::presentObserver();
}

void PumpInput()
{
    if (display.window == nullptr)
        return;
    if (sdl::TakeQuitRequest())
        compat::PostInputMessage(WM_CLOSE, 0, 0);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        sdl::WindowMessage message;
        if (display.input.Translate(event, message)) {
            compat::PostInputMessage(message.message, message.wParam, message.lParam);
        }
    }
}

DWORD Ticks()
{
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void ShowMessageBox(const char* text, const char* caption)
{
    if (sdl::HostHasDisplay()) {
        SDL_MessageBoxButtonData button
            = { SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK" };
        const SDL_MessageBoxData box
            = { SDL_MESSAGEBOX_INFORMATION, display.window, caption, text, 1, &button, sdl::MessageBoxColours() };
        int pressed = 0;
        sdl::BeginMessageBox();
        const int shown = SDL_ShowMessageBox(&box, &pressed);
        sdl::EndMessageBox();
        // A signal that asked the program to end closed the box; it has been seen.
        if (shown == 0 || sdl::QuitRequested())
            return;
        std::fprintf(stderr, "zu5: SDL_ShowMessageBox failed: %s\n", SDL_GetError());
    }
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

void ShowPointer(bool visible)
{
    sdl::pointerVisible = visible;
    if (display.window != nullptr)
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

} // namespace backend
