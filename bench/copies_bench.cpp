// Our copies, the scene, the wave and the fade, each beside its limit (memcpy of the same bytes) and its peer (SDL2's
// blits on 8-bit surfaces holding the same pictures).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/fixture.h"
#include "bench/ratios.h"
#include "scene/fade.h"
#include "scene/images.h"
#include "scene/orbit_paths.h"
#include "scene/scene.h"
#include "scene/wave.h"

namespace {

// Times whole-surface copies, sphere copies, scene composition, a wave step and a fade step. Each
// benchmark of our code runs a lambda in the measured loop, then hands the same lambda to
// SetRatios, which times it again in turns with plain memory work and an SDL call. The
// whole-surface limits and SDL blits also run as benchmarks of their own. Surfaces come from
// Pictures, whose first call starts the program's display, so it must come before any use of the
// program's globals. Buffers supplies the limits' memory, filled up front so that first writes to
// fresh pages are not timed.
struct Buffers {
    std::vector<unsigned char> in;
    std::vector<unsigned char> out;
    explicit Buffers(std::size_t bytes)
        : in(bytes, 1)
        , out(bytes, 2)
    {
    }
};

void Copy(const SizedPictures& p, LPDIRECTDRAWSURFACE3 from, DWORD flags)
{
    // The right and bottom edges of a RECT are exclusive, so 0, 0, 640, 480 covers columns 0 to
    // 639 and rows 0 to 479.
    RECT whole = { 0, 0, p.width, p.height };
    p.target->BltFast(0, 0, from, &whole, flags);
}

void SdlBlit(SDL_Surface* from, SDL_Surface* to, int x, int y)
{
    // SDL takes only x and y from this rectangle and writes the clipped result back into it, so
    // each call builds a fresh one.
    SDL_Rect at = { x, y, 0, 0 };
    SDL_BlitSurface(from, nullptr, to, &at);
}

void CopyPlain(benchmark::State& state)
{
    const SizedPictures& p = Pictures(state.range(0), state.range(1));
    // The cast comes first so that the product is formed in size_t. With one byte per pixel this
    // is also the pixel count, 307200 for 640 x 480.
    const std::size_t bytes = static_cast<std::size_t>(p.width) * p.height;
    Buffers limit(bytes);
    auto ours = [&] { Copy(p, p.backdrop, DDBLTFAST_WAIT); };
    for (auto _ : state)
        ours();
    SetCostPerPixel(state, static_cast<double>(bytes));
    SetRatios(
        state, ours, [&] { std::memcpy(limit.out.data(), limit.in.data(), bytes); },
        [&] { SdlBlit(p.sdlBackdrop, p.sdlTarget, 0, 0); });
}

void CopyKeyed(benchmark::State& state)
{
    const SizedPictures& p = Pictures(state.range(0), state.range(1));
    const std::size_t bytes = static_cast<std::size_t>(p.width) * p.height;
    Buffers limit(bytes);
    auto ours = [&] { Copy(p, p.overlay, DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY); };
    for (auto _ : state)
        ours();
    SetCostPerPixel(state, static_cast<double>(bytes));
    // A keyed copy has to look at the pixels, so its limit is a pass over both buffers and not a
    // memcpy.
    SetRatios(
        state, ours, [&] { ReadBothWriteTarget(limit.in.data(), limit.out.data(), static_cast<long>(bytes)); },
        [&] { SdlBlit(p.sdlOverlay, p.sdlTarget, 0, 0); });
}

void CopyLimit(benchmark::State& state)
{
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) * state.range(1);
    Buffers limit(bytes);
    for (auto _ : state) {
        std::memcpy(limit.out.data(), limit.in.data(), bytes);
        // Makes the compiler assume memory is read here, so that it does not drop a copy the next
        // iteration overwrites.
        benchmark::ClobberMemory();
    }
    SetCostPerPixel(state, static_cast<double>(bytes));
}

void KeyedCopyLimit(benchmark::State& state)
{
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) * state.range(1);
    Buffers limit(bytes);
    for (auto _ : state) {
        ReadBothWriteTarget(limit.in.data(), limit.out.data(), static_cast<long>(bytes));
        benchmark::ClobberMemory();
    }
    SetCostPerPixel(state, static_cast<double>(bytes));
}

void SdlPlainBlit(benchmark::State& state)
{
    const SizedPictures& p = Pictures(state.range(0), state.range(1));
    for (auto _ : state)
        SdlBlit(p.sdlBackdrop, p.sdlTarget, 0, 0);
    SetCostPerPixel(state, static_cast<double>(p.width) * p.height);
}

void SdlKeyedBlit(benchmark::State& state)
{
    const SizedPictures& p = Pictures(state.range(0), state.range(1));
    for (auto _ : state)
        SdlBlit(p.sdlOverlay, p.sdlTarget, 0, 0);
    SetCostPerPixel(state, static_cast<double>(p.width) * p.height);
}

// The two spheres at the first points of their paths, as ComposeScene places them.
void CopySpheres(benchmark::State& state)
{
    // Also starts the display if needed, which must happen before the lambda below uses the global
    // sphere.
    const SizedPictures& p = Pictures(screenWidth, screenHeight);
    SDL_Surface* sdlSphere = SdlSphere();
    Buffers limit(2 * 30 * 30);
    auto ours = [&] {
        for (const OrbitPoint& at : { orbitA[0], orbitB[0] }) {
            RECT from = sphereRect;
            // The orbit point is the sphere's centre, and half of 30 is taken off to get its top
            // left corner: x = 100 covers columns 85 to 114.
            p.target->BltFast(at.x - 15, at.y - 15, sphere, &from, DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY);
        }
    };
    for (auto _ : state)
        ours();
    SetRatios(
        state, ours,
        [&] {
            // Two spheres make 60 rows of 30 bytes; row 59 starts at 1770 and ends at 1800,
            // exactly the buffers' size. Going row by row keeps the cost of short runs in the
            // limit.
            for (int row = 0; row < 60; ++row)
                ReadBothWriteTarget(&limit.in[row * 30], &limit.out[row * 30], 30);
        },
        [&] {
            for (const OrbitPoint& at : { orbitA[0], orbitB[0] })
                SdlBlit(sdlSphere, p.sdlTarget, at.x - 15, at.y - 15);
        });
}

