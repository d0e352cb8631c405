// The borderless full-screen window and the input that ends the program.
#include "platform/main_window.h"

#include <cstdlib>

#include "platform/platform_calls.h"

HWND mainWindow;

// A move this far from the previous one along either axis counts as the user waking up.
constexpr int mouseJump = 20;

static int mouseAnchored;
static LPARAM mouseAnchor;

static int PositionX(LPARAM position) { return static_cast<short>(LOWORD(position)); }
static int PositionY(LPARAM position) { return static_cast<short>(HIWORD(position)); }

// Set once the window is asked to close: its destruction hands the activation on, and that is no second request.
static int closeRequested;

// The default handling of WM_CLOSE destroys the window, and WM_DESTROY posts the quit message.
static LRESULT RequestClose(HWND window)
{
    closeRequested = 1;
    SendMessageA(window, WM_CLOSE, 0, 0);
    return 0;
}

// The first move only sets the reference; small moves follow the mouse, so a slow drift never ends it.
static LRESULT MouseMoved(HWND window, LPARAM position)
{
    if (!mouseAnchored) {
        mouseAnchored = 1;
        mouseAnchor = position;
        return 0;
    }
    if (std::abs(PositionX(position) - PositionX(mouseAnchor)) >= mouseJump)
        return RequestClose(window);
    if (std::abs(PositionY(position) - PositionY(mouseAnchor)) >= mouseJump)
        return RequestClose(window);
    mouseAnchor = position;
    return 0;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        ShowCursor(FALSE);
        return 0;
    case WM_DESTROY:
        ShowCursor(TRUE);
        PostQuitMessage(0);
        return 0;
    case WM_MOUSEMOVE:
        return MouseMoved(window, lParam);
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        return RequestClose(window);
    // Another program took the screen: the system has minimised the window and given the display mode back, so
    // nobody would see it run on or have a way to end it. The window's own destruction, asked for here or from
    // outside, hides it and hands the activation on as well; that is no reason to close it again.
    case WM_ACTIVATEAPP:
        if (!wParam && !closeRequested && IsWindowVisible(window))
            return RequestClose(window);
        return DefWindowProcA(window, message, wParam, lParam);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

int CreateMainWindow()
{
    HINSTANCE module = GetModuleHandleA(NULL);
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_BYTEALIGNCLIENT | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = module;
    windowClass.hIcon = LoadIconA(NULL, IDI_APPLICATION);
    windowClass.hIconSm = LoadIconA(NULL, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorA(NULL, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszMenuName = NULL;
    windowClass.lpszClassName = "ZU5";
    if (!RegisterClassExA(&windowClass))
        return 0;

    // Only the class registration decides; the handle is kept as it comes.
    mainWindow = CreateWindowExA(0, "ZU5", "ZU5", WS_POPUP, 0, 0, 640, 480, NULL, NULL, module, NULL);
    return 1;
}
