// Gradient noise on an integer lattice with hashed directions, and its fractal sum.
#include "tools/pictures/noise.h"

#include <cmath>

// Noise values follow from the coordinates and the seed alone, with no state kept between calls.
// Hash turns a lattice point and seed into bits and finishes with MixBits, Corner uses four of
// those bits to pick a direction, GradientNoise blends the four corners around the point, and
// FractalNoise sums several scales of it. Changing a hash constant therefore changes the noise
// everywhere.
std::uint32_t MixBits(std::uint32_t h)
{
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

namespace {

std::uint32_t Hash(std::int32_t x, std::int32_t y, std::uint32_t seed)
{
    // Unsigned arithmetic wraps by definition, so negative lattice coordinates hash alike on every
    // machine.
    std::uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE3Du;
    return MixBits(h);
}

// Dot product of the lattice point's direction with the offset; the direction is one of 16 around the circle.
float Corner(std::int32_t x, std::int32_t y, std::uint32_t seed, float dx, float dy)
{
    static const float directions[16][2] = {
        {1.0f, 0.0f},         {0.9239f, 0.3827f},   {0.7071f, 0.7071f},   {0.3827f, 0.9239f},
        {0.0f, 1.0f},         {-0.3827f, 0.9239f},  {-0.7071f, 0.7071f},  {-0.9239f, 0.3827f},
        {-1.0f, 0.0f},        {-0.9239f, -0.3827f}, {-0.7071f, -0.7071f}, {-0.3827f, -0.9239f},
        {0.0f, -1.0f},        {0.3827f, -0.9239f},  {0.7071f, -0.7071f},  {0.9239f, -0.3827f},
    };
    const float* d = directions[Hash(x, y, seed) & 15];
    return d[0] * dx + d[1] * dy;
}

// Rises from 0 to 1 with zero first and second derivatives at both ends, so neighbouring cells
// join without a crease.
float Fade(float t)
{
    return t * t * t * (t * (t * 6 - 15) + 10);
}

}  // namespace

float GradientNoise(float x, float y, std::uint32_t seed)
{
    // Floor, not a plain cast, keeps the offset in 0 to 1 for negative input: -0.25 gives cell -1
    // and offset 0.75.
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const auto ix = static_cast<std::int32_t>(fx);
    const auto iy = static_cast<std::int32_t>(fy);
    const float dx = x - fx;
    const float dy = y - fy;
    const float n00 = Corner(ix, iy, seed, dx, dy);
    const float n10 = Corner(ix + 1, iy, seed, dx - 1, dy);
    const float n01 = Corner(ix, iy + 1, seed, dx, dy - 1);
    const float n11 = Corner(ix + 1, iy + 1, seed, dx - 1, dy - 1);
    const float u = Fade(dx);
    const float v = Fade(dy);
    const float top = n00 + (n10 - n00) * u;
    const float bottom = n01 + (n11 - n01) * u;
    // With unit directions the blend peaks near 0.71, and the factor stretches that to about 1.
    return 1.41f * (top + (bottom - top) * v);
}

float FractalNoise(float x, float y, int octaves, std::uint32_t seed)
{
    float total = 0;
    float strength = 0.5f;
    float norm = 0;
    for (int k = 0; k < octaves; ++k) {
        total += strength * GradientNoise(x, y, seed + static_cast<std::uint32_t>(k) * 101u);
        norm += strength;
        // A slight turn between octaves keeps the lattice from showing.
        const float turnedX = 1.6f * x + 1.2f * y;
        const float turnedY = -1.2f * x + 1.6f * y;
        // The turn's matrix also scales by sqrt(1.6^2 + 1.2^2) = 2, which makes the next octave
        // twice as fine. The shift keeps the octaves from all being 0 at the origin, as gradient
        // noise is at lattice points.
        x = turnedX + 17.3f;
        y = turnedY + 5.1f;
        strength *= 0.5f;
    }
    // Three octaves have strengths adding up to 0.875. At least one octave is needed, or this
    // divides 0 by 0.
    return total / norm;
}
