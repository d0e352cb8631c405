// Each figure beside its limit and its peer: timings taken in turns, and the ratios as the benchmark's counters.
#ifndef ZU5_BENCH_RATIOS_H
#define ZU5_BENCH_RATIOS_H

#include <benchmark/benchmark.h>

#include <functional>

// Times `ours`, `limit` and `peer` (skipped when empty) in turns and sets the counters x_limit = ours / limit and
// x_peer = ours / peer, each from the median of several rounds.
void SetRatios(benchmark::State& state, const std::function<void()>& ours, const std::function<void()>& limit,
    const std::function<void()>& peer);
// The median of several rounds' nanoseconds per call of `call`.
double MedianNanoseconds(const std::function<void()>& call);
// Sets px_per_s, the pixels an iteration over `pixels` pixels gets through per second.
void SetCostPerPixel(benchmark::State& state, double pixels);

// The limit of a keyed copy: every source and target byte read, every target byte written, nothing decided.
void ReadBothWriteTarget(const unsigned char* in, unsigned char* out, long count);

#endif
