// The part of DirectDraw that ZU5 calls, for hosts without Windows: interfaces, structures and constants as DirectDraw
// spells them.
#ifndef ZU5_COMPAT_DDRAW_H
#define ZU5_COMPAT_DDRAW_H

#include <windows.h>

struct IDirectDraw;
struct IDirectDraw2;
struct IDirectDrawSurface;
struct IDirectDrawSurface3;
struct IDirectDrawPalette;
typedef struct IDirectDraw* LPDIRECTDRAW;
typedef struct IDirectDraw2* LPDIRECTDRAW2;
typedef struct IDirectDrawSurface* LPDIRECTDRAWSURFACE;
typedef struct IDirectDrawSurface3* LPDIRECTDRAWSURFACE3;
typedef struct IDirectDrawPalette* LPDIRECTDRAWPALETTE;

#define MAKE_DDHRESULT(code) ((HRESULT)(0x88760000UL | (code)))

#define DD_OK S_OK
#define DDERR_GENERIC ((HRESULT)0x80004005L)
#define DDERR_INVALIDPARAMS ((HRESULT)0x80070057L)
#define DDERR_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define DDERR_INVALIDMODE MAKE_DDHRESULT(120)
#define DDERR_INVALIDOBJECT MAKE_DDHRESULT(130)
#define DDERR_INVALIDRECT MAKE_DDHRESULT(150)
#define DDERR_NOTFOUND MAKE_DDHRESULT(255)
#define DDERR_COLORKEYNOTSET MAKE_DDHRESULT(400)
#define DDERR_SURFACEBUSY MAKE_DDHRESULT(430)
#define DDERR_SURFACELOST MAKE_DDHRESULT(450)
#define DDERR_PRIMARYSURFACEALREADYEXISTS MAKE_DDHRESULT(564)
#define DDERR_NOTLOCKED MAKE_DDHRESULT(584)

typedef struct _DDCOLORKEY {
    DWORD dwColorSpaceLowValue;
    DWORD dwColorSpaceHighValue;
} DDCOLORKEY, *LPDDCOLORKEY;

typedef struct _DDSCAPS {
    DWORD dwCaps;
} DDSCAPS, *LPDDSCAPS;

typedef struct _DDPIXELFORMAT {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwFourCC;
    union {
        DWORD dwRGBBitCount;
        DWORD dwYUVBitCount;
    };
    union {
        DWORD dwRBitMask;
        DWORD dwYBitMask;
    };
    union {
        DWORD dwGBitMask;
        DWORD dwUBitMask;
    };
    union {
        DWORD dwBBitMask;
        DWORD dwVBitMask;
    };
    union {
        DWORD dwRGBAlphaBitMask;
        DWORD dwYUVAlphaBitMask;
    };
} DDPIXELFORMAT;

typedef struct _DDSURFACEDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    union {
        LONG lPitch;
        DWORD dwLinearSize;
    };
    DWORD dwBackBufferCount;
    union {
        DWORD dwMipMapCount;
        DWORD dwZBufferBitDepth;
        DWORD dwRefreshRate;
    };
    DWORD dwAlphaBitDepth;
    DWORD dwReserved;
    LPVOID lpSurface;
    DDCOLORKEY ddckCKDestOverlay;
    DDCOLORKEY ddckCKDestBlt;
    DDCOLORKEY ddckCKSrcOverlay;
    DDCOLORKEY ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS ddsCaps;
} DDSURFACEDESC, *LPDDSURFACEDESC;

#define DDSCL_FULLSCREEN 0x00000001L
#define DDSCL_NORMAL 0x00000008L
#define DDSCL_EXCLUSIVE 0x00000010L

#define DDSD_CAPS 0x00000001L
#define DDSD_HEIGHT 0x00000002L
#define DDSD_WIDTH 0x00000004L
#define DDSD_PITCH 0x00000008L
#define DDSD_BACKBUFFERCOUNT 0x00000020L
#define DDSD_LPSURFACE 0x00000800L
#define DDSD_PIXELFORMAT 0x00001000L

#define DDSCAPS_BACKBUFFER 0x00000004L
#define DDSCAPS_COMPLEX 0x00000008L
#define DDSCAPS_FLIP 0x00000010L
#define DDSCAPS_FRONTBUFFER 0x00000020L
#define DDSCAPS_OFFSCREENPLAIN 0x00000040L
#define DDSCAPS_PRIMARYSURFACE 0x00000200L

#define DDPF_PALETTEINDEXED8 0x00000020L
#define DDPF_RGB 0x00000040L

#define DDLOCK_WAIT 0x00000001L

#define DDCKEY_COLORSPACE 0x00000001L
#define DDCKEY_SRCBLT 0x00000008L

#define DDBLTFAST_NOCOLORKEY 0x00000000
#define DDBLTFAST_SRCCOLORKEY 0x00000001
#define DDBLTFAST_WAIT 0x00000010

