// Surfaces of 8-bit pixels in memory: creation, locking, colour keys, palettes and the copy between surfaces.
#include "compat/surfaces.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "compat/backend.h"
#include "compat/direct_draw.h"
#include "compat/failures.h"
#include "compat/guids.h"
#include "compat/keyed_rows.h"
#include "compat/palette.h"

namespace compat {

namespace {

// Keeps 8-bit DirectDraw surfaces in ordinary memory. CreateSurfaceObject checks a description and
// passes it to the maker for a primary or an off-screen surface; pixels are then changed through
// the pointer Lock gives out or by BltFast from another surface. A surface that is locked takes no
// part in a copy until Unlock. Only a BltFast onto the primary surface sends pixels to the
// backend, and it sends the whole surface through the palette attached there. The count of
// surfaces made and the pointer to the current primary are shared by the creation code, and
// ResetSurfaces clears both.
constexpr int primaryWidth = 640;
constexpr int primaryHeight = 480;
// Larger surfaces are refused rather than letting their sizes overflow.
constexpr DWORD largestSide = 16384;

const DWORD primaryCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
const DWORD backBufferCaps = DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX;

int surfacesMade = 0;
// Set by CreatePrimary and cleared when that surface is freed; while it is set, a second primary
// is refused.
Surface* primary = nullptr;

// Every surface gets a pitch wider than its rows, and a different one, so that code which steps rows by the width
// instead of the pitch shows its fault.
LONG NextPitch(DWORD width)
{
    // The first surface after a reset gets its width plus 16 and the next its width plus 24, so a
    // 640-wide primary has a pitch of 656 and its back buffer 664.
    return static_cast<LONG>(width) + 16 + 8 * surfacesMade++;
}

// Whether the rectangle is non-empty and lies within a surface of this size.
bool Inside(const RECT& r, int width, int height)
{
    // Right and bottom are exclusive, so right may equal the width. Callers rely on this test for
    // a positive width and height when they subtract the edges.
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= width && r.bottom <= height;
}

HRESULT CreatePrimary(const DDSURFACEDESC& desc, LPDIRECTDRAWSURFACE* out)
{
    DWORD caps = desc.ddsCaps.dwCaps;
    bool chain = (caps & DDSCAPS_FLIP) != 0;
    // The count field means something only when its flag is set; otherwise it is taken as none.
    DWORD backBuffers = (desc.dwFlags & DDSD_BACKBUFFERCOUNT) != 0 ? desc.dwBackBufferCount : 0;
    // A flip chain is offered with exactly one back buffer, as the program asks for.
    if (chain ? ((caps & DDSCAPS_COMPLEX) == 0 || backBuffers != 1) : backBuffers != 0)
        return DDERR_INVALIDPARAMS;
    if (primary != nullptr)
        return DDERR_PRIMARYSURFACEALREADYEXISTS;
    Surface* front = Keep(std::make_unique<Surface>(
        Surface::Kind::primary, NewLabel("primary", false), primaryWidth, primaryHeight, NextPitch(primaryWidth)));
    if (chain) {
        front->Attach(Keep(std::make_unique<Surface>(Surface::Kind::backBuffer, NewLabel("backbuffer", false),
            primaryWidth, primaryHeight, NextPitch(primaryWidth))));
    }
    // Recorded only after the back buffer exists too, so an allocation that throws above leaves no
    // primary set.
    primary = front;
    *out = front;
    return DD_OK;
}

HRESULT CreateOffscreen(const DDSURFACEDESC& desc, LPDIRECTDRAWSURFACE* out)
{
    if ((desc.dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT))
        return DDERR_INVALIDPARAMS;
    if (desc.dwWidth == 0 || desc.dwHeight == 0)
        return DDERR_INVALIDPARAMS;
    // Checked before the casts to int and the pitch arithmetic, which therefore work on small
    // values.
    if (desc.dwWidth > largestSide || desc.dwHeight > largestSide)
        return DDERR_OUTOFMEMORY;
    std::string size = std::to_string(desc.dwWidth) + "x" + std::to_string(desc.dwHeight);
    *out = Keep(std::make_unique<Surface>(Surface::Kind::offscreen, NewLabel("offscreen " + size, true),
        static_cast<int>(desc.dwWidth), static_cast<int>(desc.dwHeight), NextPitch(desc.dwWidth)));
    return DD_OK;
}

} // namespace

// The vectors start zeroed, so a new surface is filled with palette index 0. The row buffer holds
// a width rather than a pitch, which is enough because no copy into this surface is wider than it.
Surface::Surface(Kind kind, std::string label, int width, int height, LONG pitch)
    : ComObject(std::move(label))
    , kind_(kind)
    , width_(width)
    , height_(height)
    , pitch_(pitch)
    , pixels_(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height))
    , rowBuffer_(static_cast<std::size_t>(width))
{
}

