// The DirectDraw palette object: 256 entries that the primary surface is shown through.
#ifndef ZU5_COMPAT_PALETTE_H
#define ZU5_COMPAT_PALETTE_H

#include <ddraw.h>

#include <array>

#include "compat/objects.h"

namespace compat {

class Palette final : public ComObject, public IDirectDrawPalette {
public:
    explicit Palette(const PALETTEENTRY* entries);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, LPVOID* ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return AddReference(); }
    ULONG STDMETHODCALLTYPE Release() override { return DropReference(); }
    HRESULT STDMETHODCALLTYPE GetEntries(
        DWORD dwFlags, DWORD dwBase, DWORD dwNumEntries, LPPALETTEENTRY lpEntries) override;
    HRESULT STDMETHODCALLTYPE SetEntries(
        DWORD dwFlags, DWORD dwStartingEntry, DWORD dwCount, LPPALETTEENTRY lpEntries) override;

    const PALETTEENTRY* Entries() const { return entries_.data(); }

private:
    std::array<PALETTEENTRY, 256> entries_;
};

// CreatePalette of the DirectDraw object: 256 entries (DDPCAPS_8BIT) copied from `entries`.
HRESULT CreatePaletteObject(DWORD flags, const PALETTEENTRY* entries, LPDIRECTDRAWPALETTE* out);

} // namespace compat

#endif
