// Palettes of 256 entries: creation, reading and writing of entry ranges.
#include "compat/palette.h"

#include <algorithm>
#include <memory>

#include "compat/failures.h"
#include "compat/guids.h"

namespace compat {

namespace {

// Whether [first, first + count) lies within the 256 entries, without overflowing.
bool WithinPalette(DWORD first, DWORD count)
{
    // The first test keeps 256 - first from wrapping below zero. With first 250, a count of 6
    // passes and 7 fails; first 256 passes only with count 0.
    return first <= 256 && count <= 256 - first;
}

} // namespace

Palette::Palette(const PALETTEENTRY* entries)
    : ComObject(NewLabel("palette", true))
{
    // Reads a full 256 entries, so the caller must supply that many.
    std::copy(entries, entries + 256, entries_.begin());
}

HRESULT Palette::QueryInterface(REFIID riid, LPVOID* ppvObject)
{
    void* found = nullptr;
    if (SameGuid(riid, IID_IUnknown) || SameGuid(riid, IID_IDirectDrawPalette)) {
        // The object has two bases, and the caller gets an untyped pointer, so it must be the
        // address of the interface part.
        found = static_cast<IDirectDrawPalette*>(this);
    }
    return AnswerQuery(*this, found, ppvObject);
}

HRESULT Palette::GetEntries(DWORD dwFlags, DWORD dwBase, DWORD dwNumEntries, LPPALETTEENTRY lpEntries)
{
    // Asked before the other checks, so an injected failure is returned even for a freed palette
    // or bad arguments.
    if (HRESULT failure = InjectedFailure("GetEntries", DDERR_GENERIC))
        return failure;
    if (!CheckAlive("GetEntries"))
        return DDERR_INVALIDOBJECT;
    if (dwFlags != 0 || lpEntries == nullptr || !WithinPalette(dwBase, dwNumEntries))
        return DDERR_INVALIDPARAMS;
    std::copy_n(entries_.begin() + dwBase, dwNumEntries, lpEntries);
    return DD_OK;
}

HRESULT Palette::SetEntries(DWORD dwFlags, DWORD dwStartingEntry, DWORD dwCount, LPPALETTEENTRY lpEntries)
{
    if (HRESULT failure = InjectedFailure("SetEntries", DDERR_GENERIC))
        return failure;
    if (!CheckAlive("SetEntries"))
        return DDERR_INVALIDOBJECT;
    // The whole range is checked before anything is copied, so a refused call leaves the palette
    // unchanged; a count of 0 succeeds and changes nothing.
    if (dwFlags != 0 || lpEntries == nullptr || !WithinPalette(dwStartingEntry, dwCount))
        return DDERR_INVALIDPARAMS;
    std::copy_n(lpEntries, dwCount, entries_.begin() + dwStartingEntry);
    return DD_OK;
}

HRESULT CreatePaletteObject(DWORD flags, const PALETTEENTRY* entries, LPDIRECTDRAWPALETTE* out)
{
    // Asked first but answered only after the out pointer is checked and nulled, so a failed call
    // leaves null there.
    bool fail = InjectedFailure("CreatePalette");
    if (out == nullptr)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (fail)
        return DDERR_GENERIC;
    // Only 8-bit palettes are offered: the display has 256 colours and nothing else.
    if ((flags & DDPCAPS_8BIT) == 0 || entries == nullptr)
        return DDERR_INVALIDPARAMS;
    *out = Keep(std::make_unique<Palette>(entries));
    return DD_OK;
}

} // namespace compat
