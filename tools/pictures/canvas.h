// Floating-point picture layers the artwork is painted on before it is reduced to the palette.
#pragma once

#include <functional>
#include <vector>

// A display colour, each channel from 0 to 1.
struct Colour {
    float red = 0;
    float green = 0;
    float blue = 0;
};

Colour Mix(Colour a, Colour b, float t);
Colour Scale(Colour c, float k);
Colour Add(Colour a, Colour b);
Colour Clamp(Colour c);
// Perceived brightness, for ordering colours.
float Luma(Colour c);

// Which palette range a pixel is reduced to.
enum class PixelGroup : unsigned char { Key, General, OutlineA, OutlineB, Crossing };

// Colour, coverage and palette group of every pixel, top row first.
struct Layer {
    int width = 0;
    int height = 0;
    std::vector<Colour> colour;
    std::vector<float> alpha;
    std::vector<PixelGroup> group;

    Layer(int w, int h, Colour fill, float fillAlpha, PixelGroup fillGroup);
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * width + x; }
    // Lays colour with coverage a over the pixel.
    void Over(int x, int y, Colour c, float a);
};

// One scalar per pixel: coverage masks, glows.
struct Plane {
    int width = 0;
    int height = 0;
    std::vector<float> value;

    Plane(int w, int h) : width(w), height(h), value(static_cast<std::size_t>(w) * h, 0.0f) {}
    float At(int x, int y) const { return value[static_cast<std::size_t>(y) * width + x]; }
    float& At(int x, int y) { return value[static_cast<std::size_t>(y) * width + x]; }
};

// Gaussian blur of the plane with the given standard deviation, the outside counted as 0.
Plane Blur(const Plane& plane, float sigma);

// A shape sampled 4 x 4 times in every pixel of the box [left, right) x [top, bottom): sample returns false
// outside the shape, else its colour there. Each pixel gets the mean colour of the samples inside, laid over
// with the share of samples inside as coverage. Pixel (x, y) covers the unit square centred on (x, y).
void PaintSampled(Layer& layer, int left, int top, int right, int bottom,
                  const std::function<bool(float x, float y, Colour& colour)>& sample);

// Lays colour over the layer wherever the plane is above 0, with the plane (times strength) as coverage,
// its top-left corner at (atX, atY).
void PaintPlane(Layer& layer, const Plane& plane, int atX, int atY, Colour colour, float strength);
