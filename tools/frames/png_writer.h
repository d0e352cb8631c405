// Writes an indexed frame as an 8-bit palettized PNG.
#pragma once

#include <string>

#include "tools/frames/indexed_frame.h"

// Colour type 3, bit depth 8, all 256 palette entries; on failure false with a reason in error.
bool WritePalettedPng(const std::string& path, const IndexedFrame& frame, std::string& error);
