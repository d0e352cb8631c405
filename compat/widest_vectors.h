// Hot loops built twice on x86-64, for its baseline and for AVX2, and picked at load time, so one package runs on any
// of them; elsewhere built once, for the target's own vectors.
#pragma once

#if defined(__x86_64__)
#define ZU5_WIDEST_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define ZU5_WIDEST_VECTORS
#endif

// A hot loop's function started on a cache line, so that its speed does not depend on where the linker happens to
// place it (up to a fifth of the time of the keyed copy and the conversion, measured).
// Clang refuses alignment on a function it clones; its builds (the fuzz targets) are not measured.
#if defined(__clang__) && defined(__x86_64__)
#define ZU5_ON_A_CACHE_LINE
#else
#define ZU5_ON_A_CACHE_LINE __attribute__((aligned(64)))
#endif
