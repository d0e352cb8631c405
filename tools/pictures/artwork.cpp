// Paints the backdrop, the overlay and the moving ball as anti-aliased, shaded artwork in full colour.
#include "tools/pictures/artwork.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/pictures/lettering.h"
#include "tools/pictures/noise.h"
#include "tools/pictures/picture_checks.h"

namespace {

// Half the width of the painted outlines: the sphere's centre rides within it.
constexpr double outlineHalfWidth = 2.75;

// Overlay ink below this coverage is left to the key, so the backdrop shows there.
constexpr float overlayCoverage = 0.2f;

constexpr Colour keyTone = {keyColour.red / 255.0f, keyColour.green / 255.0f, keyColour.blue / 255.0f};
constexpr Colour white = {1, 1, 1};

Colour Rgb8(int red, int green, int blue)
{
    return {red / 255.0f, green / 255.0f, blue / 255.0f};
}

float Smooth(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Screen blend: light added without passing white.
Colour Screen(Colour a, Colour b)
{
    return {1 - (1 - a.red) * (1 - b.red), 1 - (1 - a.green) * (1 - b.green), 1 - (1 - a.blue) * (1 - b.blue)};
}

// How a glass ball is coloured: dark side, lit body, the light gathered inside its lower rim, its gloss.
struct Glass {
    Colour deep;
    Colour body;
    Colour inner;
    float gloss;
};

struct Ball {
    float x;
    float y;
    float radius;
    const char* label;
    int labelSize;
    Glass glass;
};

const Glass royal = {Rgb8(2, 8, 48), Rgb8(28, 92, 230), Rgb8(70, 170, 255), 0.62f};
const Glass violet = {Rgb8(8, 6, 50), Rgb8(62, 72, 226), Rgb8(140, 150, 255), 0.6f};
const Glass teal = {Rgb8(1, 14, 46), Rgb8(16, 110, 212), Rgb8(60, 200, 255), 0.6f};
const Glass sky = {Rgb8(4, 16, 70), Rgb8(58, 128, 240), Rgb8(130, 200, 255), 0.66f};
const Glass pearl = {Rgb8(24, 40, 96), Rgb8(150, 178, 232), Rgb8(210, 230, 255), 0.7f};
const Glass rider = {Rgb8(6, 26, 96), Rgb8(100, 168, 255), Rgb8(200, 236, 255), 0.72f};

// The three large balls in a row across the middle and the three smaller ones above them. Their places were
// searched against the paths so that they hide the moving spheres exactly where the paths expect it: the middle
// one at the upper crossing, the right one at path B's row 17, the upper-left and upper-right small ones at
// path A's rows 43 to 46 and path B's rows 29 and 30; the left one only lets path A's end pass behind its edge.
const Ball labelledBalls[] = {
    {105, 315, 58, "playing", 15, violet},
    {342, 266, 67, "voice mail", 16, royal},
    {524, 284, 62, "voice view", 15, teal},
    {222, 220, 43, "reply", 13, sky},
    {336, 128, 40, "recipient", 11, sky},
    {428, 186, 33, "stop", 12, sky},
};
const Ball plainBall = {54, 44, 15, nullptr, 0, pearl};

constexpr float orbX = 330;
constexpr float orbY = 366;
constexpr float orbRadius = 17;
constexpr float arcRadii[] = {27, 35, 43};

// Colour of a glass ball at (u, v) on its unit disc, v downwards, lit from above and a little to the left.
Colour ShadeGlass(const Glass& glass, float u, float v)
{
    const float nz = std::sqrt(std::max(0.0f, 1 - u * u - v * v));
    const float lx = -0.38f;
    const float ly = -0.70f;
    const float lz = 0.60f;
    const float diffuse = std::max(0.0f, u * lx + v * ly + nz * lz);
    // Deep under the gloss, brightening downwards where the light that passed through the ball comes out.
    Colour c = Mix(glass.deep, glass.body, std::clamp(0.25f + 0.55f * Smooth(-0.95f, 0.85f, v) + 0.3f * diffuse, 0.0f, 1.0f));
    const float crescent = Smooth(0.0f, 0.95f, v) * Smooth(0.15f, 0.95f, 1 - nz);
    c = Screen(c, Scale(glass.inner, 0.9f * crescent));
    // Darker towards the edge, except where the crescent lights it.
    c = Scale(c, 0.62f + 0.38f * std::pow(nz, 0.7f) + 0.3f * crescent);
    c = Screen(c, Scale(glass.inner, 0.35f * std::pow(1 - nz, 4.0f)));
    const float hx = lx;
    const float hy = ly;
    const float hz = lz + 1;
    const float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    const float facing = std::max(0.0f, (u * hx + v * hy + nz * hz) / hl);
    c = Screen(c, Scale(white, std::pow(facing, 120.0f) + std::pow(facing, 16.0f) * 0.12f));
    // The window reflection of a glossy ball: a cap across the top, bright above and clear below.
    const float ex = u / 0.70f;
    const float ey = (v + 0.50f) / 0.40f;
    const float e = ex * ex + ey * ey;
    if (e < 1) {
        const float fadeDown = 1 - Smooth(-1.0f, 0.9f, ey);
        const float edge = 1 - Smooth(0.72f, 1.0f, e);
        c = Mix(c, Rgb8(226, 238, 255), glass.gloss * edge * (0.06f + 0.94f * fadeDown));
    }
    return Clamp(c);
}

void PaintBall(Layer& layer, const Ball& ball)
{
    const int left = static_cast<int>(std::floor(ball.x - ball.radius - 1));
    const int top = static_cast<int>(std::floor(ball.y - ball.radius - 1));
    const int right = static_cast<int>(std::ceil(ball.x + ball.radius + 2));
    const int bottom = static_cast<int>(std::ceil(ball.y + ball.radius + 2));
    PaintSampled(layer, left, top, right, bottom, [&](float x, float y, Colour& c) {
        const float u = (x - ball.x) / ball.radius;
        const float v = (y - ball.y) / ball.radius;
        if (u * u + v * v > 1) {
            return false;
        }
        c = ShadeGlass(ball.glass, u, v);
        return true;
    });
}

// Text laid at (x, baseline) with a glow behind it, a drop shadow and a top-to-bottom colour gradient.
struct TextStyle {
    Colour top;
    Colour bottom;
    Colour glow;
    float glowStrength;
    float glowSigma;
    float shadowStrength;
};

void PaintCoverage(Layer& layer, const Plane& coverage, int atX, int atY, const TextStyle& style)
{
    if (style.glowStrength > 0) {
        PaintPlane(layer, Blur(coverage, style.glowSigma), atX, atY, style.glow, style.glowStrength);
    }
    if (style.shadowStrength > 0) {
        PaintPlane(layer, Blur(coverage, 0.9f), atX + 1, atY + 2, Rgb8(0, 3, 20), style.shadowStrength);
    }
    int inkTop = coverage.height;
    int inkBottom = 0;
    for (int y = 0; y < coverage.height; ++y) {
        for (int x = 0; x < coverage.width; ++x) {
            if (coverage.At(x, y) > 0) {
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
            }
        }
    }
    for (int y = 0; y < coverage.height; ++y) {
        const float t = inkBottom > inkTop ? std::clamp(static_cast<float>(y - inkTop) / (inkBottom - inkTop), 0.0f, 1.0f)
                                           : 0.0f;
        const Colour c = Mix(style.top, style.bottom, t);
        for (int x = 0; x < coverage.width; ++x) {
            layer.Over(atX + x, atY + y, c, coverage.At(x, y));
        }
    }
}

void PaintText(Layer& layer, const TextPlane& text, int x, int baseline, const TextStyle& style, int margin)
{
    PaintCoverage(layer, text.coverage, x - margin, baseline - text.baseline, style);
}

// Text running up the picture, its baseline on column baselineX and its first letter ending at row bottom.
void PaintTextUp(Layer& layer, const TextPlane& text, int baselineX, int bottom, const TextStyle& style, int margin)
{
    const Plane turned = TurnAnticlockwise(text.coverage);
    // Row y of the text becomes column y of the turned plane; column x becomes row width - 1 - x.
    const int atX = baselineX - text.baseline;
    const int atY = bottom - (text.coverage.width - 1 - margin);
    PaintCoverage(layer, turned, atX, atY, style);
}

TextPlane CentredLabel(const Typeface& face, const Ball& ball, int margin, int& x, int& baseline)
{
    TextPlane text = face.Render(ball.label, ball.labelSize, 0.3f, margin);
    x = static_cast<int>(std::lround(ball.x - text.advance / 2.0f));
    baseline = static_cast<int>(std::lround(ball.y + 0.1f * ball.radius + ball.labelSize * 0.36f));
    return text;
}

// A vertical hairline from top to bottom, fading at both ends, with a faint glow.
void PaintRule(Layer& layer, float x, int top, int bottom, Colour colour, float strength)
{
    Plane line(layer.width, layer.height);
    for (int y = top; y < bottom; ++y) {
        const float along = static_cast<float>(y - top) / (bottom - top);
        const float fade = Smooth(0.0f, 0.12f, along) * (1 - Smooth(0.8f, 1.0f, along));
        for (int px = static_cast<int>(x) - 1; px <= static_cast<int>(x) + 2; ++px) {
            const float cover = std::clamp(1.3f - std::fabs(px - x), 0.0f, 1.0f);
            line.At(px, y) = cover * fade;
        }
    }
    PaintPlane(layer, Blur(line, 3.0f), 0, 0, Mix(colour, Rgb8(10, 60, 255), 0.5f), strength * 0.9f);
    PaintPlane(layer, line, 0, 0, colour, strength);
}

// The cloudy blue field: warped fractal clouds lit from a soft light behind the orbits, darker at the corners.
Colour Field(int x, int y)
{
    const float fx = x / 480.0f;
    const float fy = y / 480.0f;
    const float qx = FractalNoise(fx * 2.0f, fy * 2.0f, 4, 11);
    const float qy = FractalNoise(fx * 2.0f + 5.2f, fy * 2.0f + 1.3f, 4, 12);
    const float cloud = FractalNoise(fx * 2.4f + 1.8f * qx, fy * 2.4f + 1.8f * qy, 6, 13);
    const float wisps = FractalNoise(fx * 6.0f + 2.0f * qy, fy * 6.0f - 1.5f * qx, 5, 14);
    const float density = Smooth(-0.35f, 0.75f, cloud + 0.18f * wisps);
    const float lx = (x - 330.0f) / 420.0f;
    const float ly = (y - 300.0f) / 340.0f;
    const float light = std::exp(-2.2f * (lx * lx + ly * ly));
    const Colour night = Mix(Rgb8(1, 3, 16), Rgb8(3, 12, 52), 0.2f + 0.8f * light);
    const Colour cloudTone = Mix(Rgb8(10, 28, 92), Rgb8(54, 112, 226), light);
    Colour c = Mix(night, cloudTone, density * (0.28f + 0.6f * light));
    // Light caught at the edges of the densest clouds, and a faint second layer of fine wisps in front.
    const float rim = Smooth(0.4f, 0.72f, cloud) * (1 - Smooth(0.72f, 1.0f, cloud));
    c = Screen(c, Scale(Rgb8(70, 130, 255), 0.12f * rim * (0.3f + 0.7f * light)));
    c = Screen(c, Scale(Rgb8(40, 90, 220), 0.10f * Smooth(0.2f, 0.8f, wisps) * light));
    const float vx = (x - 320.0f) / 400.0f;
    const float vy = (y - 250.0f) / 320.0f;
    return Clamp(Scale(c, 1 - 0.45f * std::min(1.0f, vx * vx + vy * vy)));
}

// Faint stars deep behind the clouds, fewer where the clouds are thick.
void PaintStars(Layer& layer)
{
    std::uint32_t state = 20240611u;
    auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0f;
    };
    for (int k = 0; k < 260; ++k) {
        const float x = next() * layer.width;
        const float y = next() * layer.height;
        const float size = 0.35f + 0.9f * next() * next();
        const float strength = 0.25f + 0.6f * next();
        const Colour tone = Mix(Rgb8(150, 190, 255), Rgb8(235, 245, 255), next());
        PaintSampled(layer, static_cast<int>(x) - 3, static_cast<int>(y) - 3, static_cast<int>(x) + 4,
                     static_cast<int>(y) + 4, [&](float sx, float sy, Colour& c) {
                         const float d = std::hypot(sx - x, sy - y);
                         if (d > size * 2.2f) {
                             return false;
                         }
                         c = Mix(layer.colour[layer.Index(static_cast<int>(x), static_cast<int>(y))], tone,
                                 strength * std::exp(-d * d / (size * size)));
                         return true;
                     });
    }
}

Colour LineTone(double distance)
{
    const float t = static_cast<float>(std::fabs(distance) / outlineHalfWidth);
    return Mix(Rgb8(196, 226, 255), keyTone, Smooth(0.12f, 1.0f, t));
}

Colour LineGlow(double distance)
{
    const float beyond = static_cast<float>(std::max(0.0, std::fabs(distance) - outlineHalfWidth));
    return Add(Scale(Rgb8(10, 60, 240), 0.62f * std::exp(-beyond / 3.2f)),
               Scale(Rgb8(8, 40, 160), 0.25f * std::exp(-beyond / 16.0f)));
}

// The two outlines: a light core turning to the key blue at the edge, a glow around, and brighter at crossings.
void PaintOutlines(Layer& layer)
{
    std::vector<Ellipse> ellipses;
    for (const PathRows& path : ShippedPaths()) {
        ellipses.push_back(FitEllipse(path));
    }
    for (int y = 0; y < layer.height; ++y) {
        for (int x = 0; x < layer.width; ++x) {
            const std::size_t i = layer.Index(x, y);
            double centre[2];
            bool near = false;
            for (int k = 0; k < 2; ++k) {
                centre[k] = SignedDistanceToEllipse(ellipses[k], x, y);
                near = near || std::fabs(centre[k]) < outlineHalfWidth + 1.5;
            }
            Colour glow = Add(LineGlow(centre[0]), LineGlow(centre[1]));
            const Colour background = Screen(layer.colour[i], glow);
            if (!near) {
                layer.colour[i] = Clamp(background);
                continue;
            }
            Colour total;
            for (int j = 0; j < 4; ++j) {
                for (int s = 0; s < 4; ++s) {
                    const double sx = x - 0.375 + 0.25 * s;
                    const double sy = y - 0.375 + 0.25 * j;
                    Colour c = background;
                    bool covered = false;
                    for (int k = 0; k < 2; ++k) {
                        const double d = SignedDistanceToEllipse(ellipses[k], sx, sy);
                        if (std::fabs(d) <= outlineHalfWidth) {
                            const Colour tone = LineTone(d);
                            c = covered ? Colour{std::max(c.red, tone.red), std::max(c.green, tone.green),
                                                 std::max(c.blue, tone.blue)}
                                        : tone;
                            covered = true;
                        }
                    }
                    total = Add(total, c);
                }
            }
            layer.colour[i] = Clamp(Scale(total, 1.0f / 16));
            const bool onA = std::fabs(centre[0]) <= outlineHalfWidth;
            const bool onB = std::fabs(centre[1]) <= outlineHalfWidth;
            if (onA && onB) {
                layer.group[i] = PixelGroup::Crossing;
                // Where the lines cross, a glint.
                layer.colour[i] = Screen(layer.colour[i], Scale(Rgb8(120, 170, 255), 0.35f));
            } else if (onA) {
                layer.group[i] = PixelGroup::OutlineA;
            } else if (onB) {
                layer.group[i] = PixelGroup::OutlineB;
            }
        }
    }
}

// Soft light on the backdrop round each overlay ball and the orb, so they sit in the scene.
void PaintHalos(Layer& layer)
{
    for (int y = 0; y < layer.height; ++y) {
        for (int x = 0; x < layer.width; ++x) {
            Colour light;
            auto add = [&](float cx, float cy, float radius, Colour tone, float strength, float spread) {
                const float d = std::hypot(x - cx, y - cy) - radius;
                light = Add(light, Scale(tone, strength * std::exp(-std::max(0.0f, d) / spread)));
            };
            for (const Ball& ball : labelledBalls) {
                add(ball.x, ball.y, ball.radius, Rgb8(20, 70, 230), 0.32f, ball.radius * 0.22f);
            }
            add(plainBall.x, plainBall.y, plainBall.radius, Rgb8(40, 90, 230), 0.3f, 6);
            add(orbX, orbY, orbRadius, Rgb8(60, 140, 255), 0.7f, 13);
            const std::size_t i = layer.Index(x, y);
            layer.colour[i] = Clamp(Screen(layer.colour[i], light));
        }
    }
}

void PaintBackdrop(Layer& backdrop, const Typeface& sans, const Typeface& bold)
{
    for (int y = 0; y < backdrop.height; ++y) {
        for (int x = 0; x < backdrop.width; ++x) {
            backdrop.colour[backdrop.Index(x, y)] = Field(x, y);
        }
    }
    PaintStars(backdrop);
    PaintHalos(backdrop);

    const int margin = 16;
    const TextStyle title = {Rgb8(246, 250, 255), Rgb8(150, 196, 255), Rgb8(30, 100, 255), 0.75f, 4.5f, 0.85f};
    PaintText(backdrop, bold.Render("Mail Menu", 30, 0.6f, margin), 82, 58, title, margin);
    const TextStyle caption = {Rgb8(150, 190, 255), Rgb8(110, 160, 250), Rgb8(20, 80, 255), 0.35f, 3.0f, 0.6f};
    PaintText(backdrop, sans.Render("ZU5", 12, 3.0f, margin), 84, 80, caption, margin);
    // A hairline under the title, fading to the right.
    for (int x = 124; x < 330; ++x) {
        const float fade = Smooth(124.0f, 140.0f, static_cast<float>(x)) * (1 - Smooth(140.0f, 330.0f, static_cast<float>(x)));
        backdrop.Over(x, 75, Rgb8(120, 170, 255), 0.55f * fade);
        backdrop.Over(x, 76, Rgb8(40, 100, 255), 0.25f * fade);
    }

    PaintRule(backdrop, 40.5f, 96, 470, Rgb8(130, 180, 255), 0.7f);
    PaintRule(backdrop, 595.5f, 24, 470, Rgb8(130, 180, 255), 0.7f);

    const TextStyle brand = {Rgb8(236, 244, 255), Rgb8(120, 170, 255), Rgb8(30, 100, 255), 0.8f, 4.0f, 0.8f};
    const TextStyle brandLine = {Rgb8(150, 190, 255), Rgb8(120, 170, 250), Rgb8(20, 80, 255), 0.3f, 3.0f, 0.6f};
    PaintTextUp(backdrop, bold.Render("ZU5", 30, 5.0f, margin), 623, 466, brand, margin);
    PaintTextUp(backdrop, sans.Render("voice mail  \xC2\xB7  voice view", 12, 1.6f, margin), 635, 466, brandLine,
                margin);

    PaintOutlines(backdrop);
}

void PaintOrb(Layer& ink)
{
    const int size = 70;
    PaintSampled(ink, static_cast<int>(orbX) - size, static_cast<int>(orbY) - size, static_cast<int>(orbX) + size,
                 static_cast<int>(orbY) + size, [](float x, float y, Colour& c) {
                     const float r = std::hypot(x - orbX, y - orbY) / orbRadius;
                     if (r > 1) {
                         return false;
                     }
                     // White-hot centre, cooling through cyan to a deep blue edge.
                     const float t = Smooth(0.0f, 1.0f, r);
                     c = Mix(Mix(Rgb8(255, 255, 255), Rgb8(120, 210, 255), Smooth(0.0f, 0.55f, t)), Rgb8(20, 90, 255),
                             Smooth(0.5f, 1.0f, t));
                     return true;
                 });
    // Concentric arcs on both sides of the orb, like waves it sends out.
    PaintSampled(ink, static_cast<int>(orbX) - size, static_cast<int>(orbY) - size, static_cast<int>(orbX) + size,
                 static_cast<int>(orbY) + size, [](float x, float y, Colour& c) {
                     const float dx = x - orbX;
                     const float dy = y - orbY;
                     const float r = std::hypot(dx, dy);
                     const float side = std::fabs(std::atan2(dy, std::fabs(dx)));
                     const float spread = 0.62f;
                     if (side > spread) {
                         return false;
                     }
                     for (std::size_t k = 0; k < std::size(arcRadii); ++k) {
                         if (std::fabs(r - arcRadii[k]) <= 1.1f) {
                             const float fade = (1 - Smooth(spread * 0.55f, spread, side)) * (1 - 0.22f * k);
                             c = Mix(Rgb8(30, 90, 255), Rgb8(170, 220, 255), fade);
                             return fade > 0.15f;
                         }
                     }
                     return false;
                 });
}

void PaintOverlay(Layer& overlay, const Layer& backdrop, const Typeface& sans, const Typeface& bold)
{
    Layer ink(overlay.width, overlay.height, keyTone, 0, PixelGroup::Key);
    const int margin = 6;
    for (const Ball& ball : labelledBalls) {
        PaintBall(ink, ball);
        int x = 0;
        int baseline = 0;
        const TextPlane label = CentredLabel(bold, ball, margin, x, baseline);
        const TextStyle style = {Rgb8(255, 255, 255), Rgb8(214, 232, 255), Rgb8(0, 10, 60), 0.55f, 2.0f, 0.7f};
        PaintText(ink, label, x, baseline, style, margin);
    }
    PaintBall(ink, plainBall);
    PaintOrb(ink);
    const TextStyle side = {Rgb8(190, 215, 255), Rgb8(150, 190, 255), Rgb8(0, 0, 0), 0, 1, 0};
    PaintTextUp(ink, sans.Render("ZU5  \xC2\xB7  voice mail", 15, 2.2f, margin), 30, 466, side, margin);

    for (int y = 0; y < overlay.height; ++y) {
        for (int x = 0; x < overlay.width; ++x) {
            const std::size_t i = overlay.Index(x, y);
            if (ink.alpha[i] >= overlayCoverage) {
                overlay.colour[i] = Clamp(Mix(backdrop.colour[i], ink.colour[i], std::min(1.0f, ink.alpha[i])));
                overlay.alpha[i] = 1;
                overlay.group[i] = PixelGroup::General;
            }
        }
    }
}

// The moving ball: its rim is laid over a dark blue, the tone of the field it mostly crosses.
void PaintRider(Layer& sphere)
{
    Layer ink(sphere.width, sphere.height, keyTone, 0, PixelGroup::Key);
    const Ball ball = {sphereHalf - 0.5f, sphereHalf - 0.5f, sphereHalf, nullptr, 0, rider};
    PaintBall(ink, ball);
    for (std::size_t i = 0; i < ink.alpha.size(); ++i) {
        if (ink.alpha[i] >= 0.5f) {
            sphere.colour[i] = Clamp(Mix(Rgb8(6, 20, 70), ink.colour[i], std::min(1.0f, ink.alpha[i])));
            sphere.alpha[i] = 1;
            sphere.group[i] = PixelGroup::General;
        }
    }
}

}  // namespace

bool PaintArtwork(Artwork& art, const std::string& fontFolder, std::string& error)
{
    Typeface sans;
    Typeface bold;
    if (!sans.Open(fontFolder + "/DejaVuSans.ttf", error) || !bold.Open(fontFolder + "/DejaVuSans-Bold.ttf", error)) {
        return false;
    }
    art.backdrop = Layer(pictureWidth, pictureHeight, {}, 1, PixelGroup::General);
    PaintBackdrop(art.backdrop, sans, bold);
    art.overlay = Layer(pictureWidth, pictureHeight, keyTone, 0, PixelGroup::Key);
    PaintOverlay(art.overlay, art.backdrop, sans, bold);
    art.sphere = Layer(sphereSize, sphereSize, keyTone, 0, PixelGroup::Key);
    PaintRider(art.sphere);
    return true;
}
