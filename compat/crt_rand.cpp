// The C runtime's srand and rand with the Windows runtime's generator, in place of the host's, so that a seed gives
// the same draws on every host.
#include <cstdint>

#include "compat/core.h"

// No C library header is included here: each host declares these two with its own noexcept or none.
extern "C" {
void srand(unsigned int seed);
int rand(void);
}

namespace {

// The runtime starts as if seeded with 1.
std::uint32_t state = 1;

} // namespace

void compat::ResetRandom()
{
    state = 1;
}

extern "C" void srand(unsigned int seed)
{
    state = seed;
}

// state = state * 214013 + 2531011 (mod 2^32); the draw is bits 16 to 30 of the new state, 0 to 32767.
extern "C" int rand(void)
{
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7fff);
}
