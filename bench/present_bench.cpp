// The presenter's conversion of 8-bit frames to ARGB8888: an ordinary frame (the palette unchanged, a few rows moved)
// and a frame after a palette change (every row), beside memcpy and SDL2's 8-bit to ARGB8888 blit of the same frame;
// and the same drawn into a window's surface of another size, beside SDL2's scaled blit of the whole picture.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/fixture.h"
#include "bench/ratios.h"
#include "compat/sdl/present/monitor_layout.h"
#include "compat/sdl/present/picture_fit.h"
#include "compat/sdl/present/present_conversion.h"

namespace {

SDL_Surface* SdlFrame(const SizedPictures& p)
{
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, p.width, p.height, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_SetSurfacePalette(frame, SdlPalette());
    for (int y = 0; y < p.height; ++y)
        std::memcpy(static_cast<BYTE*>(frame->pixels) + y * frame->pitch, &p.frameA[y * p.width], p.width);
    return frame;
}

// Frames A and B in turn, as the program presents consecutive frames.
void PresentOrdinary(benchmark::State& state)
{
    const SizedPictures& p = Pictures(state.range(0), state.range(1));
    sdl::PresentConversion conversion(p.width, p.height);
    const PALETTEENTRY* palette = LoadedPalette();
    bool second = false;
    auto ours = [&] {
        second = !second;
        benchmark::DoNotOptimize(conversion.Update(second ? p.frameB.data() : p.frameA.data(), p.width, palette));
    };
    ours();
    for (auto _ : state)
        ours();
    SetCostPerPixel(state, static_cast<double>(p.width) * p.height);
    const std::size_t bytes = static_cast<std::size_t>(p.width) * p.height;
    std::vector<BYTE> in(bytes, 1), out(bytes);
    SDL_Surface* frame = SdlFrame(p);
    SetRatios(
        state, ours, [&] { std::memcpy(out.data(), in.data(), bytes); },
        [&] { SDL_BlitSurface(frame, nullptr, p.sdlArgb, nullptr); });
    SDL_FreeSurface(frame);
}

// The same frame under two palettes in turn, so that every row is converted every time.
void PresentPaletteChanged(benchmark::State& state)
{
    const SizedPictures& p = Pictures(state.range(0), state.range(1));
    sdl::PresentConversion conversion(p.width, p.height);
    PALETTEENTRY palettes[2][256];
    std::memcpy(palettes[0], LoadedPalette(), sizeof palettes[0]);
    for (int i = 0; i < 256; ++i)
        palettes[1][i]
            = { static_cast<BYTE>(palettes[0][i].peRed / 2), palettes[0][i].peGreen, palettes[0][i].peBlue, 0 };
    bool second = false;
    auto ours = [&] {
        second = !second;
        benchmark::DoNotOptimize(conversion.Update(p.frameA.data(), p.width, palettes[second]));
    };
    for (auto _ : state)
        ours();
    SetCostPerPixel(state, static_cast<double>(p.width) * p.height);
    const std::size_t bytes = static_cast<std::size_t>(p.width) * p.height * 4;
    std::vector<BYTE> in(bytes, 1), out(bytes);
    SDL_Surface* frame = SdlFrame(p);
    SetRatios(
        state, ours, [&] { std::memcpy(out.data(), in.data(), bytes); },
        [&] { SDL_BlitSurface(frame, nullptr, p.sdlArgb, nullptr); });
    SDL_FreeSurface(frame);
}

void SdlConversion(benchmark::State& state)
{
    const SizedPictures& p = Pictures(state.range(0), state.range(1));
    SDL_Surface* frame = SdlFrame(p);
    for (auto _ : state)
        SDL_BlitSurface(frame, nullptr, p.sdlArgb, nullptr);
    SetCostPerPixel(state, static_cast<double>(p.width) * p.height);
    SDL_FreeSurface(frame);
}

// The 640 x 480 picture fitted into a window of w x h: the conversion and the drawing of what changed, frames A and B
// in turn (or, with palettes:1, one frame under two palettes, so that everything is drawn); the peer is what SDL's
// software renderer did for every frame, a blit of the whole picture scaled into the fitted area.
void PresentFitted(benchmark::State& state)
{
    const SizedPictures& p = Pictures(640, 480);
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const bool palettes = state.range(2) != 0;
    sdl::PresentConversion conversion(p.width, p.height);
    sdl::PictureFit fit(p.width, p.height);
    fit.Resize(width, height);
    std::vector<std::uint32_t> window(static_cast<std::size_t>(width) * height);
    PALETTEENTRY palette[2][256];
    std::memcpy(palette[0], LoadedPalette(), sizeof palette[0]);
    for (int i = 0; i < 256; ++i)
        palette[1][i] = { static_cast<BYTE>(palette[0][i].peRed / 2), palette[0][i].peGreen, palette[0][i].peBlue, 0 };
    SDL_Rect rects[16];
    bool second = false;
    auto ours = [&] {
        second = !second;
        const BYTE* frame = palettes || !second ? p.frameA.data() : p.frameB.data();
        conversion.Update(frame, p.width, palette[palettes && second]);
        benchmark::DoNotOptimize(fit.Draw(conversion, false, window.data(), width, rects, 16));
    };
    conversion.Update(p.frameA.data(), p.width, palette[0]);
    fit.Draw(conversion, true, window.data(), width, rects, 16);
    for (auto _ : state)
        ours();
    const SDL_Rect area = fit.Area();
    SetCostPerPixel(state, static_cast<double>(area.w) * area.h);
    const std::size_t bytes = static_cast<std::size_t>(area.w) * area.h * 4;
    std::vector<BYTE> in(bytes, 1), out(bytes);
    SDL_Surface* target
        = SDL_CreateRGBSurfaceWithFormatFrom(window.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Rect shown = area;
    SetRatios(
        state, ours, [&] { std::memcpy(out.data(), in.data(), bytes); },
        [&] {
            shown = area;
            SDL_BlitScaled(p.sdlArgb, nullptr, target, &shown);
        });
    SDL_FreeSurface(target);
}

// The frame converted once and fitted into each of `monitors` monitors of 1920 x 1080 side by side in one window,
// frames A and B in turn (or, with palettes:1, everything drawn): two monitors should cost little more than the
// drawing of one more fit, the conversion being shared.
void PresentOnMonitors(benchmark::State& state)
{
    const SizedPictures& p = Pictures(640, 480);
    const int monitors = static_cast<int>(state.range(0));
    const bool palettes = state.range(1) != 0;
    std::vector<SDL_Rect> screens;
    for (int i = 0; i < monitors; ++i)
        screens.push_back({ 1920 * i, 0, 1920, 1080 });
    sdl::MonitorLayout layout(p.width, p.height);
    layout.SetMonitors(screens);
    const SDL_Rect bounds = layout.Bounds();
    layout.SetWindow(bounds.x, bounds.y, bounds.w, bounds.h);
    sdl::PresentConversion conversion(p.width, p.height);
    std::vector<std::uint32_t> window(static_cast<std::size_t>(bounds.w) * bounds.h);
    PALETTEENTRY palette[2][256];
    std::memcpy(palette[0], LoadedPalette(), sizeof palette[0]);
    for (int i = 0; i < 256; ++i)
        palette[1][i] = { static_cast<BYTE>(palette[0][i].peRed / 2), palette[0][i].peGreen, palette[0][i].peBlue, 0 };
    SDL_Rect rects[16];
    bool second = false;
    for (auto _ : state) {
        second = !second;
        const BYTE* frame = palettes || !second ? p.frameA.data() : p.frameB.data();
        conversion.Update(frame, p.width, palette[palettes && second]);
        for (std::size_t i = 0; i < layout.Monitors().size(); ++i) {
            const SDL_Rect monitor = layout.MonitorInWindow(i);
            benchmark::DoNotOptimize(layout.Monitors()[i].fit.Draw(conversion, palettes, window.data() + monitor.x,
                bounds.w, rects, 16));
        }
    }
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Args({ 640, 480 })->Args({ 1280, 960 })->Args({ 2560, 1920 })->ArgNames({ "w", "h" });
}

} // namespace

BENCHMARK(PresentOrdinary)->Apply(Sizes);
BENCHMARK(PresentPaletteChanged)->Apply(Sizes);
BENCHMARK(SdlConversion)->Apply(Sizes);
BENCHMARK(PresentFitted)
    ->Args({ 640, 480, 0 })
    ->Args({ 1280, 720, 0 })
    ->Args({ 565, 317, 0 })
    ->Args({ 640, 480, 1 })
    ->Args({ 1280, 720, 1 })
    ->ArgNames({ "w", "h", "palettes" });
BENCHMARK(PresentOnMonitors)->Args({ 1, 0 })->Args({ 2, 0 })->Args({ 1, 1 })->Args({ 2, 1 })->ArgNames({ "monitors", "palettes" });