DWORD Surface::Caps() const
{
    switch (kind_) {
    case Kind::primary:
        return primaryCaps;
    case Kind::backBuffer:
        return backBufferCaps;
    case Kind::offscreen:
        break;
    }
    return DDSCAPS_OFFSCREENPLAIN;
}

HRESULT Surface::QueryInterface(REFIID riid, LPVOID* ppvObject)
{
    void* found = nullptr;
    if (SameGuid(riid, IID_IUnknown) || SameGuid(riid, IID_IDirectDrawSurface)) {
        // The two interfaces are separate bases at different addresses, so each needs its own cast
        // before it becomes a void pointer. IUnknown always gets this one, as COM identity asks
        // for the same pointer every time.
        found = static_cast<IDirectDrawSurface*>(this);
    } else if (SameGuid(riid, IID_IDirectDrawSurface3)) {
        found = static_cast<IDirectDrawSurface3*>(this);
    }
    return AnswerQuery(*this, found, ppvObject);
}

HRESULT Surface::GetAttachedSurface(LPDDSCAPS lpDDSCaps, LPDIRECTDRAWSURFACE3* lplpDDAttachedSurface)
{
    bool fail = InjectedFailure("GetAttachedSurface");
    if (lplpDDAttachedSurface == nullptr)
        return DDERR_INVALIDPARAMS;
    *lplpDDAttachedSurface = nullptr;
    if (fail)
        return DDERR_GENERIC;
    if (!CheckAlive("GetAttachedSurface"))
        return DDERR_INVALIDOBJECT;
    if (lpDDSCaps == nullptr || lpDDSCaps->dwCaps == 0)
        return DDERR_INVALIDPARAMS;
    // The wanted bits must all be among the back buffer's: DDSCAPS_BACKBUFFER alone is found, but
    // adding DDSCAPS_PRIMARYSURFACE to it is not.
    if (backBuffer_ == nullptr || !backBuffer_->Alive() || (lpDDSCaps->dwCaps & ~backBufferCaps) != 0) {
        return DDERR_NOTFOUND;
    }
    // The caller receives a reference of its own and has to release it.
    backBuffer_->AddReference();
    *lplpDDAttachedSurface = backBuffer_;
    return DD_OK;
}

HRESULT Surface::SetPalette(LPDIRECTDRAWPALETTE lpDDPalette)
{
    if (HRESULT failure = InjectedFailure("SetPalette", DDERR_GENERIC))
        return failure;
    if (!CheckAlive("SetPalette"))
        return DDERR_INVALIDOBJECT;
    auto* next = static_cast<Palette*>(lpDDPalette);
    if (next != nullptr) {
        if (!next->CheckAlive("SetPalette"))
            return DDERR_INVALIDOBJECT;
        // Taken before the old palette's reference is dropped, so setting the same palette again
        // cannot bring its count to zero in between. A null palette just detaches the old one.
        next->AddReference();
    }
    if (palette_ != nullptr)
        palette_->DropReference();
    palette_ = next;
    return DD_OK;
}

