// The SDL2 back end: a full-screen-desktop window (or a host's) showing the 640 x 480 picture through its palette,
// input as window messages, message boxes and the pointer.
#include "compat/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/extensions/Xrandr.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "compat/backend.h"
#include "compat/linux/present_count.h"
#include "compat/linux/quit_signals.h"
#include "compat/sdl/arriving_keyboards.h"
#include "compat/sdl/desktop_depth.h"
#include "compat/sdl/display_choice.h"
#include "compat/sdl/display_loss.h"
#include "compat/sdl/host_window.h"
#include "compat/sdl/input_gate.h"
#include "compat/sdl/message_box.h"
#include "compat/sdl/present/monitor_layout.h"
#include "compat/sdl/present/present_conversion.h"
#include "compat/sdl/present_path.h"
#include "compat/sdl/screens.h"
#include "compat/sdl/server_scaled_present.h"
#include "compat/sdl/sdl_input.h"
#include "compat/sdl/shared_memory_present.h"
#include "compat/sdl/x11_desktop.h"

namespace sdl {

namespace {

constexpr int pictureWidth = 640;
constexpr int pictureHeight = 480;

// What the open display holds; everything in it is given back by Release.
struct Output {
    bool videoStarted = false;
    // The first window, while there is one: the screens' first.
    SDL_Window* window = nullptr;
    // A Wayland window covers one output: with the shared-memory buffers each further output has a screen of its own,
    // drawn the same way.
    Screens screens;
    // On Wayland: every output a window covers, the first window's first, over one plane, so that a position in any
    // window's surface is a position on that plane and a move from one output's window into another's is measured
    // as far as the pointer went.
    MonitorLayout outputs { pictureWidth, pictureHeight };
    InputTranslator input;
    // On X11, SDL's connection: the keys and the pointer as the server has them, and its raw events for the gate.
    ::Display* x11 = nullptr;
    // On Wayland, SDL's connection, watched for the compositor's end.
    wl_display* wayland = nullptr;
    // There, the keyboards that come to the seat while the window shows.
    ArrivingKeyboards keyboards;
    InputGate gate;
    // Over several monitors: whether the window manager is asked to span them, or the window is kept from it.
    X11Desktop desktop;
    bool spanned = false;
    bool unmanaged = false;

