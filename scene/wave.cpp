// Shifts each row of the composed picture along a sine wave that grows, shrinks and drifts up.
#include "scene/wave.h"

#include <cstring>

#include "scene/fade.h"
#include "scene/images.h"
#include "scene/sine_table.h"

constexpr int maxAmplitude = 200;
constexpr int amplitudeStep = 2;

int waveAmplitude;
int waveShrinking;
unsigned wavePhase;

// The shift rounds towards minus infinity, so the wave leans left.
static int RowShift(int row)
{
    return (sineTable[(wavePhase + row) % sineTableLength] * waveAmplitude) >> 8;
}

// The |shift| pixels the copy does not reach keep the previous frame.
static void ShiftRows(const DDSURFACEDESC& source, const DDSURFACEDESC& target)
{
    const int width = source.dwWidth;
    const int height = source.dwHeight;
    const BYTE* from = static_cast<const BYTE*>(source.lpSurface);
    BYTE* to = static_cast<BYTE*>(target.lpSurface);
    for (int row = 0; row < height; ++row) {
        const int shift = RowShift(row);
        const BYTE* sourceRow = from + row * source.lPitch;
        BYTE* targetRow = to + row * target.lPitch;
        if (shift > 0)
            std::memcpy(targetRow + shift, sourceRow, width - shift);
        else
            std::memcpy(targetRow, sourceRow - shift, width + shift);
    }
}

static void MoveWaveOn()
{
    if (!waveShrinking) {
        waveAmplitude += amplitudeStep;
        fadeDirection = 0;
        if (waveAmplitude >= maxAmplitude)
            waveShrinking = 1;
    } else {
        waveAmplitude -= amplitudeStep;
        fadeDirection = 1;
        if (waveAmplitude <= 0)
            waveShrinking = 0;
    }
    // A phase past the table's end restarts at 0; 360 itself stays one step and reads entry 0.
    wavePhase += waveAmplitude <= 50 ? 8 : 4;
    if (wavePhase > 360)
        wavePhase = 0;
}

int WaveStep()
{
    DDSURFACEDESC source = {};
    source.dwSize = sizeof source;
    if (workCanvas->Lock(NULL, &source, DDLOCK_WAIT, NULL) != DD_OK)
        return 0;
    DDSURFACEDESC target = {};
    target.dwSize = sizeof target;
    if (backCanvas->Lock(NULL, &target, DDLOCK_WAIT, NULL) != DD_OK) {
        workCanvas->Unlock(NULL);
        return 0;
    }
    ShiftRows(source, target);
    workCanvas->Unlock(NULL);
    backCanvas->Unlock(NULL);
    MoveWaveOn();
    return 1;
}
