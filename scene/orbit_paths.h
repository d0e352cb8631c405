// The two constant sphere paths; each point is where a sphere's centre is placed.
#pragma once

#include <cstdint>

struct OrbitPoint {
    std::int16_t x;
    std::int16_t y;
};

constexpr int orbitLength = 53;

extern const OrbitPoint orbitA[orbitLength];
extern const OrbitPoint orbitB[orbitLength];
