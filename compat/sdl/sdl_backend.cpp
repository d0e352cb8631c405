// The SDL2 back end: a full-screen-desktop window (or a host's) showing the 640 x 480 picture through its palette,
// input as window messages, message boxes and the pointer. What only X11 or Wayland does is its driver's.
#include "compat/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "compat/backend.h"
#include "compat/process/forked_boxes.h"
#include "compat/process/present_count.h"
#include "compat/process/quit_signals.h"
#include "compat/sdl/desktop_depth.h"
#include "compat/sdl/driver.h"
#include "compat/sdl/input_gate.h"
#include "compat/sdl/message_box.h"
#include "compat/sdl/present/monitor_layout.h"
#include "compat/sdl/present/present_conversion.h"
#include "compat/sdl/present_path.h"
#include "compat/sdl/screens.h"
#include "compat/sdl/sdl_input.h"
#include "compat/sdl/start_deadline.h"
#include "compat/sdl/x11/host_window.h"
#include "compat/sdl/x11/server_scaled_present.h"

namespace sdl {

namespace {

constexpr int pictureWidth = 640;
constexpr int pictureHeight = 480;

// What the open display holds; everything in it is given back by Release.
struct Output {
    bool videoStarted = false;
    // The first window, while there is one: the screens' first.
    SDL_Window* window = nullptr;
    Screens screens;
    std::unique_ptr<Driver> driver;
    InputTranslator input;
    InputGate gate;
    FocusWatch focus;
    // The X screen's monitors and window manager, as the start-up read them before SDL opens it.
    X11Desktop desktop;

