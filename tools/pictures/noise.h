// Smooth pseudo-random fields from integer hashing, the same on every run and every machine.
#pragma once

#include <cstdint>

// Spreads every input bit over the whole result: the finishing step of the integer hashes here.
std::uint32_t MixBits(std::uint32_t h);

// Gradient noise about -1 to 1, one feature per unit.
float GradientNoise(float x, float y, std::uint32_t seed);

// Sum of octaves of gradient noise, each twice as fine and half as strong; about -1 to 1.
float FractalNoise(float x, float y, int octaves, std::uint32_t seed);
