// DirectDraw surfaces of 8-bit pixels: the primary surface with its back buffer, and off-screen surfaces.
#ifndef ZU5_COMPAT_SURFACES_H
#define ZU5_COMPAT_SURFACES_H

#include <ddraw.h>

#include <vector>

#include "compat/objects.h"

namespace compat {

class Palette;

// One surface, reachable as IDirectDrawSurface and IDirectDrawSurface3 with one reference count.
class Surface final : public ComObject, public IDirectDrawSurface, public IDirectDrawSurface3 {
public:
    enum class Kind { primary, backBuffer, offscreen };
    Surface(Kind kind, std::string label, int width, int height, LONG pitch);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, LPVOID* ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return AddReference(); }
    ULONG STDMETHODCALLTYPE Release() override { return DropReference(); }
    HRESULT STDMETHODCALLTYPE GetAttachedSurface(
        LPDDSCAPS lpDDSCaps, LPDIRECTDRAWSURFACE3* lplpDDAttachedSurface) override;
    HRESULT STDMETHODCALLTYPE SetPalette(LPDIRECTDRAWPALETTE lpDDPalette) override;
    HRESULT STDMETHODCALLTYPE Lock(
        LPRECT lpDestRect, LPDDSURFACEDESC lpDDSurfaceDesc, DWORD dwFlags, HANDLE hEvent) override;
    HRESULT STDMETHODCALLTYPE Unlock(LPVOID lpSurfaceData) override;
    HRESULT STDMETHODCALLTYPE SetColorKey(DWORD dwFlags, LPDDCOLORKEY lpDDColorKey) override;
    HRESULT STDMETHODCALLTYPE BltFast(
        DWORD dwX, DWORD dwY, LPDIRECTDRAWSURFACE3 lpDDSrcSurface, LPRECT lpSrcRect, DWORD dwTrans) override;

    // Makes `backBuffer` the surface attached to this primary surface; it goes when this one goes.
    void Attach(Surface* backBuffer) { backBuffer_ = backBuffer; }

protected:
    void OnFree() override;

private:
    BYTE* Row(LONG y) { return pixels_.data() + static_cast<std::size_t>(y) * pitch_; }
    DWORD Caps() const;
    void Present();

    Kind kind_;
    int width_;
    int height_;
    LONG pitch_;
    std::vector<BYTE> pixels_;
    // One row of pixels, for a keyed copy that overlaps itself within a row.
    std::vector<BYTE> rowBuffer_;
    bool locked_ = false;
    bool keyed_ = false;
    DDCOLORKEY key_{};
    Palette* palette_ = nullptr;
    Surface* backBuffer_ = nullptr;
};

// CreateSurface of the DirectDraw object for the description `desc`.
HRESULT CreateSurfaceObject(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE* out);
// Forgets the surfaces made so far, for the pitch of the next one and for the one primary surface.
void ResetSurfaces();

} // namespace compat

#endif
