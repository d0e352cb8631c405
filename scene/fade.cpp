// Fades the shared palette to black and back; on the way back red takes green, green blue, blue red.
#include "scene/fade.h"

#include "scene/images.h"

constexpr int fadeSteps = 200;
constexpr int fadeHalf = 100;

int fadeDirection;

static int fadeCounter;
static int paletteSaved;
static int savedRed[256];
static int savedGreen[256];
static int savedBlue[256];

static void KeepColours(const PALETTEENTRY* entries)
{
    for (int i = 0; i < 256; ++i) {
        savedRed[i] = entries[i].peRed;
        savedGreen[i] = entries[i].peGreen;
        savedBlue[i] = entries[i].peBlue;
    }
}

void SaveLoadedColours(const PALETTEENTRY* entries)
{
    KeepColours(entries);
}

// A read that fails keeps what was saved before: the colours the last transition left, or the palette as loaded
// before the first, which is what the palette holds unless a write failed; so one failed read changes nothing.
static void SavePalette()
{
    PALETTEENTRY entries[256];
    if (palette->GetEntries(0, 0, 256, entries) == DD_OK)
        KeepColours(entries);
}

// A wave that skipped steps leaves the direction lagging behind the counter, which would
// push k outside 0 to 100 and the channels outside a byte; held at the ends it still
// reaches black and the full rotated palette.
static int ClampPercent(int k)
{
    return k < 0 ? 0 : k > fadeHalf ? fadeHalf : k;
}

static BYTE Scaled(int channel, int k)
{
    return static_cast<BYTE>(channel * k / 100);
}

int FadeStep()
{
    fadeCounter += 1;
    if (!paletteSaved) {
        fadeCounter = 0;
        SavePalette();
        paletteSaved = 1;
    }

    PALETTEENTRY entries[256] = {};
    palette->GetEntries(0, 0, 256, entries);
    if (fadeDirection != 0) {
        const int k = ClampPercent(fadeCounter - fadeHalf);
        for (int i = 0; i < 256; ++i) {
            entries[i].peRed = Scaled(savedGreen[i], k);
            entries[i].peGreen = Scaled(savedBlue[i], k);
            entries[i].peBlue = Scaled(savedRed[i], k);
        }
    } else {
        const int k = ClampPercent(fadeHalf - fadeCounter);
        for (int i = 0; i < 256; ++i) {
            entries[i].peRed = Scaled(savedRed[i], k);
            entries[i].peGreen = Scaled(savedGreen[i], k);
            entries[i].peBlue = Scaled(savedBlue[i], k);
        }
    }
    palette->SetEntries(0, 0, 256, entries);
    screen->SetPalette(palette);

    if (fadeCounter == fadeSteps) {
        KeepColours(entries);
        paletteSaved = 0;
        return 1;
    }
    return 0;
}
