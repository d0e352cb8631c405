// The SDL2 presenter: a full-screen-desktop window showing the 640 x 480 picture through its palette, input as window
// messages, message boxes and the pointer.
#include "compat/sdl/sdl_backend.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compat/backend.h"
#include "compat/sdl/display_depth.h"
#include "compat/sdl/host_window.h"
#include "compat/sdl/present_conversion.h"
#include "compat/sdl/present_count.h"
#include "compat/sdl/quit_signals.h"
#include "compat/sdl/renderer_choice.h"
#include "compat/sdl/screen_claim.h"
#include "compat/sdl/sdl_input.h"
#include "compat/sdl/surface_present.h"

namespace sdl {

namespace {

constexpr int pictureWidth = 640;
constexpr int pictureHeight = 480;

struct Display {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    // Where the processor draws, the window's own surface takes the place of the renderer and its texture.
    SurfacePresent surface { pictureWidth, pictureHeight };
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
    display.window = nullptr;
    display.renderer = nullptr;
    display.texture = nullptr;
    display.surface.Close();
    display.input = InputTranslator {};
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ReleaseScreen();
}

bool ShowDisplay(bool hostWindow)
{
    if (!hostWindow) {
        SDL_ShowCursor(pointerVisible ? SDL_ENABLE : SDL_DISABLE);
        SDL_ShowWindow(display.window);
    }
    // Black until the first picture, rather than whatever the window held; the surface paints its own.
    if (display.renderer != nullptr) {
        SDL_SetRenderDrawColor(display.renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
        SDL_RenderClear(display.renderer);
        SDL_RenderPresent(display.renderer);
    }
    return true;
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

namespace {

// The texture keeps the rows of the last picture, so each present uploads only those that changed.
sdl::PresentConversion conversion(sdl::pictureWidth, sdl::pictureHeight);

} // namespace

bool OpenDisplay()
{
    if (!sdl::HostHasDisplay()) {
        std::fprintf(stderr, "zu5: no display: neither DISPLAY nor WAYLAND_DISPLAY is set\n");
        return false;
    }
    sdl::InstallQuitSignals();
    // A second full-screen zu5 on this screen ends here, before it takes anything; the program has nothing to give
    // back yet. A host's window is the host's to give: it runs one hack on each of its monitors.
    if (!sdl::DrawsOnHostWindow() && !sdl::ClaimScreen()) {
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
    sdl::TakeQuitSignalsAsCloseRequests();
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
    // screen; it stays hidden until the renderer or the surface maps the pointer to picture coordinates, so that no
    // motion escapes that.
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(0, &bounds) != 0)
        return sdl::OpenFailed("SDL_GetDisplayBounds");
    // A host's window is drawn into as it is: mapped by the host, its pointer the host's.
    const bool hostWindow = sdl::DrawsOnHostWindow();
    display.window = hostWindow ? sdl::OpenHostWindow()
                                : SDL_CreateWindow("ZU5", bounds.x, bounds.y, bounds.w, bounds.h,
                                    SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_HIDDEN);
    if (display.window == nullptr)
        return sdl::OpenFailed(hostWindow ? "taking the host's window" : "SDL_CreateWindow");
    // The software renderer puts plain images into a host's window, which works with whatever visual it has.
    display.renderer = hostWindow ? SDL_CreateRenderer(display.window, -1, SDL_RENDERER_SOFTWARE)
                                  : sdl::CreateRenderer(display.window);
    if (display.renderer == nullptr)
        return sdl::OpenFailed("SDL_CreateRenderer");
    conversion.Invalidate();
    if (sdl::DrawsOnWindowSurface(display.renderer)) {
        // The software renderer would copy the whole picture and send the whole window every frame.
        SDL_DestroyRenderer(display.renderer);
        display.renderer = nullptr;
        if (display.surface.Open(display.window))
            return sdl::ShowDisplay(hostWindow);
        display.renderer = SDL_CreateRenderer(display.window, -1, SDL_RENDERER_SOFTWARE);
        if (display.renderer == nullptr)
            return sdl::OpenFailed("SDL_CreateRenderer");
    }
    // Scaled with its aspect kept; what the picture does not cover stays black.
    if (SDL_RenderSetLogicalSize(display.renderer, sdl::pictureWidth, sdl::pictureHeight) != 0) {
        return sdl::OpenFailed("SDL_RenderSetLogicalSize");
    }
    // The texture in the window's own format, so that drawing it is a plain copy.
    display.texture = SDL_CreateTexture(
        display.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, sdl::pictureWidth, sdl::pictureHeight);
    if (display.texture == nullptr)
        return sdl::OpenFailed("SDL_CreateTexture");
    return sdl::ShowDisplay(hostWindow);
}

void CloseDisplay()
{
    sdl::ReleaseDisplay();
}

void Present(const BYTE* pixels, int width, int height, LONG pitch, const PALETTEENTRY* palette)
{
    if ((display.texture == nullptr && !display.surface.IsOpen()) || width < sdl::pictureWidth
        || height < sdl::pictureHeight)
        return;
    sdl::CountPresent();
    // The palette is read here and nowhere else, so each picture is shown whole with the entries it was finished with.
    sdl::RowSpan rows = conversion.Update(pixels, pitch, palette);
    if (display.surface.IsOpen()) {
        display.surface.Present(conversion);
        if (sdl::presentObserver != nullptr)
            sdl::presentObserver();
        return;
    }
    if (rows.first != rows.last) {
        SDL_Rect area { 0, rows.first, sdl::pictureWidth, rows.last - rows.first };
        SDL_UpdateTexture(display.texture, &area, conversion.Row(rows.first), conversion.Pitch());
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
        if (display.surface.IsOpen())
            display.surface.Notice(event);
        sdl::WindowMessage message;
        if (display.input.Translate(event, message)) {
            compat::PostInputMessage(message.message, message.wParam, message.lParam);
        }
    }
    // A host that takes its window away has ended the hack, as its SIGTERM would have.
    if (sdl::HostWindowGone())
        compat::PostInputMessage(WM_CLOSE, 0, 0);
}

void ShowMessageBox(const char* text, const char* caption)
{
    // Over a host's window a box would stay unseen behind the host's grab, and keep the host waiting.
    if (sdl::HostHasDisplay() && !sdl::DrawsOnHostWindow()) {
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
    // The pointer over a host's window is the host's.
    if (display.window != nullptr && !sdl::DrawsOnHostWindow())
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

} // namespace backend
