// What the shipped pictures must hold, checked on their real pixels: used by the maker before it writes and by the tests.
#pragma once

#include <string>
#include <vector>

#include "scene/orbit_paths.h"
#include "tools/pictures/picture_file.h"

// The overlay's and the sphere's transparent index, and its colour.
constexpr int keyIndex = 244;
constexpr Rgb keyColour = {8, 8, 255};

// Backdrop pixels with these indices are the painted ellipse outlines, and nothing else in the backdrop uses them:
// one range for each outline alone and one for the pixels where both cross, so each line can be found on its own.
struct IndexRange {
    int first;
    int last;
    bool Holds(int index) const { return index >= first && index <= last; }
};
constexpr IndexRange outlineAIndices = {224, 233};
constexpr IndexRange outlineBIndices = {234, 244};
constexpr IndexRange crossingIndices = {245, 250};

constexpr int pictureWidth = 640;
constexpr int pictureHeight = 480;
constexpr int sphereSize = 30;
constexpr int sphereHalf = 15;

// The most a path point may lie from the middle of its painted outline.
constexpr double outlineTolerance = 3.0;

// An ellipse in screen coordinates (y grows downwards): axisAlong lies at angle (radians) from the x axis.
struct Ellipse {
    double centreX = 0;
    double centreY = 0;
    double axisAlong = 0;
    double axisAcross = 0;
    double angle = 0;
};

struct PathRows {
    char name;
    const OrbitPoint* points;
    IndexRange outline;
    std::vector<int> offOutline;
    std::vector<int> hidden;
};

// Path A and path B with the rows that stand off their outline and the rows the overlay must hide completely.
const std::vector<PathRows>& ShippedPaths();

// Least-squares ellipse through the path's points, leaving out the rows that stand off the outline.
Ellipse FitEllipse(const PathRows& path);

// Signed distance from (x, y) to the ellipse's curve: negative inside.
double SignedDistanceToEllipse(const Ellipse& ellipse, double x, double y);

// How far pixel (x, y) lies from the middle of the painted line nearby, measured on the backdrop's pixels of
// that line (its own range and the crossings): the midpoints of the line's cross-sections near the point are
// fitted by a parabola, whose offset at the point is the distance. Returns noOutlineNear when the line is not
// within reach.
constexpr double noOutlineNear = 99;
double DistanceToPaintedMiddle(const IndexedPicture& backdrop, IndexRange outline, int x, int y);

// Rows of path at which no non-key pixel of sphere, drawn at (x - 15, y - 15), lands on a key pixel of overlay.
std::vector<int> HiddenRows(const IndexedPicture& overlay, const IndexedPicture& sphere, const OrbitPoint* path);

struct PictureSet {
    DecodedBitmap backdrop;
    DecodedBitmap overlay;
    DecodedBitmap sphere;
};

// Each check returns one line per fault found, naming the picture and what is wrong; empty when sound.
std::vector<std::string> CheckSizes(const PictureSet& set);
std::vector<std::string> CheckPaletteEntries(const Palette& palette);
std::vector<std::string> CheckSharedPalette(const PictureSet& set);
std::vector<std::string> CheckReservedIndicesUnused(const PictureSet& set);
std::vector<std::string> CheckKeyPixels(const PictureSet& set);
std::vector<std::string> CheckSpherePadding(const IndexedPicture& sphere);
std::vector<std::string> CheckOutlineIndices(const IndexedPicture& backdrop);
std::vector<std::string> CheckPathsOnOutline(const IndexedPicture& backdrop);
std::vector<std::string> CheckHiddenRows(const IndexedPicture& overlay, const IndexedPicture& sphere);

// All of the above; the size check first, as the others index the pictures.
std::vector<std::string> CheckPictureSet(const PictureSet& set);

// The rows as "35-39, 43-46".
std::string DescribeRows(const std::vector<int>& rows);
