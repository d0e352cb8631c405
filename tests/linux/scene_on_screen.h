// What the screen should show: the headless build's scene for a pair of path rows, scaled by a whole number and
// placed with black around it.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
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

// The backdrop's palette, as the program loads it, after `transitions` whole transitions (RotatedColours).
ScreenColours LoadedColours(int transitions = 0);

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

// How a window's pixels sample the scaled picture.
enum class Sampling {
    // Each takes the picture pixel under its centre, exactly: our own presenters.
    exact,
    // SDL's renderer, which may take the one beside it where the centre lies on the edge between them.
    renderer,
};

// The rows (of path A, of path B) whose scene, fitted into `window` (FitPicture) with black bars, is what the window
// shows, each window pixel the picture pixel under its centre exactly, as our own presenters draw it (or as
// `sampling` says), through the loaded palette or the palette after any number of transitions. Nullopt with `why`
// otherwise.
std::optional<std::pair<int, int>> FittedShownRows(
    const ScreenImage& window, std::string& why, Sampling sampling = Sampling::exact);
// The same as drawn by SDL's renderer, whose samples on a picture pixel's edge may fall either side.
std::optional<std::pair<int, int>> ScaledShownRows(const ScreenImage& window, std::string& why);

// One look at the screen: the path rows that each monitor shows, or nullopt with `why` when any shows no frame of
// the scene (or, where one program draws them all, when they show different frames).
using SceneLook = std::function<std::optional<std::vector<std::pair<int, int>>>(std::string& why)>;
// A look at a screen that is one monitor.
SceneLook SingleLook(std::function<std::optional<std::pair<int, int>>(std::string& why)> look);

// The last look of a wait for the scene, and when it was taken.
struct SceneSighting {
    std::vector<std::pair<int, int>> rows;
    std::chrono::steady_clock::time_point at;
};

// Looks until every monitor has shown the scene in two looks at most a second apart, of different path rows: the scene
// shows and moves on each. A monitor that keeps an old frame, or is drawn only now and then, never passes. Nullopt
// with `why` when `until` passes first or `program` ends.
std::optional<SceneSighting> WaitForMovingScene(
    const SceneLook& look, ChildProcess& program, std::chrono::steady_clock::time_point until, std::string& why);
