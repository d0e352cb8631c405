// Ratios of each figure to its limit and its peer, timed in turns so that the machine's load falls on all three.
#include "bench/ratios.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Times calls in short rounds and reports medians as ratios. TimeRound gives the nanoseconds per
// call of one round, and SetRatios alternates such rounds between the callables, so that a passing
// disturbance hits all of them. With three callables, nine rounds of 3 ms take at least 81 ms.
constexpr int rounds = 9;
constexpr auto roundLength = std::chrono::milliseconds(3);

// Nanoseconds per call over one round.
double TimeRound(const std::function<void()>& call)
{
    long calls = 0;
    const Clock::time_point start = Clock::now();
    Clock::time_point now = start;
    // Calling before checking the time means calls is at least 1, so the division below is always
    // defined.
    do {
        call();
        ++calls;
        now = Clock::now();
    } while (now - start < roundLength);
    return std::chrono::duration<double, std::nano>(now - start).count() / calls;
}

// Takes a copy because it sorts; nine values give index 4, the middle one. The list must not be
// empty.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

double MedianNanoseconds(const std::function<void()>& call)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i)
        times.push_back(TimeRound(call));
    return Median(times);
}

void SetRatios(benchmark::State& state, const std::function<void()>& ours, const std::function<void()>& limit,
    const std::function<void()>& peer)
{
    std::vector<double> oursTimes, limitTimes, peerTimes;
    for (int i = 0; i < rounds; ++i) {
        oursTimes.push_back(TimeRound(ours));
        limitTimes.push_back(TimeRound(limit));
        if (peer)
            peerTimes.push_back(TimeRound(peer));
    }
    const double oursMedian = Median(oursTimes);
    state.counters["x_limit"] = oursMedian / Median(limitTimes);
    if (peer)
        state.counters["x_peer"] = oursMedian / Median(peerTimes);
}

void SetCostPerPixel(benchmark::State& state, double pixels)
{
    // The library multiplies by the iterations and divides by the time: 307200 pixels, 1000 times
    // in 0.1 s, give 3.072e9.
    state.counters["px_per_s"] = benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate);
}

#if defined(__x86_64__)
__attribute__((target_clones("avx2", "default")))
#endif
void ReadBothWriteTarget(const unsigned char* __restrict in, unsigned char* __restrict out, long count)
{
    // The OR makes each result depend on both bytes, so neither read can be left out.
    for (long i = 0; i < count; ++i)
        out[i] = static_cast<unsigned char>(out[i] | in[i]);
}
