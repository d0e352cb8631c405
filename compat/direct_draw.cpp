// The DirectDraw object: DirectDrawCreate, the cooperative level, the display mode, and the factory of surfaces and
// palettes.
#include "compat/direct_draw.h"

#include <ddraw.h>

#include <memory>

#include "compat/backend.h"
#include "compat/failures.h"
#include "compat/guids.h"
#include "compat/journal.h"
#include "compat/objects.h"
#include "compat/palette.h"
#include "compat/surfaces.h"
#include "compat/window_system.h"

namespace compat {

namespace {

class DirectDraw;
DirectDraw* displayOwner = nullptr;

// One object reachable as IDirectDraw and IDirectDraw2 with one reference count.
class DirectDraw final : public ComObject, public IDirectDraw, public IDirectDraw2 {
public:
    DirectDraw()
        : ComObject(NewLabel("DirectDraw", false))
    {
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, LPVOID* ppvObject) override
    {
        void* found = nullptr;
        if (SameGuid(riid, IID_IUnknown) || SameGuid(riid, IID_IDirectDraw)) {
            found = static_cast<IDirectDraw*>(this);
        } else if (SameGuid(riid, IID_IDirectDraw2)) {
            found = static_cast<IDirectDraw2*>(this);
        }
        return AnswerQuery(*this, found, ppvObject);
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return AddReference(); }
    ULONG STDMETHODCALLTYPE Release() override { return DropReference(); }

    HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND hWnd, DWORD dwFlags) override
    {
        if (InjectedFailure("SetCooperativeLevel"))
            return DDERR_GENERIC;
        if (!CheckAlive("SetCooperativeLevel"))
            return DDERR_INVALIDOBJECT;
        // Exclusive use of the display is only had full-screen, for a window that exists.
        if ((dwFlags & DDSCL_EXCLUSIVE) != 0 && ((dwFlags & DDSCL_FULLSCREEN) == 0 || !WindowExists(hWnd))) {
            return DDERR_INVALIDPARAMS;
        }
        return DD_OK;
    }

    HRESULT STDMETHODCALLTYPE SetDisplayMode(DWORD dwWidth, DWORD dwHeight, DWORD dwBPP, DWORD, DWORD) override
    {
        if (InjectedFailure("SetDisplayMode"))
            return DDERR_GENERIC;
        if (!CheckAlive("SetDisplayMode"))
            return DDERR_INVALIDOBJECT;
        if (dwWidth != 640 || dwHeight != 480 || dwBPP != 8)
            return DDERR_INVALIDMODE;
        if (displayOwner == this)
            return DD_OK;
        if (displayOwner != nullptr || !backend::OpenDisplay())
            return DDERR_GENERIC;
        displayOwner = this;
        JournalDisplayOpened();
        return DD_OK;
    }

    HRESULT STDMETHODCALLTYPE CreateSurface(
        LPDDSURFACEDESC lpDDSurfaceDesc, LPDIRECTDRAWSURFACE* lplpDDSurface, IUnknown* pUnkOuter) override
    {
        if (!CheckAlive("CreateSurface"))
            return DDERR_INVALIDOBJECT;
        if (pUnkOuter != nullptr)
            return DDERR_INVALIDPARAMS;
        return CreateSurfaceObject(lpDDSurfaceDesc, lplpDDSurface);
    }

    HRESULT STDMETHODCALLTYPE CreatePalette(
        DWORD dwFlags, LPPALETTEENTRY lpColorTable, LPDIRECTDRAWPALETTE* lplpDDPalette, IUnknown* pUnkOuter) override
    {
        if (!CheckAlive("CreatePalette"))
            return DDERR_INVALIDOBJECT;
        if (pUnkOuter != nullptr)
            return DDERR_INVALIDPARAMS;
        return CreatePaletteObject(dwFlags, lpColorTable, lplpDDPalette);
    }

protected:
    // The display goes back to the host with the object that took it; its surfaces and palettes live on until released.
    void OnFree() override
    {
        if (displayOwner != this)
            return;
        displayOwner = nullptr;
        backend::CloseDisplay();
        JournalDisplayClosed();
    }
};

} // namespace

bool DisplayModeHeld()
{
    return displayOwner != nullptr;
}

void ResetDirectDraw()
{
    displayOwner = nullptr;
}

} // namespace compat

extern "C" HRESULT WINAPI DirectDrawCreate(GUID* lpGUID, LPDIRECTDRAW* lplpDD, IUnknown* pUnkOuter)
{
    bool fail = compat::InjectedFailure("DirectDrawCreate");
    if (lplpDD == nullptr)
        return DDERR_INVALIDPARAMS;
    *lplpDD = nullptr;
    if (fail)
        return DDERR_GENERIC;
    // Only the default display driver exists, and the object cannot be aggregated.
    if (lpGUID != nullptr || pUnkOuter != nullptr)
        return DDERR_INVALIDPARAMS;
    *lplpDD = compat::Keep(std::make_unique<compat::DirectDraw>());
    return DD_OK;
}