HRESULT Surface::Lock(LPRECT lpDestRect, LPDDSURFACEDESC lpDDSurfaceDesc, DWORD, HANDLE)
{
    if (HRESULT failure = InjectedFailure("Lock", DDERR_GENERIC))
        return failure;
    if (!CheckAlive("Lock"))
        return DDERR_INVALIDOBJECT;
    if (lpDDSurfaceDesc == nullptr || lpDDSurfaceDesc->dwSize != sizeof(DDSURFACEDESC))
        return DDERR_INVALIDPARAMS;
    RECT whole = {0, 0, width_, height_};
    const RECT& area = lpDestRect != nullptr ? *lpDestRect : whole;
    if (!Inside(area, width_, height_))
        return DDERR_INVALIDRECT;
    // There is one lock for the whole surface, so a second Lock is refused even for a rectangle
    // that does not touch the first.
    if (locked_)
        return DDERR_SURFACEBUSY;
    locked_ = true;
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(DDSURFACEDESC);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_LPSURFACE | DDSD_PIXELFORMAT;
    // Width and height describe the whole surface even when a part is locked; only the pixel
    // pointer moves to the rectangle.
    desc.dwWidth = static_cast<DWORD>(width_);
    desc.dwHeight = static_cast<DWORD>(height_);
    desc.lPitch = pitch_;
    // With a pitch of 656, a rectangle at left 10, top 2 starts at byte 2 * 656 + 10 = 1322.
    desc.lpSurface = Row(area.top) + area.left;
    desc.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    desc.ddpfPixelFormat.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
    desc.ddpfPixelFormat.dwRGBBitCount = 8;
    desc.ddsCaps.dwCaps = Caps();
    *lpDDSurfaceDesc = desc;
    return DD_OK;
}

HRESULT Surface::Unlock(LPVOID)
{
    if (InjectedFailure("Unlock"))
        return DDERR_GENERIC;
    if (!CheckAlive("Unlock"))
        return DDERR_INVALIDOBJECT;
    if (!locked_)
        return DDERR_NOTLOCKED;
    // Nothing is shown here, even for the primary: pixels written under the lock reach the display
    // with the next BltFast onto it.
    locked_ = false;
    return DD_OK;
}

HRESULT Surface::SetColorKey(DWORD dwFlags, LPDDCOLORKEY lpDDColorKey)
{
    if (InjectedFailure("SetColorKey"))
        return DDERR_GENERIC;
    if (!CheckAlive("SetColorKey"))
        return DDERR_INVALIDOBJECT;
    // Only the source key for copies is offered; the others have no use on this display.
    if ((dwFlags & DDCKEY_SRCBLT) == 0 || (dwFlags & ~(DDCKEY_SRCBLT | DDCKEY_COLORSPACE)) != 0) {
        return DDERR_INVALIDPARAMS;
    }
    // A null key removes the current one, after which a keyed copy from this surface is refused.
    if (lpDDColorKey == nullptr) {
        keyed_ = false;
        return DD_OK;
    }
    key_ = *lpDDColorKey;
    // Without DDCKEY_COLORSPACE the key is the single colour of the low value.
    if ((dwFlags & DDCKEY_COLORSPACE) == 0)
        key_.dwColorSpaceHighValue = key_.dwColorSpaceLowValue;
    keyed_ = true;
    return DD_OK;
}

