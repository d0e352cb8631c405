// The wave: its sine table, the shifted rows, and how amplitude, direction and phase move on.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "compat/memory_backend.h"
#include "compat/test_hooks.h"
#include "scene/fade.h"
#include "scene/images.h"
#include "scene/sine_table.h"
#include "scene/wave.h"
#include "tests/program/isolated_run.h"
#include "tests/program/scratch_display.h"

namespace {

// Checks the wave's sine table against computed sines, then runs WaveStep on a scratch display and
// compares pixels and state with values worked out here. A step reads workCanvas and writes
// shifted rows to backCanvas, steered by the globals waveAmplitude and wavePhase; it also moves
// those two, waveShrinking and fadeDirection on. So each test opens the display first, sets the
// globals it depends on, and only then steps. The two canvases get pictures from different seeds,
// which tells a copied pixel from one left alone.
std::array<PALETTEENTRY, 256> GreyRamp()
{
    std::array<PALETTEENTRY, 256> entries{};
    for (int i = 0; i < 256; ++i)
        entries[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    return entries;
}

// Every row and column distinct enough that a misplaced byte shows.
std::vector<BYTE> Picture(int seed)
{
    // Values run from 1 to 253. Neighbours in a row differ by 31 modulo 253, so a row repeats only
    // after 253 columns, and a shift wrong by fewer pixels shows. Seeds 0 and 99 differ at every
    // pixel.
    std::vector<BYTE> pixels(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            pixels[y * 640 + x] = static_cast<BYTE>((x * 31 + y * 17 + seed) % 253 + 1);
    return pixels;
}

// The shift, computed with floating point rather than the program's shift of a product.
int ExpectedShift(int entry, int amplitude)
{
    // Floor matters for negative products: -8 / 256.0 is -0.03, which floor takes to -1, while the
    // cast alone would give 0.
    return static_cast<int>(std::floor(entry * amplitude / 256.0));
}

}  // namespace

TEST(SineTable, EntriesAreRoundedSinesOfWholeDegrees)
{
    for (int k = 0; k < sineTableLength; ++k)
        EXPECT_EQ(sineTable[k], std::lround(256.0 * std::sin((k + 1) * M_PI / 180.0))) << "entry " << k;
    // Entry k belongs to k + 1 degrees, so the peak of 256 sits at entry 89 and the zero of 180
    // degrees at entry 179.
    const int named[][2] = {{0, 4}, {89, 256}, {179, 0}, {180, -4}, {269, -256}, {359, 0}};
    for (const auto& entry : named)
        EXPECT_EQ(sineTable[entry[0]], entry[1]) << "entry " << entry[0];
}

TEST(WaveStep, ShiftsEachRowAlongTheSineAndLeavesTheUncoveredEdge)
{
    // Amplitude 0 must copy every row straight, phase 360 must read the same entries as phase 0,
    // and phase 301 makes the table index wrap at row 59.
    struct Case {
        int amplitude;
        unsigned phase;
    };
    // Amplitude 2 at phase 180 puts entry 180 (-4) on row 0: a product of -8, one pixel left.
    for (const Case c : {Case{0, 0}, Case{2, 0}, Case{2, 180}, Case{2, 360}, Case{200, 90}, Case{120, 301}}) {
        RunIsolated([c] {
            compat::Reset();
            OpenScratchDisplay(GreyRamp());
            // With equal pitches, a step that used one canvas's pitch for both would still pass.
            ASSERT_NE(PitchOf(workCanvas), PitchOf(backCanvas)) << "the canvases should differ in pitch";
            const std::vector<BYTE> source = Picture(0);
            const std::vector<BYTE> previous = Picture(99);
            FillCanvas(workCanvas, source);
            FillCanvas(backCanvas, previous);
            waveAmplitude = c.amplitude;
            wavePhase = c.phase;

            ASSERT_EQ(WaveStep(), 1);
            const std::vector<BYTE> shown = CanvasPixels(backCanvas);
            for (int y = 0; y < 480; ++y) {
                const int s = ExpectedShift(sineTable[(c.phase + y) % 360], c.amplitude);
                for (int x = 0; x < 640; ++x) {
                    // A positive shift moves the row right. At amplitude 200 and phase 90, row 0
                    // uses entry 90 (256), a shift of 200: columns 0 to 199 have no source pixel
                    // and keep the previous picture, and column 200 shows source column 0.
                    const int from = x - s;
                    const BYTE expected = from >= 0 && from < 640 ? source[y * 640 + from] : previous[y * 640 + x];
                    ASSERT_EQ(shown[y * 640 + x], expected)
                        << "amplitude " << c.amplitude << ", phase " << c.phase << ", row " << y << " (shift " << s
                        << "), column " << x;
                }
            }
            EXPECT_EQ(CanvasPixels(workCanvas), source) << "the source stays as it was";
        });
    }
}

TEST(WaveStep, ALockThatFailsChangesNothing)
{
    // In the second case workCanvas is already locked when backCanvas fails, so the step has to
    // release it before returning.
    for (int failingLock : {1, 2}) {
        RunIsolated([failingLock] {
            compat::Reset();
            OpenScratchDisplay(GreyRamp());
            FillCanvas(workCanvas, Picture(0));
            FillCanvas(backCanvas, Picture(99));
            // Each value is one that a completed step would alter: shrinking from 40 gives 38,
            // phase 100 becomes 108, and a shrinking wave sets fadeDirection to 1.
            waveAmplitude = 40;
            waveShrinking = 1;
            wavePhase = 100;
            fadeDirection = 0;
            // Filling the two canvases took the first two locks; the step locks workCanvas, then backCanvas.
            compat::FailCall("Lock", 2 + failingLock);

            EXPECT_EQ(WaveStep(), 0) << "lock " << failingLock;
            EXPECT_EQ(waveAmplitude, 40);
            EXPECT_EQ(waveShrinking, 1);
            EXPECT_EQ(wavePhase, 100u);
            EXPECT_EQ(fadeDirection, 0);
            EXPECT_EQ(CanvasPixels(backCanvas), Picture(99)) << "lock " << failingLock;
            EXPECT_EQ(WaveStep(), 1) << "both canvases are unlocked again";
            EXPECT_TRUE(compat::Journal().errors.empty());
        });
    }
}

TEST(WaveStep, MovesAmplitudeDirectionAndPhaseOn)
{
    struct Case {
        int amplitude;
        int shrinking;
        unsigned phase;
        int amplitudeAfter;
        int shrinkingAfter;
        unsigned phaseAfter;
        int directionAfter;
    };
    // The amplitude after the step picks the phase's pace: 50 to 52 moves it 4, 52 to 50 moves it
    // 8. The fade direction takes the value waveShrinking had before the step, so the step from
    // 198 to 200 still leaves 0 and the next one sets 1.
    const Case cases[] = {
        {0, 0, 356, 2, 0, 0, 0},       // past 360 the phase restarts at 0, not at 4
        {0, 0, 352, 2, 0, 360, 0},     // 360 itself stays for one step
        {2, 0, 360, 4, 0, 0, 0},
        {48, 0, 100, 50, 0, 108, 0},   // up to 50 the phase moves 8
        {50, 0, 100, 52, 0, 104, 0},   // above 50 it moves 4
        {198, 0, 10, 200, 1, 14, 0},   // reaching 200 turns to shrinking
        {200, 1, 10, 198, 1, 14, 1},
        {52, 1, 10, 50, 1, 18, 1},
        {2, 1, 10, 0, 0, 18, 1},       // reaching 0 turns to growing
    };
    for (const Case& c : cases) {
        RunIsolated([c] {
            compat::Reset();
            OpenScratchDisplay(GreyRamp());
            waveAmplitude = c.amplitude;
            waveShrinking = c.shrinking;
            wavePhase = c.phase;
            // Starting from the opposite value proves that the step writes the direction, even
            // where it would have matched by chance.
            fadeDirection = 1 - c.directionAfter;
            ASSERT_EQ(WaveStep(), 1);
            const std::string where = "from amplitude " + std::to_string(c.amplitude) + ", phase " +
                                      std::to_string(c.phase);
            EXPECT_EQ(waveAmplitude, c.amplitudeAfter) << where;
            EXPECT_EQ(waveShrinking, c.shrinkingAfter) << where;
            EXPECT_EQ(wavePhase, c.phaseAfter) << where;
            EXPECT_EQ(fadeDirection, c.directionAfter) << where;
        });
    }
}