    void Release();
};

DisplayRequest request;
// What the start-up settled as the display last opened; its box colours serve after the display is given back.
HostDisplay settled;
Output output;
// The texture (or the surface) keeps the rows of the last picture, so each present converts only those that changed.
PresentConversion conversion(pictureWidth, pictureHeight);
// The program hides the pointer before the display exists, so the wish is kept until there is one to apply it to.
bool pointerVisible = true;
void (*presentObserver)() = nullptr;

bool OnHostWindow()
{
    return settled.hostWindow != 0;
}

// A server answered where the environment names one: only then can SDL show a box. Elsewhere it would fork a dialog
// program that fails, and say so, after zu5's own line.
bool displayAnswered = false;

void Output::Release()
{
    // A window not yet taken by a screen is given back alone.
    if (screens.Empty() && window != nullptr)
        SDL_DestroyWindow(window);
    screens.Close();
    window = nullptr;
    DisarmStartDeadline();
    process::TakeQuitSignalsAsCloseRequests(false);
    driver.reset();
    input = InputTranslator {};
    gate = InputGate {};
    focus = FocusWatch {};
    desktop = X11Desktop {};
    if (videoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted = false;
    // What the settling took (the claim on the screen, the X connection) goes with the display.
    settled.x11 = nullptr;
    if (request.release != nullptr)
        request.release();
}

// The one way out of a failed open: the reason on standard error, and everything taken so far given back.
__attribute__((format(printf, 1, 2))) bool OpenFailed(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::fputs("zu5: ", stderr);
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
    va_end(arguments);
    output.Release();
    return false;
}

bool StepFailed(const char* step)
{
    return OpenFailed("%s failed: %s", step, SDL_GetError());
}

// The display as the start-up settled it, with what SDL is to be told before it opens it.
bool SettleDisplay()
{
    if (request.settle == nullptr)
        return OpenFailed("nothing settled the display to open");
    settled = request.settle();
    if (!settled.problem.empty())
        return OpenFailed("%s", settled.problem.c_str());
    displayAnswered = true;
    if (!settled.driver.empty())
        SDL_SetHint(SDL_HINT_VIDEODRIVER, settled.driver.c_str());
    output.desktop = settled.desktop;
    // With RandR SDL lists the displays of every X screen and opens a window on the first screen its position lies
    // on, whatever screen DISPLAY names; without it SDL knows only that screen, which is the one drawn on and claimed.
    // Where the server has no RandR (Xinerama), SDL's asking for it leaks libXrandr's record of the missing extension.
    if (!OnHostWindow() && (output.desktop.severalScreens || !output.desktop.randr))
        SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
    // The program paces itself at 20 ms a frame, so presenting must not wait for the monitor.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // A screen saver must not keep the desktop's own power saving from blanking the monitor.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // A full-screen window needs no decorations; without its plugins libdecor would only say so on standard error.
    SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
    // The window manager's close request arrives as a window event; SDL_QUIT then only comes from signals.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    process::LeaveQuitSignalsToUs();
    const char* driver = !settled.driver.empty() ? settled.driver.c_str() : SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver != nullptr && std::strcmp(driver, "wayland") == 0)
        ArmStartDeadline("Wayland compositor", "WAYLAND_DISPLAY");
    else
        ArmStartDeadline("X server", "DISPLAY");
    return true;
}

// SDL's video on the desktop's driver, in pixels SDL can draw.
bool StartVideo()
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return OpenFailed("SDL cannot open the display: %s", SDL_GetError());
    output.videoStarted = true;
    // Failing the desktop's, SDL falls back on video drivers that show nothing.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool x11 = std::strcmp(driver, "x11") == 0;
    if (!x11 && std::strcmp(driver, "wayland") != 0)
        return OpenFailed("SDL cannot open the display: it found only its \"%s\" video driver", driver);
    // Over several monitors the window covers all of them, made full screen over them by a window manager that can,
    // kept from one that cannot, so that it does not move it onto one.
    const bool several = x11 && output.desktop.monitors.size() > 1;
    const bool spanned = several && output.desktop.spansMonitors;
    const bool unmanaged = several && output.desktop.managed && !output.desktop.spansMonitors;
    if (x11)
        output.driver = MakeX11Driver(OnHostWindow(), output.desktop, spanned, unmanaged);
    else
        output.driver = MakeWaylandDriver(pictureWidth, pictureHeight);
    const char* format = "";
    if (!DesktopDepthSupported(format)) {
        // A deep screen (30 bits of colour) has pixels that SDL has no format for.
        if (output.desktop.depth > 24)
            return OpenFailed(
                "the display's depth of %d bits is not one SDL draws on; zu5 needs a depth of 15, 16 or 24 bits",
                output.desktop.depth);
        return OpenFailed(
            "the display's pixel format (%s) is not one SDL draws on; zu5 needs 15 bits per pixel or more", format);
    }
    if (!x11)
        output.desktop = X11Desktop {};
    return true;
}

// The first window and its presenter, the path decided here once.
bool OpenFirstScreen()
{
    // A window of zu5's own starts as large as the whole display, so that it covers it even where no window manager
    // makes it full screen; it stays hidden until the layout maps the pointer to picture coordinates, so that no
    // motion escapes that.
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(0, &bounds) != 0)
        return StepFailed("SDL_GetDisplayBounds");
    MonitorLayout layout { pictureWidth, pictureHeight };
    layout.SetMonitors(output.desktop.monitors);
    Uint32 flags = SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_HIDDEN;
    // SDL's full screen covers one of its displays; over several monitors the window covers all of them.
    if (output.desktop.monitors.size() > 1) {
        bounds = layout.Bounds();
        flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
        if (output.desktop.managed && !output.desktop.spansMonitors)
            SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, "1");
    }
    output.window = OnHostWindow() ? OpenHostWindow(settled.hostWindow, settled.x11, settled.x11Screen)
                                   : SDL_CreateWindow("ZU5", bounds.x, bounds.y, bounds.w, bounds.h, flags);
    // A host that took its window away before the hack was in it has ended the hack, as its SIGTERM would have.
    if (output.window == nullptr && HostWindowGone()) {
        output.Release();
        std::exit(0);
    }
    if (output.window == nullptr)
        return StepFailed(OnHostWindow() ? "taking the host's window" : "SDL_CreateWindow");
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    const bool known = SDL_GetWindowWMInfo(output.window, &info) == SDL_TRUE;
    PresentTarget target;
    target.window = output.window;
    target.hostWindow = OnHostWindow();
    output.driver->Attach(known ? &info : nullptr, target, output.gate);
    PresenterChoice choice = ChoosePresenter(target, pictureWidth, pictureHeight);
    if (choice.presenter == nullptr)
        return StepFailed(choice.failedStep);
    conversion.Invalidate();
    // Only a texture needs the converted rows; the others draw through the palette themselves.
    conversion.KeepArgb(choice.presenter->NeedsArgb());
    Screen first { output.window, std::move(choice.presenter), bounds, pictureWidth, pictureHeight };
    first.layout = layout;
    output.screens.Add(std::move(first));
    output.driver->OpenFurtherScreens(output.screens, target, choice.path == PresentPath::SharedMemory);
    return true;
}

bool Open()
{
    return SettleDisplay() && StartVideo() && OpenFirstScreen();
}

// The layout follows the window wherever the window manager puts it.
void FollowWindow()
{
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(output.window, &x, &y);
    SDL_GetWindowSize(output.window, &width, &height);
    output.screens.First().layout.SetWindow(x, y, width, height);
}

// x in the low 16 bits and y in the high 16 bits, each as a signed 16-bit number.
LPARAM Position(int x, int y)
{
    return static_cast<LPARAM>((static_cast<DWORD>(y) & 0xFFFF) << 16 | (static_cast<DWORD>(x) & 0xFFFF));
}

void Show()
{
    FollowWindow();
    // A host's window is shown as it is: mapped by the host, its pointer the host's.
    if (!OnHostWindow()) {
        SDL_ShowCursor(pointerVisible ? SDL_ENABLE : SDL_DISABLE);
        for (const Screen& each : output.screens.All())
            SDL_ShowWindow(each.window);
        int x = 0, y = 0;
        if (output.driver->Shown(output.screens, output.gate, x, y))
            compat::PostInputMessage(WM_MOUSEMOVE, 0, Position(x, y));
    }
    // Black until the first picture, rather than whatever the window held; the surface paints its own.
    output.screens.First().presenter->Clear();
}