// What ComposeScene moves: the backdrop whole, the spheres and the overlay keyed.
void ComposeSceneBench(benchmark::State& state)
{
    const SizedPictures& p = Pictures(screenWidth, screenHeight);
    SDL_Surface* sdlSphere = SdlSphere();
    const std::size_t bytes = static_cast<std::size_t>(screenWidth) * screenHeight;
    Buffers limit(bytes);
    auto ours = [] { ComposeScene(); };
    for (auto _ : state)
        ours();
    SetRatios(
        state, ours,
        [&] {
            std::memcpy(limit.out.data(), limit.in.data(), bytes);
            // The spheres' 1800 bytes reuse the start of the same buffers, since only the amount
            // of work counts here, not the picture.
            ReadBothWriteTarget(limit.in.data(), limit.out.data(), 2 * 30 * 30);
            ReadBothWriteTarget(limit.in.data(), limit.out.data(), static_cast<long>(bytes));
        },
        [&] {
            // The order matters: the backdrop covers everything, and the overlay goes last so that
            // the spheres show only through its keyed pixels.
            SdlBlit(p.sdlBackdrop, p.sdlTarget, 0, 0);
            for (const OrbitPoint& at : { orbitA[0], orbitB[0] })
                SdlBlit(sdlSphere, p.sdlTarget, at.x - 15, at.y - 15);
            SdlBlit(p.sdlOverlay, p.sdlTarget, 0, 0);
        });
}

// One wave step at a fixed amplitude: workCanvas row by row onto backCanvas.
void WaveStepBench(benchmark::State& state)
{
    const SizedPictures& p = Pictures(screenWidth, screenHeight);
    const int amplitude = static_cast<int>(state.range(0));
    Buffers limit(static_cast<std::size_t>(screenWidth) * screenHeight);
    auto ours = [amplitude] {
        // Both globals are set again before each step, so every call starts from the same
        // amplitude whatever the step before left in them. Amplitude 0 starts with waveShrinking
        // false, 200 with it true.
        waveAmplitude = amplitude;
        waveShrinking = amplitude > 0;
        WaveStep();
    };
    for (auto _ : state)
        ours();
    SetRatios(
        state, ours,
        [&] {
            // One memcpy per row, 480 calls of 640 bytes, so that the limit has the same row
            // structure as the wave and not that of a single block.
            for (int row = 0; row < screenHeight; ++row)
                std::memcpy(&limit.out[row * screenWidth], &limit.in[row * screenWidth], screenWidth);
        },
        [&] { SdlBlit(p.sdlBackdrop, p.sdlTarget, 0, 0); });
}

// One fade step: 256 entries read, rewritten and handed to the primary surface.
void FadeStepBench(benchmark::State& state)
{
    // Called for its effect alone: the display has to be running before FadeStep is called.
    Pictures(screenWidth, screenHeight);
    SDL_Color colours[256] = {};
    // A palette of its own, because changing the one from SdlPalette would alter every SDL surface
    // that shares it.
    SDL_Palette* peer = SDL_AllocPalette(256);
    PALETTEENTRY limitIn[256] = {};
    PALETTEENTRY limitOut[256] = {};
    auto ours = [] { FadeStep(); };
    for (auto _ : state)
        ours();
    SetRatios(
        state, ours,
        [&] {
            // The table goes out and back, 256 entries of 4 bytes each way, to stand for the read
            // and the write. The clobbers keep the two copies from being merged or removed.
            std::memcpy(limitOut, limitIn, sizeof limitIn);
            benchmark::ClobberMemory();
            std::memcpy(limitIn, limitOut, sizeof limitIn);
            benchmark::ClobberMemory();
        },
        [&] {
            // Flipping the lowest bit gives SDL a different table on each call, with red going 1,
            // 0, 1 and so on.
            colours[0].r ^= 1;
            SDL_SetPaletteColors(peer, colours, 0, 256);
        });
    // Freed only after SetRatios returns, because the peer lambda uses it in every round.
    SDL_FreePalette(peer);
}

// Each step doubles both sides and so has four times the pixels: 307200, 1228800, 4915200. Every
// size must be a whole multiple of 640 x 480, because the fixture fills rows in full 640-byte
// pieces.
void Sizes(benchmark::internal::Benchmark* b)
{
    b->Args({ 640, 480 })->Args({ 1280, 960 })->Args({ 2560, 1920 })->ArgNames({ "w", "h" });
}

} // namespace

BENCHMARK(CopyPlain)->Apply(Sizes);
BENCHMARK(CopyLimit)->Apply(Sizes);
BENCHMARK(SdlPlainBlit)->Apply(Sizes);
BENCHMARK(CopyKeyed)->Apply(Sizes);
BENCHMARK(KeyedCopyLimit)->Apply(Sizes);
BENCHMARK(SdlKeyedBlit)->Apply(Sizes);
BENCHMARK(CopySpheres);
BENCHMARK(ComposeSceneBench)->Name("ComposeScene");
BENCHMARK(WaveStepBench)->Name("WaveStep")->Arg(0)->Arg(200)->ArgName("amplitude");
BENCHMARK(FadeStepBench)->Name("FadeStep");
