// The program's icon for Windows' file views, drawn from the still of the scene.
#pragma once

#include <cstdint>
#include <vector>

// An icon file (.ico) of the square middle of a 640 x 480 still (8-bit red, green and blue, top row first), at 48, 32
// and 16 pixels, each a 32-bit picture averaged from the still and fully opaque.
std::vector<std::uint8_t> EncodeIconFile(const std::vector<std::uint8_t>& still);
