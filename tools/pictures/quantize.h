// Reduction of the full-colour layers to the one shared 256-entry palette.
#pragma once

#include <vector>

#include "tools/pictures/canvas.h"
#include "tools/pictures/picture_file.h"

struct WeightedLayer {
    const Layer* layer;
    float weight;
};

// The palette indices pixels of the group may take; the key group has only the key index.
std::vector<int> GroupIndices(PixelGroup group);

// Black at 0 and white at 255 (held there, never used by a pixel), the key colour at 244, and each group's other
// entries fitted to the colours its pixels hold in all the layers (median cut refined by k-means).
Palette BuildPalette(const std::vector<WeightedLayer>& layers);

// Ordered dithering of each pixel among its group's entries: a mix of up to 16 entries that averages to the
// pixel's colour, one picked by the 4 x 4 threshold matrix (pattern dithering).
IndexedPicture ReduceLayer(const Layer& layer, const Palette& palette);
