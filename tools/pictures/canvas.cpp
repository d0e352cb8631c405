// Blending, supersampled shapes and blurs on the floating-point layers.
#include "tools/pictures/canvas.h"

#include <algorithm>
#include <cmath>

// Colour arithmetic works channel by channel and limits nothing by itself; only Clamp brings
// values back to 0 to 1. PaintSampled and PaintPlane each work out a colour and a coverage per
// pixel and hand them to Layer::Over, which does the blending and ignores pixels outside the
// layer. Blur touches no layer: it returns a new plane, which PaintPlane can then lay down.
// Painting leaves a pixel's palette group as it was.
Colour Mix(Colour a, Colour b, float t)
{
    return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t};
}

Colour Scale(Colour c, float k)
{
    return {c.red * k, c.green * k, c.blue * k};
}

Colour Add(Colour a, Colour b)
{
    return {a.red + b.red, a.green + b.green, a.blue + b.blue};
}

Colour Clamp(Colour c)
{
    return {std::clamp(c.red, 0.0f, 1.0f), std::clamp(c.green, 0.0f, 1.0f), std::clamp(c.blue, 0.0f, 1.0f)};
}

float Luma(Colour c)
{
    return 0.299f * c.red + 0.587f * c.green + 0.114f * c.blue;
}

Layer::Layer(int w, int h, Colour fill, float fillAlpha, PixelGroup fillGroup)
    : width(w),
      height(h),
      colour(static_cast<std::size_t>(w) * h, fill),
      alpha(static_cast<std::size_t>(w) * h, fillAlpha),
      group(static_cast<std::size_t>(w) * h, fillGroup)
{
}

// The old pixel counts with its alpha times 1 - a, and the weighted sum is divided by the total so
// that the stored colour is not premultiplied. Black at a = 0.5 over white of alpha 0.5 gives
// below 0.25, total 0.75 and a grey of 1/3.
void Layer::Over(int x, int y, Colour c, float a)
{
    // Callers rely on this test to paint shapes that hang off the layer's edge.
    if (x < 0 || y < 0 || x >= width || y >= height || a <= 0) {
        return;
    }
    const std::size_t i = Index(x, y);
    const float below = alpha[i] * (1 - a);
    const float total = a + below;
    colour[i] = total > 0 ? Scale(Add(Scale(c, a), Scale(colour[i], below)), 1 / total) : c;
    alpha[i] = total;
}

Plane Blur(const Plane& plane, float sigma)
{
    // The kernel reaches three standard deviations each way: sigma 2 gives radius 6 and 13
    // weights. Sigma must be above 0, as the weights divide by its square.
    const int radius = static_cast<int>(std::ceil(sigma * 3));
    std::vector<float> kernel(static_cast<std::size_t>(2 * radius + 1));
    float sum = 0;
    for (int k = -radius; k <= radius; ++k) {
        kernel[k + radius] = std::exp(-0.5f * k * k / (sigma * sigma));
        sum += kernel[k + radius];
    }
    for (float& k : kernel) {
        k /= sum;
    }
    // A Gaussian separates into a pass along the rows and one down the columns, so each pixel
    // costs two short sums instead of a full square of samples.
    Plane across(plane.width, plane.height);
    for (int y = 0; y < plane.height; ++y) {
        for (int x = 0; x < plane.width; ++x) {
            float total = 0;
            for (int k = -radius; k <= radius; ++k) {
                const int sx = x + k;
                if (sx >= 0 && sx < plane.width) {
                    total += kernel[k + radius] * plane.At(sx, y);
                }
            }
            across.At(x, y) = total;
        }
    }
    Plane result(plane.width, plane.height);
    for (int y = 0; y < plane.height; ++y) {
        for (int x = 0; x < plane.width; ++x) {
            float total = 0;
            for (int k = -radius; k <= radius; ++k) {
                const int sy = y + k;
                if (sy >= 0 && sy < plane.height) {
                    total += kernel[k + radius] * across.At(x, sy);
                }
            }
            result.At(x, y) = total;
        }
    }
    return result;
}

void PaintSampled(Layer& layer, int left, int top, int right, int bottom,
                  const std::function<bool(float x, float y, Colour& colour)>& sample)
{
    constexpr int grid = 4;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, layer.width);
    bottom = std::min(bottom, layer.height);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            Colour total;
            int inside = 0;
            for (int j = 0; j < grid; ++j) {
                for (int i = 0; i < grid; ++i) {
                    // The four samples of an axis lie at -0.375, -0.125, 0.125 and 0.375 from the
                    // pixel's centre.
                    const float sx = x - 0.5f + (i + 0.5f) / grid;
                    const float sy = y - 0.5f + (j + 0.5f) / grid;
                    Colour c;
                    if (sample(sx, sy, c)) {
                        total = Add(total, c);
                        ++inside;
                    }
                }
            }
            // The mean takes in only the samples inside, so an edge pixel keeps the shape's full
            // colour and its coverage alone carries the edge: 4 of 16 samples give 0.25.
            if (inside > 0) {
                layer.Over(x, y, Scale(total, 1.0f / inside), static_cast<float>(inside) / (grid * grid));
            }
        }
    }
}

void PaintPlane(Layer& layer, const Plane& plane, int atX, int atY, Colour colour, float strength)
{
    for (int y = 0; y < plane.height; ++y) {
        for (int x = 0; x < plane.width; ++x) {
            // Strength may push the value past 1, which would make the 1 - a in Over negative.
            const float a = std::min(1.0f, plane.At(x, y) * strength);
            if (a > 0) {
                layer.Over(atX + x, atY + y, colour, a);
            }
        }
    }
}
