// What the screen should show: the headless build's scene for a pair of path rows, scaled by a whole number and
// placed with black around it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/linux/x_display.h"

// Where the 640 x 480 picture lies on a screen: each picture pixel covers `scale` x `scale` screen pixels, the first
// at (left, top).
struct Placement {
    int scale;
    int left;
    int top;
};

// The picture on `screen` as 640 x 480 colours (0xRRGGBB), provided that each picture pixel's square is of one colour
// and everything outside the picture is black; nullopt with `why` otherwise.
std::optional<std::vector<std::uint32_t>> PictureOnScreen(
    const ScreenImage& screen, Placement placement, std::string& why);

// What each palette index shows as on the screen, 0xRRGGBB.
using ScreenColours = std::array<std::uint32_t, 256>;

// The backdrop's palette, as the program loads it.
ScreenColours LoadedColours();

// The rows (of path A, of path B) whose scene, composed as the headless build composes it and shown through the
// backdrop's palette, is exactly `picture`; nullopt when there are none.
std::optional<std::pair<int, int>> ShownRows(const std::vector<std::uint32_t>& picture);
// The same, shown through `colours`.
std::optional<std::pair<int, int>> ShownRows(const std::vector<std::uint32_t>& picture, const ScreenColours& colours);

// Where the picture lies in a window it is scaled to fit with its shape kept: a centred rectangle.
struct Fit {
    int left;
    int top;
    int width;
    int height;
};
Fit FitPicture(int windowWidth, int windowHeight);

// The rows (of path A, of path B) whose scene, scaled to `window` with its shape kept and black bars, is what the
// window shows: each pixel inside the picture has the colour of the scene pixel it samples or of one beside it, every
// pixel outside is black, and the one-pixel seams between them may be either. Nullopt with `why` otherwise.
std::optional<std::pair<int, int>> ScaledShownRows(const ScreenImage& window, std::string& why);
// The same for a window that our own presenter fills: the fit exactly as FitPicture makes it, which it checks alone.
std::optional<std::pair<int, int>> FittedShownRows(const ScreenImage& window, std::string& why);
