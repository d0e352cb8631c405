// The three pictures painted in full colour: backdrop, overlay of labelled spheres, and the moving ball.
#pragma once

#include <string>

#include "tools/pictures/canvas.h"

struct Artwork {
    Layer backdrop{0, 0, {}, 0, PixelGroup::General};
    // Opaque pixels are already laid over the backdrop; the rest are Key.
    Layer overlay{0, 0, {}, 0, PixelGroup::Key};
    Layer sphere{0, 0, {}, 0, PixelGroup::Key};
};

// Paints all three with the DejaVu fonts found in fontFolder; false with the reason in error when a font cannot
// be opened.
bool PaintArtwork(Artwork& art, const std::string& fontFolder, std::string& error);