HRESULT Surface::BltFast(DWORD dwX, DWORD dwY, LPDIRECTDRAWSURFACE3 lpDDSrcSurface, LPRECT lpSrcRect, DWORD dwTrans)
{
    if (HRESULT failure = InjectedFailure("BltFast", DDERR_GENERIC))
        return failure;
    if (!CheckAlive("BltFast"))
        return DDERR_INVALIDOBJECT;
    if (lpDDSrcSurface == nullptr)
        return DDERR_INVALIDPARAMS;
    auto* source = static_cast<Surface*>(lpDDSrcSurface);
    if (!source->CheckAlive("BltFast source"))
        return DDERR_INVALIDOBJECT;
    if ((dwTrans & ~static_cast<DWORD>(DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT)) != 0)
        return DDERR_INVALIDPARAMS;
    RECT whole = {0, 0, source->width_, source->height_};
    RECT from = lpSrcRect != nullptr ? *lpSrcRect : whole;
    if (!Inside(from, source->width_, source->height_))
        return DDERR_INVALIDRECT;
    LONG width = from.right - from.left;
    LONG height = from.bottom - from.top;
    // No clipping: a copy that would reach past the target is refused whole.
    if (std::uint64_t{dwX} + width > static_cast<std::uint64_t>(width_)
        || std::uint64_t{dwY} + height > static_cast<std::uint64_t>(height_)) {
        // The sums are made in 64 bits: a dwX of 4294967295 plus a width of 1 gives 4294967296 and
        // is refused, where 32 bits would wrap to 0 and pass.
        return DDERR_INVALIDRECT;
    }
    if (locked_ || source->locked_)
        return DDERR_SURFACEBUSY;
    bool keyed = (dwTrans & DDBLTFAST_SRCCOLORKEY) != 0;
    if (keyed && !source->keyed_)
        return DDERR_COLORKEYNOTSET;

    const BYTE* rows = source->Row(from.top) + from.left;
    BYTE* target = Row(static_cast<LONG>(dwY)) + dwX;
    // Within one surface the rows are visited so that each source row is read before a copy overwrites it: upwards
    // when the target lies lower. Rows never share bytes, so only a copy within the same rows can overlap itself.
    const bool sameRows = source == this && static_cast<LONG>(dwY) == from.top;
    LONG inStep = source->pitch_;
    LONG outStep = pitch_;
    // Copying three rows from top 0 to row 1 goes 2 to 3, 1 to 2, 0 to 1; from the top down, row 1
    // would be overwritten before it was read. Negative steps let the loops below serve both
    // directions.
    if (source == this && static_cast<LONG>(dwY) > from.top) {
        rows += std::ptrdiff_t{height - 1} * inStep;
        target += std::ptrdiff_t{height - 1} * outStep;
        inStep = -inStep;
        outStep = -outStep;
    }
    if (!keyed) {
        // memmove, since source and target may overlap sideways within the same row.
        for (LONG y = 0; y < height; ++y)
            std::memmove(target + std::ptrdiff_t{y} * outStep, rows + std::ptrdiff_t{y} * inStep, width);
    } else if (!sameRows) {
        CopyRowsKeyed(rows, inStep, target, outStep, width, height, source->key_);
    } else {
        for (LONG y = 0; y < height; ++y) {
            // A keyed copy within one row could read pixels it had just written, so the source row
            // is set aside first. The bounds check above keeps the width within the buffer.
            std::memcpy(rowBuffer_.data(), rows + std::ptrdiff_t{y} * inStep, width);
            CopyRowsKeyed(rowBuffer_.data(), 0, target + std::ptrdiff_t{y} * outStep, 0, width, 1, source->key_);
        }
    }
    if (kind_ == Kind::primary)
        Present();
    return DD_OK;
}

void Surface::Present()
{
    // Without a palette every index shows as black.
    static const PALETTEENTRY black[256] = {};
    // The copy itself still succeeds when the display mode is not held; its pixels stay in the
    // surface.
    if (!DisplayModeHeld())
        return;
    backend::Present(pixels_.data(), width_, height_, pitch_, palette_ != nullptr ? palette_->Entries() : black);
}

void Surface::OnFree()
{
    // The back buffer is freed outright rather than by dropping a reference, so it does not
    // outlive its primary.
    if (backBuffer_ != nullptr)
        backBuffer_->Free();
    if (palette_ != nullptr)
        palette_->DropReference();
    palette_ = nullptr;
    // Off-screen surfaces and back buffers come through here too, and must leave the record of the
    // primary alone.
    if (primary == this)
        primary = nullptr;
}

HRESULT CreateSurfaceObject(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE* out)
{
    // Asked before the arguments are checked but reported only after the out pointer is cleared,
    // so a caller never sees a stale surface on failure.
    bool fail = InjectedFailure("CreateSurface");
    if (out == nullptr)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (fail)
        return DDERR_GENERIC;
    if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC) || (desc->dwFlags & DDSD_CAPS) == 0) {
        return DDERR_INVALIDPARAMS;
    }
    try {
        // Tested first, so a description with both bits makes a primary surface.
        if ((desc->ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE) != 0)
            return CreatePrimary(*desc, out);
        if ((desc->ddsCaps.dwCaps & DDSCAPS_OFFSCREENPLAIN) != 0)
            return CreateOffscreen(*desc, out);
    } catch (const std::bad_alloc&) {
        return DDERR_OUTOFMEMORY;
    }
    return DDERR_INVALIDPARAMS;
}

void ResetSurfaces()
{
    // Frees no surface; pitches start again from the width plus 16, and a new primary can be made.
    surfacesMade = 0;
    primary = nullptr;
}

} // namespace compat