void Presented()
{
    if (presentObserver != nullptr)
        presentObserver();
}

} // namespace

void SetDisplayRequest(const DisplayRequest& newRequest)
{
    request = newRequest;
}

void SetPresentObserver(void (*observer)())
{
    presentObserver = observer;
}

} // namespace sdl

namespace backend {

using sdl::output;

bool OpenDisplay()
{
    if (!sdl::Open())
        return false;
    sdl::Show();
    sdl::DisarmStartDeadline();
    process::TakeQuitSignalsAsCloseRequests(true);
    return true;
}

void CloseDisplay()
{
    output.Release();
}

void Present(const BYTE* pixels, int width, int height, LONG pitch, const PALETTEENTRY* palette)
{
    if (output.window == nullptr || width < sdl::pictureWidth || height < sdl::pictureHeight)
        return;
    process::CountPresent();
    // The palette is read here and nowhere else, so each picture is shown whole with the entries it was finished with.
    const sdl::RowSpan rows = sdl::conversion.Update(pixels, pitch, palette);
    for (sdl::Screen& each : output.screens.All())
        each.presenter->Present(sdl::conversion, rows, each.layout);
    sdl::Presented();
}

void PumpInput()
{
    if (output.window == nullptr)
        return;
    if (process::TakeQuitRequest())
        compat::PostInputMessage(WM_CLOSE, 0, 0);
    SDL_PumpEvents();
    const std::size_t screens = output.screens.All().size();
    if (output.driver->Pump(output.screens, output.gate))
        compat::PostInputMessage(WM_KEYDOWN, 0, 1);
    // A screen given back with its output moves the focus as the compositor pleases, as the window's placing does.
    if (output.screens.All().size() < screens)
        output.focus.Placed(SDL_GetTicks());
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_SYSWMEVENT) {
            output.driver->NoteRaw(event, output.gate);
            continue;
        }
        if (output.screens.OfClosed(event))
            continue;
        sdl::Screen& screen = output.screens.Of(event);
        screen.presenter->Notice(event);
        if (event.type == SDL_WINDOWEVENT)
            output.focus.Notice(event.window);
        sdl::FollowWindow();
        if (!output.driver->Admit(event, screen, output.screens, output.gate))
            continue;
        sdl::WindowMessage message;
        if (!output.input.Translate(event, message))
            continue;
        // A host shows and hides its own window as it pleases; only the program's own window taken out of view
        // means that the screen was taken from it.
        if (message.message == WM_ACTIVATEAPP && sdl::OnHostWindow())
            continue;
        if (message.message == WM_MOUSEMOVE)
            compat::PostPointerMove(message.wParam, message.lParam);
        else
            compat::PostInputMessage(message.message, message.wParam, message.lParam);
    }
    output.gate.EndBatch(SDL_GetTicks());
    // Another program's window took the keyboard: as on Windows, where another program taking the foreground ends it.
    // A host's window is the host's to give the focus about.
    if (!sdl::OnHostWindow() && output.focus.Away()
        && output.focus.TakenAway(SDL_GetTicks(), output.driver->FocusHolder()))
        compat::PostInputMessage(WM_ACTIVATEAPP, FALSE, 0);
    // A host that takes its window away has ended the hack, as its SIGTERM would have.
    if (sdl::HostWindowGone() || sdl::ServerScaledTargetLost())
        compat::PostInputMessage(WM_CLOSE, 0, 0);
}

void ShowMessageBox(const char* text, const char* caption)
{
    // Over a host's window a box would stay unseen behind the host's grab, and keep the host waiting.
    if (sdl::displayAnswered && !sdl::OnHostWindow()) {
        SDL_MessageBoxButtonData button
            = { SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK" };
        const SDL_MessageBoxData box = { SDL_MESSAGEBOX_INFORMATION, output.window, caption, text, 1, &button,
            sdl::MessageBoxColours(sdl::settled.boxColours) };
        int pressed = 0;
        process::BeginMessageBox();
        // A signal that came just before the box would otherwise leave it waiting for a click that nobody makes.
        if (process::QuitRequested()) {
            process::EndMessageBox();
            return;
        }
        const int shown = SDL_ShowMessageBox(&box, &pressed);
        process::EndMessageBox();
        // A signal that asked the program to end closed the box; it has been seen.
        if (shown == 0 || process::QuitRequested())
            return;
        std::fprintf(stderr, "zu5: SDL_ShowMessageBox failed: %s\n", SDL_GetError());
    }
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

void ShowPointer(bool visible)
{
    sdl::pointerVisible = visible;
    // The pointer over a host's window is the host's.
    if (output.window != nullptr && !sdl::OnHostWindow())
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

} // namespace backend