#define DDPCAPS_8BIT 0x00000004L
#define DDPCAPS_ALLOW256 0x00000040L

extern "C" {
extern const GUID IID_IDirectDraw;
extern const GUID IID_IDirectDraw2;
extern const GUID IID_IDirectDrawSurface;
extern const GUID IID_IDirectDrawSurface3;
extern const GUID IID_IDirectDrawPalette;

// Creates the DirectDraw object of the default display (driver null); DD_OK or an error, with *lplpDD null.
HRESULT WINAPI DirectDrawCreate(GUID* lpGUID, LPDIRECTDRAW* lplpDD, IUnknown* pUnkOuter);
}

// The first DirectDraw interface: only the cooperative level, the rest comes through IDirectDraw2.
struct IDirectDraw : public IUnknown {
    // Records how the program shares the display (DDSCL_* flags) with its window.
    virtual HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND hWnd, DWORD dwFlags) = 0;
};

struct IDirectDraw2 : public IUnknown {
    // Records how the program shares the display (DDSCL_* flags) with its window.
    virtual HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND hWnd, DWORD dwFlags) = 0;
    // Takes the display in this mode; only 640 x 480 at 8 bits per pixel is offered.
    virtual HRESULT STDMETHODCALLTYPE SetDisplayMode(
        DWORD dwWidth, DWORD dwHeight, DWORD dwBPP, DWORD dwRefreshRate, DWORD dwFlags)
        = 0;
    // Creates a primary surface (with its back buffer for a flip chain) or an off-screen surface of 8-bit pixels.
    virtual HRESULT STDMETHODCALLTYPE CreateSurface(
        LPDDSURFACEDESC lpDDSurfaceDesc, LPDIRECTDRAWSURFACE* lplpDDSurface, IUnknown* pUnkOuter)
        = 0;
    // Creates a palette of 256 entries (DDPCAPS_8BIT) from the given entries.
    virtual HRESULT STDMETHODCALLTYPE CreatePalette(
        DWORD dwFlags, LPPALETTEENTRY lpColorTable, LPDIRECTDRAWPALETTE* lplpDDPalette, IUnknown* pUnkOuter)
        = 0;
};

// The surface as CreateSurface returns it; the drawing calls come through IDirectDrawSurface3.
struct IDirectDrawSurface : public IUnknown { };

struct IDirectDrawSurface3 : public IUnknown {
    // The surface attached to this one with the given caps (DDSCAPS_BACKBUFFER), with one reference more.
    virtual HRESULT STDMETHODCALLTYPE GetAttachedSurface(
        LPDDSCAPS lpDDSCaps, LPDIRECTDRAWSURFACE3* lplpDDAttachedSurface)
        = 0;
    // Attaches the palette (taking a reference and giving up the previous one's); null detaches.
    virtual HRESULT STDMETHODCALLTYPE SetPalette(LPDIRECTDRAWPALETTE lpDDPalette) = 0;
    // Gives access to the pixels of the rectangle (null: the whole surface) until Unlock; fills width, height, pitch
    // and address.
    virtual HRESULT STDMETHODCALLTYPE Lock(
        LPRECT lpDestRect, LPDDSURFACEDESC lpDDSurfaceDesc, DWORD dwFlags, HANDLE hEvent)
        = 0;
    // Ends the access that Lock gave.
    virtual HRESULT STDMETHODCALLTYPE Unlock(LPVOID lpSurfaceData) = 0;
    // Sets (or with null removes) the source colour key used by copies with DDBLTFAST_SRCCOLORKEY.
    virtual HRESULT STDMETHODCALLTYPE SetColorKey(DWORD dwFlags, LPDDCOLORKEY lpDDColorKey) = 0;
    // Copies the source rectangle (null: all of it) to (dwX, dwY), without clipping; DDERR_INVALIDRECT if it does not
    // fit.
    virtual HRESULT STDMETHODCALLTYPE BltFast(
        DWORD dwX, DWORD dwY, LPDIRECTDRAWSURFACE3 lpDDSrcSurface, LPRECT lpSrcRect, DWORD dwTrans)
        = 0;
};

struct IDirectDrawPalette : public IUnknown {
    // Copies dwCount entries from dwBase on into lpEntries.
    virtual HRESULT STDMETHODCALLTYPE GetEntries(
        DWORD dwFlags, DWORD dwBase, DWORD dwNumEntries, LPPALETTEENTRY lpEntries)
        = 0;
    // Replaces dwCount entries from dwStartingEntry on; the screen shows them from its next present.
    virtual HRESULT STDMETHODCALLTYPE SetEntries(
        DWORD dwFlags, DWORD dwStartingEntry, DWORD dwCount, LPPALETTEENTRY lpEntries)
        = 0;
};

#endif
