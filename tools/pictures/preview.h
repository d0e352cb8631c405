// The composed still of the scene, written as a PNG for the project's front page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pictures/picture_file.h"

// The still as 8-bit red, green and blue, row by row from the top: composed as the program does (backdrop, the sphere
// at path A's rowA and path B's rowB, then the overlay, each sphere and the overlay without their key pixels).
std::vector<std::uint8_t> ComposeStill(const IndexedPicture& backdrop, const IndexedPicture& overlay,
                                       const IndexedPicture& sphere, const Palette& palette, int rowA, int rowB);

// Composes as the program does (backdrop, the sphere at path A's rowA and path B's rowB, then the overlay, each
// sphere and the overlay without their key pixels) and writes it through libpng; false with the reason in error.
bool WritePreview(const std::string& path, const IndexedPicture& backdrop, const IndexedPicture& overlay,
                  const IndexedPicture& sphere, const Palette& palette, int rowA, int rowB, std::string& error);