    void Release();
};

DisplayRequest request;
Output output;
// The texture (or the surface) keeps the rows of the last picture, so each present converts only those that changed.
PresentConversion conversion(pictureWidth, pictureHeight);
// The program hides the pointer before the display exists, so the wish is kept until there is one to apply it to.
bool pointerVisible = true;
void (*presentObserver)() = nullptr;

bool OnHostWindow()
{
    return request.hostWindow != 0;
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
    outputs = MonitorLayout { pictureWidth, pictureHeight };
    input = InputTranslator {};
    x11 = nullptr;
    keyboards.Stop();
    wayland = nullptr;
    gate = InputGate {};
    desktop = X11Desktop {};
    spanned = false;
    unmanaged = false;
    if (videoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted = false;
    EndDisplayProbe();
    // The claim on the screen goes with the display, so that another zu5 may have it.
    if (request.releaseScreen != nullptr)
        request.releaseScreen();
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

// A full-screen window on each of SDL's displays after the first; one that cannot be had leaves its output uncovered
// rather than the others.
void OpenFurtherOutputs(const PresentTarget& first)
{
    for (int display = 1; display < SDL_GetNumVideoDisplays(); ++display) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(display, &bounds) != 0)
            continue;
        SDL_Window* window = SDL_CreateWindow("ZU5", SDL_WINDOWPOS_UNDEFINED_DISPLAY(display),
            SDL_WINDOWPOS_UNDEFINED_DISPLAY(display), bounds.w, bounds.h,
            SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_HIDDEN);
        if (window == nullptr)
            continue;
        PresentTarget target = first;
        target.window = window;
        auto present = std::make_unique<SharedMemoryPresent>(pictureWidth, pictureHeight);
        if (!present->Open(target)) {
            SDL_DestroyWindow(window);
            continue;
        }
        Screen screen { window, std::move(present), bounds, pictureWidth, pictureHeight };
        screen.layout.SetWindow(bounds.x, bounds.y, bounds.w, bounds.h);
        output.screens.Add(std::move(screen));
    }
}

// The plane of the outputs, from where SDL says each window's output lies.
void LayOutOutputs()
{
    std::vector<SDL_Rect> bounds;
    for (const Screen& each : output.screens.All())
        bounds.push_back(each.bounds);
    output.outputs.SetMonitors(bounds);
    const SDL_Rect plane = output.outputs.Bounds();
    output.outputs.SetWindow(plane.x, plane.y, plane.w, plane.h);
}

// A position in the surface of the window covering `bounds` as a position on the outputs' plane.
void ToPlane(SDL_Event& event, const SDL_Rect& bounds)
{
    const SDL_Rect plane = output.outputs.Bounds();
    if (event.type == SDL_MOUSEMOTION) {
        event.motion.x += bounds.x - plane.x;
        event.motion.y += bounds.y - plane.y;
    } else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        event.button.x += bounds.x - plane.x;
        event.button.y += bounds.y - plane.y;
    }
}

// Whether the X server is Xwayland, which learns where the pointer is only from its compositor: newer ones have an
// extension of that name, and every one names its RandR outputs so.
bool IsXwayland(::Display* display)
{
    int opcode = 0, event = 0, error = 0;
    if (XQueryExtension(display, "XWAYLAND", &opcode, &event, &error) == True)
        return true;
    if (XQueryExtension(display, "RANDR", &opcode, &event, &error) != True)
        return false;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (resources == nullptr)
        return false;
    bool named = false;
    for (int i = 0; i < resources->noutput && !named; ++i) {
        XRROutputInfo* info = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (info == nullptr)
            continue;
        named = std::strncmp(info->name, "XWAYLAND", 8) == 0;
        XRRFreeOutputInfo(info);
    }
    XRRFreeScreenResources(resources);
    return named;
}

bool Open()
{
    const DisplayChoice display = ChooseDisplay();
    if (!display.problem.empty()) {
        std::fprintf(stderr, "zu5: %s\n", display.problem.c_str());
        return false;
    }
    displayAnswered = true;
    if (request.claimScreen != nullptr)
        request.claimScreen();
    if (!display.driver.empty())
        SDL_SetHint(SDL_HINT_VIDEODRIVER, display.driver.c_str());
    output.desktop = OnHostWindow() ? X11Desktop {} : ReadX11Desktop();
    // With RandR SDL lists the displays of every X screen and opens a window on the first screen its position lies
    // on, whatever screen DISPLAY names; without it SDL knows only that screen, which is the one drawn on and claimed.
    // Where the server has no RandR (Xinerama), SDL's asking for it leaks libXrandr's record of the missing extension.
    if (!OnHostWindow() && (output.desktop.severalScreens || !output.desktop.randr))
        SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
    // The window is an X window, whatever other desktop the environment names.
    if (OnHostWindow())
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // The program paces itself at 20 ms a frame, so presenting must not wait for the monitor.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // A screen saver must not keep the desktop's own power saving from blanking the monitor.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // A full-screen window needs no decorations; without its plugins libdecor would only say so on standard error.
    SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
    // The window manager's close request arrives as a window event; SDL_QUIT then only comes from signals.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    TakeQuitSignalsAsCloseRequests();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return OpenFailed("SDL cannot open the display: %s", SDL_GetError());
    output.videoStarted = true;
    // SDL has a connection of its own now, and the claim its own: the server has other clients as this one closes.
    EndDisplayProbe();
    // Failing the desktop's, SDL falls back on video drivers that show nothing.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0)
        return OpenFailed("SDL cannot open the display: it found only its \"%s\" video driver", driver);
    // Set once SDL has its connection, so that the loss of the server is zu5's to tell.
    if (std::strcmp(driver, "x11") == 0)
        WatchX11Connections();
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
    if (std::strcmp(driver, "x11") != 0)
        output.desktop = X11Desktop {};
    // A window of zu5's own starts as large as the whole display, so that it covers it even where no window manager
    // makes it full screen; it stays hidden until the layout maps the pointer to picture coordinates, so that no
    // motion escapes that.
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(0, &bounds) != 0)
        return StepFailed("SDL_GetDisplayBounds");
    MonitorLayout layout { pictureWidth, pictureHeight };
    layout.SetMonitors(output.desktop.monitors);
    Uint32 flags = SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_HIDDEN;
    // SDL's full screen covers one of its displays; over several monitors the window covers all of them, made full
    // screen over them by a window manager that can, kept from one that cannot, so that it does not move it onto one.
    if (output.desktop.monitors.size() > 1) {
        bounds = layout.Bounds();
        flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
        output.spanned = output.desktop.spansMonitors;
        output.unmanaged = output.desktop.managed && !output.desktop.spansMonitors;
        if (output.unmanaged)
            SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, "1");
    }
    output.window = OnHostWindow() ? OpenHostWindow(request.hostWindow)
                                   : SDL_CreateWindow("ZU5", bounds.x, bounds.y, bounds.w, bounds.h, flags);
    if (output.window == nullptr)
        return StepFailed(OnHostWindow() ? "taking the host's window" : "SDL_CreateWindow");
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    const bool known = SDL_GetWindowWMInfo(output.window, &info) == SDL_TRUE;
    if (!OnHostWindow() && known && info.subsystem == SDL_SYSWM_X11) {
        output.x11 = info.info.x11.display;
        // The gate sees the server's key events before SDL's events made of them.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    if (output.x11 != nullptr)
        output.gate.ServedBy(IsXwayland(output.x11) ? InputGate::Server::xwayland : InputGate::Server::x11);
    if (known && info.subsystem == SDL_SYSWM_WAYLAND) {
        output.wayland = info.info.wl.display;
        output.gate.ServedBy(InputGate::Server::wayland);
        output.keyboards.Watch(output.wayland);
    }

    PresentTarget target;
    target.window = output.window;
    target.hostWindow = OnHostWindow();
    if (known && info.subsystem == SDL_SYSWM_X11) {
        target.x11 = info.info.x11.display;
        target.x11Window = info.info.x11.window;
    }
    target.wayland = output.wayland;
    // The present path, decided here once.
    PresenterChoice choice = ChoosePresenter(target, pictureWidth, pictureHeight);
    if (choice.presenter == nullptr)
        return StepFailed(choice.failedStep);
    conversion.Invalidate();
    // Only a texture needs the converted rows; the others draw through the palette themselves.
    conversion.KeepArgb(choice.presenter->NeedsArgb());
    Screen first { output.window, std::move(choice.presenter), bounds, pictureWidth, pictureHeight };
    first.layout = layout;
    output.screens.Add(std::move(first));
    if (choice.path == PresentPath::SharedMemory)
        OpenFurtherOutputs(target);
    LayOutOutputs();
    return true;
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

// Where the pointer really is, in window coordinates, from the server's root coordinates.
bool TruePointer(int& x, int& y)
{
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned mask = 0;
    const int screen = DefaultScreen(output.x11);
    if (!XQueryPointer(
            output.x11, RootWindow(output.x11, screen), &root, &child, &rootX, &rootY, &windowX, &windowY, &mask))
        return false;
    FollowWindow();
    int left = 0, top = 0;
    SDL_GetWindowPosition(output.window, &left, &top);
    x = rootX - left;
    y = rootY - top;
    return true;
}

bool KeysDown(InputGate::Keys& down)
{
    char keys[32];
    XQueryKeymap(output.x11, keys);
    for (unsigned key = 0; key < 256; ++key)
        down[key] = (static_cast<unsigned char>(keys[key / 8]) >> (key % 8) & 1) != 0;
    return true;
}

// The keys down and the pointer where it is as the window comes up: the first gives the held keys, the second the
// program's first position, which every later one is measured from.
void AnchorInput()
{
    if (output.x11 == nullptr)
        return;
    InputGate::Keys held;
    KeysDown(held);
    output.gate.TakeKeyboard(held);
    output.gate.QueryKeysWith(KeysDown);
    output.gate.QueryPointerWith(TruePointer);
    int x = 0, y = 0;
    if (!TruePointer(x, y))
        return;
    output.gate.Anchor(x, y, output.screens.First().layout);
    compat::PostInputMessage(WM_MOUSEMOVE, 0, Position(x, y));
}

void Show()
{
    FollowWindow();
    // A host's window is shown as it is: mapped by the host, its pointer the host's.
    if (!OnHostWindow()) {
        SDL_ShowCursor(pointerVisible ? SDL_ENABLE : SDL_DISABLE);
        for (const Screen& each : output.screens.All())
            SDL_ShowWindow(each.window);
        if (output.spanned)
            SpanMonitors(output.window, output.desktop);
        if (output.unmanaged)
            TakeKeyboard(output.window);
        AnchorInput();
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
    sdl::CountPresent();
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
    if (sdl::TakeQuitRequest())
        compat::PostInputMessage(WM_CLOSE, 0, 0);
    SDL_PumpEvents();
    // SDL ends a broken Wayland connection with a quit event, as if the user had asked.
    sdl::CheckWaylandConnection(output.wayland);
    // A keyboard that came to the seat was brought to type; its first key went before the window had it.
    if (output.keyboards.Arrived())
        compat::PostInputMessage(WM_KEYDOWN, 0, 1);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_SYSWMEVENT) {
            if (output.x11 != nullptr && event.syswm.msg->subsystem == SDL_SYSWM_X11)
                output.gate.NoteRaw(event.syswm.msg->msg.x11.event);
            continue;
        }
        sdl::Screen& screen = output.screens.Of(event);
        screen.presenter->Notice(event);
        sdl::FollowWindow();
        if (output.wayland != nullptr) {
            // Each window's positions are its own surface's; on the outputs' plane they are the pointer's.
            sdl::ToPlane(event, screen.bounds);
            if (!output.gate.Admit(event, output.outputs))
                continue;
        } else if (output.x11 != nullptr) {
            if (!output.gate.Admit(event, output.screens.First().layout))
                continue;
        } else {
            if (event.type == SDL_MOUSEMOTION)
                output.screens.First().layout.ToPicture(event.motion.x, event.motion.y);
            else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP)
                output.screens.First().layout.ToPicture(event.button.x, event.button.y);
        }
        sdl::WindowMessage message;
        if (!output.input.Translate(event, message))
            continue;
        // A host shows and hides its own window as it pleases; only the program's own window taken out of view
        // means that the screen was taken from it.
        if (message.message == WM_ACTIVATEAPP && sdl::OnHostWindow())
            continue;
        compat::PostInputMessage(message.message, message.wParam, message.lParam);
    }
    output.gate.EndBatch(SDL_GetTicks());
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
        const SDL_MessageBoxData box
            = { SDL_MESSAGEBOX_INFORMATION, output.window, caption, text, 1, &button, sdl::MessageBoxColours() };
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
    if (output.window != nullptr && !sdl::OnHostWindow())
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

} // namespace backend
