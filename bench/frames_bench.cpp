// Whole frames of the real program on the headless back end with its virtual clock: an ordinary frame and a
// transition frame, from one present to the next, beside the memcpy of the bytes a frame moves and SDL2's blits of the
// same copies.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "bench/fixture.h"
#include "bench/ratios.h"
#include "compat/memory_backend.h"
#include "driver/transition_schedule.h"
#include "scene/images.h"
#include "scene/orbit_paths.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs the program from start-up and times each frame of the kind wanted as one benchmark iteration; returns the
// median frame.
double RunFrames(benchmark::State& state, bool transition)
{
    std::vector<double> frames;
    frames.reserve(1 << 16);
    bool open = false;
    bool done = false;
    Clock::time_point previous {};
    compat::Reset();
    compat::SetTicks(1, 1);
    compat::SetPresentHook([&](const compat::Frame& shown) {
        const Clock::time_point now = Clock::now();
        const bool wanted = (transitionActive != 0) == transition && shown.number > 0;
        if (wanted && !done) {
            const double seconds = std::chrono::duration<double>(now - previous).count();
            if (open) {
                state.SetIterationTime(seconds);
                if (frames.size() < frames.capacity())
                    frames.push_back(seconds);
            }
            open = state.KeepRunning();
            if (!open) {
                done = true;
                compat::InjectMessage(shown.number + 1, WM_KEYDOWN, 'A', 0);
            }
        }
        previous = Clock::now();
    });
    std::string arguments = "/s";
    WinMain(GetModuleHandleA(nullptr), nullptr, arguments.data(), SW_SHOWDEFAULT);
    compat::SetPresentHook({});
    compat::Reset();
    if (frames.empty())
        return 0;
    std::sort(frames.begin(), frames.end());
    return frames[frames.size() / 2] * 1e9;
}

// The copies a frame makes: backdrop, two spheres and overlay onto workCanvas, then workCanvas (or the wave's rows) to
// backCanvas and backCanvas to the screen.
void FrameLimit(std::vector<unsigned char>& in, std::vector<unsigned char>& out)
{
    const std::size_t bytes = static_cast<std::size_t>(screenWidth) * screenHeight;
    std::memcpy(out.data(), in.data(), bytes);
    std::memcpy(out.data(), in.data(), 2 * 30 * 30);
    std::memcpy(out.data(), in.data(), bytes);
    std::memcpy(out.data() + bytes, out.data(), bytes);
    std::memcpy(in.data(), out.data() + bytes, bytes);
}

void FramePeer(const SizedPictures& p, SDL_Surface* sdlSphere, SDL_Surface* back, SDL_Surface* shown)
{
    SDL_BlitSurface(p.sdlBackdrop, nullptr, p.sdlTarget, nullptr);
    for (const OrbitPoint& at : { orbitA[0], orbitB[0] }) {
        SDL_Rect place = { at.x - 15, at.y - 15, 0, 0 };
        SDL_BlitSurface(sdlSphere, nullptr, p.sdlTarget, &place);
    }
    SDL_BlitSurface(p.sdlOverlay, nullptr, p.sdlTarget, nullptr);
    SDL_BlitSurface(p.sdlTarget, nullptr, back, nullptr);
    SDL_BlitSurface(back, nullptr, shown, nullptr);
}

void Frame(benchmark::State& state, bool transition)
{
    ReleasePictures();
    const double ours = RunFrames(state, transition);
    state.counters["frames_per_s"] = ours > 0 ? 1e9 / ours : 0;
    const SizedPictures& p = Pictures(screenWidth, screenHeight);
    SDL_Surface* back = SDL_CreateRGBSurfaceWithFormat(0, screenWidth, screenHeight, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_Surface* shown = SDL_CreateRGBSurfaceWithFormat(0, screenWidth, screenHeight, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_SetSurfacePalette(back, SdlPalette());
    SDL_SetSurfacePalette(shown, SdlPalette());
    std::vector<unsigned char> in(2 * screenWidth * screenHeight, 1), out(2 * screenWidth * screenHeight, 2);
    // The program's frames are timed in its own run; their median stands beside the limit's and the peer's.
    const double limit = MedianNanoseconds([&] { FrameLimit(in, out); });
    const double peer = MedianNanoseconds([&] { FramePeer(p, SdlSphere(), back, shown); });
    state.counters["x_limit"] = ours / limit;
    state.counters["x_peer"] = ours / peer;
    SDL_FreeSurface(back);
    SDL_FreeSurface(shown);
    ReleasePictures();
}

void OrdinaryFrame(benchmark::State& state)
{
    Frame(state, false);
}

void TransitionFrame(benchmark::State& state)
{
    Frame(state, true);
}

} // namespace

BENCHMARK(OrdinaryFrame)->UseManualTime();
BENCHMARK(TransitionFrame)->UseManualTime();
