// Shared set-up for the compatibility layer's tests: a fresh layer per test, and objects made the way the program makes
// them.
#ifndef ZU5_TESTS_COMPAT_TEST_SUPPORT_H
#define ZU5_TESTS_COMPAT_TEST_SUPPORT_H

#include <ddraw.h>
#include <gtest/gtest.h>

#include <vector>

#include "compat/memory_backend.h"
#include "compat/test_hooks.h"

// Every test starts from a fresh layer.
class CompatTest : public ::testing::Test {
protected:
    void SetUp() override { compat::Reset(); }
    void TearDown() override { compat::Reset(); }
};

// The DirectDraw object through IDirectDraw2, with the first interface given back; the display is not taken.
LPDIRECTDRAW2 MakeDirectDraw();
// The DirectDraw object with the display taken at 640 x 480 x 8.
LPDIRECTDRAW2 OpenDisplay();
// A primary surface with one back buffer, through IDirectDrawSurface3.
LPDIRECTDRAWSURFACE3 MakePrimary(LPDIRECTDRAW2 directDraw);
// An off-screen surface of this size, through IDirectDrawSurface3.
LPDIRECTDRAWSURFACE3 MakeOffscreen(LPDIRECTDRAW2 directDraw, DWORD width, DWORD height);
// A palette whose entry i is (i, 255 - i, i / 2) with flags PC_NOCOLLAPSE.
LPDIRECTDRAWPALETTE MakePalette(LPDIRECTDRAW2 directDraw);

// The surface's pixels, row by row, as Lock shows them.
std::vector<std::vector<BYTE>> ReadPixels(LPDIRECTDRAWSURFACE3 surface);
// Sets pixel (x, y) to value(x, y) everywhere on the surface.
template <class Value> void FillPixels(LPDIRECTDRAWSURFACE3 surface, Value value);
// A locked view of the whole surface; the test unlocks it.
DDSURFACEDESC LockWhole(LPDIRECTDRAWSURFACE3 surface);

template <class Value> void FillPixels(LPDIRECTDRAWSURFACE3 surface, Value value)
{
    DDSURFACEDESC desc = LockWhole(surface);
    auto* base = static_cast<BYTE*>(desc.lpSurface);
    for (DWORD y = 0; y < desc.dwHeight; ++y) {
        for (DWORD x = 0; x < desc.dwWidth; ++x)
            base[y * desc.lPitch + x] = static_cast<BYTE>(value(x, y));
    }
    ASSERT_EQ(surface->Unlock(nullptr), DD_OK);
}

#endif
