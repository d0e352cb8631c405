// Small packed bitmaps, built in the tests, to stand in for the program's resources.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Header, 256-entry colour table (entry i is blue i, green 255 - i, red i / 2) and rows bottom first, each padded to
// 4 bytes; pixel(x, y) gives the index at column x of row y counted from the top, for x up to the padded width.
std::vector<BYTE> PackedBitmap(int width, int height, const std::function<BYTE(int x, int y)>& pixel);

// The committed picture file's bytes without the 14-byte file header, as the program stores them.
std::vector<BYTE> PackedAsset(const std::string& fileName);
