// The exclusive 640 x 480 x 8 display: set-up, presenting a frame, and giving it all back.
#include "platform/display.h"

#include "platform/bitmap_loaders.h"
#include "platform/main_window.h"
#include "platform/platform_calls.h"
#include "scene/images.h"
#include "scene/scene.h"

static LPDIRECTDRAW2 directDraw;

template <typename Interface>
static void ReleaseAndClear(Interface*& object)
{
    if (object) {
        object->Release();
        object = NULL;
    }
}

void ReleaseDisplay()
{
    // backCanvas is attached to screen and goes with it. The DirectDraw object goes last,
    // because releasing it gives the desktop its display mode back.
    ReleaseAndClear(screen);
    ReleaseAndClear(workCanvas);
    ReleaseAndClear(palette);
    ReleaseAndClear(backdrop);
    ReleaseAndClear(sphere);
    ReleaseAndClear(overlay);
    ReleaseAndClear(directDraw);
}

int StartupFailed()
{
    // Released first, so that the message is shown on the desktop rather than the exclusive mode.
    ReleaseDisplay();
    MessageBoxA(mainWindow, "DirectDraw object can not be created!", "ZU5", MB_OK);
    DestroyWindow(mainWindow);
    return 0;
}

static int CreateDirectDraw()
{
    LPDIRECTDRAW first = NULL;
    if (DirectDrawCreate(NULL, &first, NULL) != DD_OK)
        return 0;
    first->SetCooperativeLevel(mainWindow, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
    HRESULT result = first->QueryInterface(IID_IDirectDraw2, reinterpret_cast<LPVOID*>(&directDraw));
    first->Release();
    if (result != DD_OK) {
        directDraw = NULL;
        return 0;
    }
    return 1;
}

static int CreateScreen()
{
    DDSURFACEDESC description = {};
    description.dwSize = sizeof description;
    description.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    description.dwBackBufferCount = 1;
    LPDIRECTDRAWSURFACE primary = NULL;
    if (directDraw->CreateSurface(&description, &primary, NULL) != DD_OK)
        return 0;
    HRESULT result = primary->QueryInterface(IID_IDirectDrawSurface3, reinterpret_cast<LPVOID*>(&screen));
    primary->Release();
    if (result != DD_OK) {
        screen = NULL;
        return 0;
    }

    DDSCAPS backBufferCaps = {};
    backBufferCaps.dwCaps = DDSCAPS_BACKBUFFER;
    return screen->GetAttachedSurface(&backBufferCaps, &backCanvas) == DD_OK;
}

// The overlay's top-left pixel names the transparent index of both the overlay and the sphere.
static int SetColourKeys()
{
    DDSURFACEDESC description = {};
    description.dwSize = sizeof description;
    if (overlay->Lock(NULL, &description, DDLOCK_WAIT, NULL) != DD_OK)
        return 0;
    BYTE colourKey = *static_cast<BYTE*>(description.lpSurface);
    overlay->Unlock(NULL);

    DDCOLORKEY key = {};
    key.dwColorSpaceLowValue = colourKey;
    key.dwColorSpaceHighValue = colourKey;
    if (sphere->SetColorKey(DDCKEY_SRCBLT, &key) != DD_OK)
        return 0;
    return overlay->SetColorKey(DDCKEY_SRCBLT, &key) == DD_OK;
}

int InitDisplay()
{
    if (!CreateDirectDraw())
        return 0;
    if (directDraw->SetDisplayMode(screenWidth, screenHeight, 8, 0, 0) != DD_OK)
        return StartupFailed();
    if (!CreateScreen())
        return StartupFailed();

    // Each loader has already run StartupFailed when it returns nothing.
    if (!(backdrop = LoadBitmapSurface(directDraw, "zude")))
        return 0;
    if (!(workCanvas = LoadBitmapSurface(directDraw, "zude")))
        return 0;
    if (!(sphere = LoadBitmapSurface(directDraw, "zude_sphere")))
        return 0;
    if (!(overlay = LoadBitmapSurface(directDraw, "zude_forwardobject")))
        return 0;
    if (!(palette = LoadBitmapPalette(directDraw, "zude")))
        return 0;

    if (screen->SetPalette(palette) != DD_OK)
        return StartupFailed();
    if (!SetColourKeys())
        return StartupFailed();
    return 1;
}

int PresentFrame()
{
    // The flip chain is never flipped: backCanvas keeps its content and is shown by this copy.
    RECT whole = fullScreenRect;
    screen->BltFast(0, 0, backCanvas, &whole, DDBLTFAST_WAIT);
    AdvanceOrbits();
    return 1;
}
