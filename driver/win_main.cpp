// The program's entry: argument check, start-up and the paced frame loop.
#include <windows.h>
#include <ddraw.h>

#include <cstdlib>

#include "driver/transition_schedule.h"
#include "platform/main_window.h"
#include "platform/platform_calls.h"
#include "scene/images.h"
#include "scene/orbit_paths.h"
#include "scene/scene.h"

// Starts the program, then runs a loop that handles waiting messages before it draws another
// frame. WinMain picks random orbit positions and creates the window before the display. DrawFrame
// composes, waits for its tick and presents, with lastPresentTick carrying the pace from frame to
// frame. WM_QUIT ends the loop and supplies the exit code.
constexpr DWORD frameInterval = 20;

static DWORD lastPresentTick;

// The host asks a screen saver for a preview with "/p" and for its settings with "/c"; we offer neither.
static bool IsPreviewOrSettingsRequest(const char* arguments)
{
    return arguments[0] != '\0' && (arguments[1] == 'p' || arguments[1] == 'c');
}

static DWORD WaitForFrameTick()
{
    DWORD now;
    // Polls without sleeping. The unsigned difference survives the counter's wrap: from 0xFFFFFFF8
    // to 12 is 20.
    do {
        now = GetTickCount();
    } while (now - lastPresentTick < frameInterval);
    return now;
}

static void DrawFrame()
{
    ComposeScene();
    FirstTransitionHook();
    DWORD now = WaitForFrameTick();
    SecondTransitionHook();
    // Tested after SecondTransitionHook, so the frame that ends a transition already gets the
    // plain copy.
    if (!transitionActive) {
        RECT whole = fullScreenRect;
        backCanvas->BltFast(0, 0, workCanvas, &whole, DDBLTFAST_WAIT);
    }
    PresentFrame();
    // Stores the tick from before presenting, so the time spent presenting counts towards the next
    // interval.
    lastPresentTick = now;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR arguments, int showCommand)
{
    if (IsPreviewOrSettingsRequest(arguments))
        return 0;

    srand(GetTickCount());
    orbitIndexA = static_cast<short>(rand() % orbitLength);
    orbitIndexB = static_cast<short>(rand() % orbitLength);

    if (!CreateMainWindow())
        return 0;
    ShowWindow(mainWindow, showCommand);
    UpdateWindow(mainWindow);
    if (!InitDisplay())
        return 0;

    MSG message;
    for (;;) {
        if (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                break;
            TranslateMessage(&message);
            DispatchMessageA(&message);
            continue;
        }
        DrawFrame();
    }
    ReleaseDisplay();
    return static_cast<int>(message.wParam);
}
