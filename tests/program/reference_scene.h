// The scene composed independently of the program, from the committed picture files.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct ReferencePictures {
    std::vector<std::uint8_t> backdrop;  // 640 x 480
    std::vector<std::uint8_t> overlay;   // 640 x 480
    std::vector<std::uint8_t> sphere;    // 30 x 30
    std::array<std::array<std::uint8_t, 3>, 256> colours{};  // the backdrop's colour table
    std::uint8_t key = 0;                // the overlay's top-left pixel
};

// Reads assets/*.bmp; fails the current test when they cannot be read.
const ReferencePictures& Pictures();

// Backdrop, sphere at orbitA[rowA], sphere at orbitB[rowB], overlay, with the overlay's key left out of the last
// three; `sphere` (30 x 30) stands in for the committed sphere when given.
std::vector<std::uint8_t> ReferenceScene(int rowA, int rowB, const std::vector<std::uint8_t>* sphere = nullptr);
// The same with either sphere left out, as when its copy fails.
std::vector<std::uint8_t> ReferenceSceneShowing(int rowA, int rowB, bool showA, bool showB,
                                                const std::vector<std::uint8_t>* sphere = nullptr);
